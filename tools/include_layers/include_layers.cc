// include_layers ROOT: checks that every #include of ours in the source folders under ROOT names
// a file its folder may build on; prints each that does not as "file:line: ..." and exits 1.
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What a source folder may include: whole folders (ending in '/') or single files.
struct Layer {
    std::string_view folder;
    std::vector<std::string_view> mayInclude;
};

const std::vector<std::string_view> kLibrary = {"platform/", "core/", "runtimes/", "cloud/", "opening/"};

std::vector<std::string_view> libraryAnd(std::vector<std::string_view> more) {
    more.insert(more.begin(), kLibrary.begin(), kLibrary.end());
    return more;
}

const std::vector<Layer>& layers() {
    static const std::vector<Layer> table = {
        {"platform", {"platform/"}},
        {"core", kLibrary},
        {"runtimes", kLibrary},
        {"cloud", kLibrary},
        {"opening", kLibrary},
        {"cli", libraryAnd({"cli/"})},
        {"mcp", libraryAnd({"mcp/", "cli/json_views.h"})},
        {"launchers", libraryAnd({"launchers/", "mcp/workspace_process.h", "mcp/hosted_protocol.h"})},
        {"render", {"platform/", "render/", "core/ascii.h", "core/text.h"}},
        {"gui", libraryAnd({"gui/", "render/"})},
    };
    return table;
}

// Top folders of the tree whose headers count as ours; none of the source folders may include
// the test, tool or benchmark ones.
constexpr std::array kOtherFolders = {"tests", "tools", "bench"};

bool isOurFolder(std::string_view name) {
    for (const Layer& layer : layers()) {
        if (layer.folder == name) return true;
    }
    for (std::string_view other : kOtherFolders) {
        if (other == name) return true;
    }
    return false;
}

std::string_view firstSegment(std::string_view path) { return path.substr(0, path.find('/')); }

// The included file as a path from ROOT, when it is ours: written from ROOT, or relative to
// the including file's folder.
std::optional<std::string> ourInclude(const std::string& written, const fs::path& includerFolder) {
    if (isOurFolder(firstSegment(written))) return fs::path(written).lexically_normal().generic_string();
    std::string resolved = (includerFolder / written).lexically_normal().generic_string();
    if (resolved.starts_with("..") || !isOurFolder(firstSegment(resolved))) return std::nullopt;
    return resolved;
}

bool allowed(const Layer& layer, std::string_view include) {
    for (std::string_view entry : layer.mayInclude) {
        if (entry.ends_with('/') ? include.starts_with(entry) : include == entry) return true;
    }
    return false;
}

bool isSource(const fs::path& path) {
    static constexpr std::array kEndings = {".h", ".hpp", ".cc", ".cpp", ".inl"};
    for (std::string_view ending : kEndings) {
        if (path.extension() == ending) return true;
    }
    return false;
}

// Prints each include of `file` that its layer does not allow; returns how many.
int checkFile(const fs::path& root, const fs::path& file, const Layer& layer) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    const fs::path relative = file.lexically_relative(root);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << relative.generic_string() << ": cannot be read.\n";
        return 1;
    }
    int broken = 0;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, kInclude)) continue;
        const std::optional<std::string> include = ourInclude(match[1].str(), relative.parent_path());
        if (!include || allowed(layer, *include)) continue;
        std::cerr << relative.generic_string() << ':' << number << ": " << layer.folder << "/ may not include "
                  << *include << '\n';
        ++broken;
    }
    return broken;
}

bool holdsSources(const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && isSource(entry.path())) return true;
    }
    return false;
}

// A build tree (CMake's cache at its top) or a hidden folder is not source.
bool isSourceFolder(const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    return entry.is_directory() && !name.starts_with('.') && !fs::exists(entry.path() / "CMakeCache.txt");
}

// A top folder with sources but no row would pass unchecked: each is named, and counts as broken.
int unlistedFolders(const fs::path& root) {
    int unlisted = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (!isSourceFolder(entry) || isOurFolder(name) || !holdsSources(entry.path())) continue;
        std::cerr << name << "/: has no row in the include layers, so nothing checks what it includes.\n";
        ++unlisted;
    }
    return unlisted;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: include_layers ROOT\n";
        return 2;
    }
    const fs::path root = argv[1];
    if (!fs::is_directory(root)) {
        std::cerr << "The source tree " << root.string() << " is not a folder.\n";
        return 2;
    }
    int broken = unlistedFolders(root);
    for (const Layer& layer : layers()) {
        const fs::path folder = root / layer.folder;
        if (!fs::is_directory(folder)) continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && isSource(entry.path())) broken += checkFile(root, entry.path(), layer);
        }
    }
    return broken == 0 ? 0 : 1;
}
