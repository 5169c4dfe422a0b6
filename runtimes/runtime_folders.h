// The folders of an engine package: every folder that holds one of its files, each once, in path
// order (element by element, so a folder comes before the folders inside it).
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace hub {

// Only folders added are stored, and one added inside a stored folder takes its place; the
// folders that hold them follow from their text, so a deep package costs as much as its paths
// and not as much as all their ancestors.
class RuntimeFolders {
public:
    // Folders are given as text, as a path object of a deep folder costs a block for each of
    // its elements.
    using Visit = std::function<void(std::string_view folder)>;

    // Adds the folder (relative, forward slashes, no empty element) and every folder above it;
    // the empty text adds nothing.
    void insert(std::string_view folder);

    bool contains(std::string_view folder) const;
    bool empty() const noexcept { return added_.empty(); }

    // Every folder in path order, outer folders first.
    void forEach(const Visit& visit) const;

    // Every folder in reverse path order, so inner folders come before the folders that hold them.
    void forEachInnerFirst(const Visit& visit) const;

private:
    struct ElementLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    std::set<std::string, ElementLess> added_;
};

}  // namespace hub
