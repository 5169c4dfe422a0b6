#include "runtimes/runtime_folders.h"

#include <algorithm>
#include <vector>

namespace hub {

namespace {

// A separator orders below every other byte, which compares the text element by element.
int orderOf(char c) noexcept { return c == '/' ? -1 : static_cast<unsigned char>(c); }

bool endsElement(std::string_view text, std::size_t at) noexcept { return at == text.size() || text[at] == '/'; }

// The length of the longest folder both texts are or lie in; 0 when they share none.
std::size_t sharedFolderLength(std::string_view a, std::string_view b) noexcept {
    std::size_t shared = 0;
    for (std::size_t at = 0;; ++at) {
        const bool endA = endsElement(a, at);
        const bool endB = endsElement(b, at);
        if (endA != endB || (!endA && a[at] != b[at])) {
            return shared;
        }
        if (endA) {
            shared = at;
            if (at == a.size() || at == b.size()) {
                return shared;
            }
        }
    }
}

// The lengths of the folders a text names beyond the first shared bytes, outer first.
std::vector<std::size_t> folderEnds(std::string_view text, std::size_t shared) {
    std::vector<std::size_t> ends;
    for (std::size_t at = shared + 1; at <= text.size(); ++at) {
        if (endsElement(text, at)) {
            ends.push_back(at);
        }
    }
    return ends;
}

}  // namespace

bool RuntimeFolders::ElementLess::operator()(std::string_view a, std::string_view b) const noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return orderOf(x) < orderOf(y); });
}

void RuntimeFolders::insert(std::string_view folder) {
    if (folder.empty() || contains(folder)) {
        return;
    }
    // Folders added outer first, as they are created, keep only the innermost one stored.
    const std::size_t slash = folder.rfind('/');
    if (slash != std::string_view::npos) {
        const auto parent = added_.find(folder.substr(0, slash));
        if (parent != added_.end()) {
            added_.erase(parent);
        }
    }
    added_.emplace(folder);
}

bool RuntimeFolders::contains(std::string_view text) const {
    const auto first = added_.lower_bound(text);
    return !text.empty() && first != added_.end() && first->starts_with(text) && endsElement(*first, text.size());
}

// In path order each added folder brings the folders above it that the one before it did not.
void RuntimeFolders::forEach(const Visit& visit) const {
    std::string_view previous;
    for (const std::string& text : added_) {
        for (std::size_t end : folderEnds(text, sharedFolderLength(text, previous))) {
            visit(std::string_view(text).substr(0, end));
        }
        previous = text;
    }
}

void RuntimeFolders::forEachInnerFirst(const Visit& visit) const {
    for (auto added = added_.rbegin(); added != added_.rend(); ++added) {
        const auto before = std::next(added);
        const std::vector<std::size_t> ends =
            folderEnds(*added, sharedFolderLength(*added, before == added_.rend() ? std::string_view() : *before));
        for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
            visit(std::string_view(*added).substr(0, *end));
        }
    }
}

}  // namespace hub
