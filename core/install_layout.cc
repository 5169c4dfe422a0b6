/*
 * Finds the installation around the running program and checks its parts before handing out a
 * version folder. exeDir gives the program's folder, and installRoot climbs from a version folder
 * to the root above it. From that root, currentVersionDir reads the active version out of
 * current.txt and passes it to versionDir, which checks the folder, its record and its programs.
 * Nothing is cached, so each call looks at the disk again.
 */
#include "core/install_layout.h"

#include <optional>
#include <stdexcept>
#include <system_error>

#include "core/json.h"
#include "core/text.h"
#include "core/version.h"
#include "platform/files.h"
#include "platform/names.h"
#include "platform/paths.h"

namespace hub {

namespace fs = std::filesystem;
namespace platform = korvel::platform;
using korvel::names::Program;

namespace {

constexpr std::size_t kSmallFileLimit = 1024;
constexpr std::size_t kCurrentVersionLimit = 50;

[[noreturn]] void incomplete() { throw std::runtime_error(kIncompleteInstallation); }

// Attributes only: a link is neither a file nor a folder here.
bool isOrdinary(const fs::path& path, platform::EntryKind kind) {
    try {
        return platform::entryKind(path) == kind;
    } catch (const std::system_error&) {
        // An entry whose kind cannot be read counts as not ordinary, so callers get a plain no
        // instead of a system error.
        return false;
    }
}

bool isOrdinaryFile(const fs::path& path) { return isOrdinary(path, platform::EntryKind::File); }

bool isOrdinaryFolder(const fs::path& path) { return isOrdinary(path, platform::EntryKind::Folder); }

fs::path programFile(const fs::path& folder, Program program) { return folder / korvel::names::fileName(program); }

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The sizes are compared first because this form of std::equal takes the length from a alone
    // and would read past a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

fs::path exeDir() {
    const std::optional<fs::path> program = platform::executablePath();
    if (!program) {
        incomplete();
    }
    return program->parent_path();
}

fs::path installRoot(const fs::path& programDir) {
    const fs::path parent = programDir.parent_path();
    // Both names must fit: hub/Versions/V with a valid version V leads on to hub, while any other
    // folder is its own root.
    if (!equalsIgnoringAsciiCase(parent.filename().native(), "versions") ||
        !isValidVersion(programDir.filename().native())) {
        return programDir;
    }
    const fs::path root = parent.parent_path();
    const fs::path cliStub = programFile(root, Program::Cli);
    const fs::path hubStub = programFile(root, Program::Hub);
    // Either mark is enough to recognise an installation. From then on both stubs are required, so
    // a damaged installation is reported instead of being taken for a loose build.
    if (!isOrdinaryFile(root / "current.txt") && !isOrdinaryFile(hubStub)) {
        return programDir;  // shaped like a version folder, such as a build output
    }
    if (!isOrdinaryFile(cliStub) || !isOrdinaryFile(hubStub)) {
        incomplete();
    }
    return root;
}

std::string readSmallFile(const fs::path& path) {
    // Opened without following a link, so the file checked is the file read.
    const platform::OpenedFile opened = platform::openWithoutFollowing(path);
    const std::optional<platform::FileStatus> status = opened.file ? platform::fileStatus(opened.file) : std::nullopt;
    // The limit itself is excluded: 1,023 bytes pass and 1,024 fail. The size is tested before the
    // buffer is allocated from it.
    if (!status || !status->regular || status->size >= kSmallFileLimit) {
        incomplete();
    }
    std::string bytes(status->size, '\0');
    if (!platform::readExactly(opened.file, bytes.data(), bytes.size())) {
        incomplete();
    }
    return bytes;
}

std::string readCurrentVersion(const fs::path& root) {
    std::string version = readSmallFile(root / "current.txt");
    // The bytes are tested as read, without trimming, so a trailing newline counts as part of the
    // version.
    if (version.size() > kCurrentVersionLimit || !isValidVersion(version)) {
        incomplete();
    }
    return version;
}

fs::path currentVersionDir(const fs::path& root) { return versionDir(root, readCurrentVersion(root)); }

fs::path versionDir(const fs::path& root, std::string_view version) {
    const fs::path folder = root / "versions" / korvel::fromUtf8(version);
    // Each level is tested because the test looks at the last part of a path only: a link at
    // versions would go unnoticed if just the version folder were checked.
    if (!isOrdinaryFolder(root) || !isOrdinaryFolder(root / "versions") || !isOrdinaryFolder(folder)) {
        incomplete();
    }
    const korvel::Json info = korvel::Json::parse(readSmallFile(folder / "KorvelHub.json"));
    // The folder's own record must name the same version, so a renamed folder is refused.
    if (info.getString("version", "") != version) {
        incomplete();
    }
    for (Program program : {Program::Cli, Program::Mcp, Program::Hub}) {
        if (!isOrdinaryFile(programFile(folder, program))) {
            incomplete();
        }
    }
    return folder;
}

}  // namespace hub
