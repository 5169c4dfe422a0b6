/*
 * Finds out through the VS Code command line which version of the extension is installed, and
 * installs the package when needed. extensionStatus parses the listing into a state, status turns
 * its exceptions into states as well, and installExtension lets them through. State 4 is the one
 * that installExtension accepts as success.
 */
#include "runtimes/vscode_extension.h"

#include <stdexcept>
#include <string_view>
#include <system_error>

#include "core/ascii.h"
#include "core/install_layout.h"
#include "core/text.h"
#include "core/version.h"
#include "platform/names.h"
#include "runtimes/vscode_find.h"
#include "runtimes/vscode_launcher.h"
#include "runtimes/vscode_run.h"

namespace studio::vscode {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kListTimeoutMs = 15000;
constexpr std::uint32_t kInstallTimeoutMs = 90000;

[[noreturn]] void unreadableVersion() {
    throw std::runtime_error("Cannot determine the installed Korvel extension version");
}

// The package must be there before VS Code is asked to install it.
void requirePackage(const fs::path& package) {
    std::error_code error;
    // A missing file goes on to the plain message below; other errors, such as denied access, are
    // thrown with the path.
    const fs::file_status found = fs::status(package, error);
    if (error && found.type() != fs::file_type::not_found) {
        throw fs::filesystem_error("status", package, error);
    }
    if (!fs::is_regular_file(found)) {
        throw std::runtime_error("Missing korvel-logic.vsix in the Korvel Hub installation");
    }
}

}  // namespace

Status extensionStatus(const fs::path& code) {
    const std::string output = run(code, {"--list-extensions", "--show-versions"}, kListTimeoutMs);
    // State 2 stands when no line names the extension.
    Status status{2, ""};
    std::string_view rest = output;
    while (!rest.empty()) {
        std::string_view line = hub::splitAt(rest, '\n');
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const std::size_t at = line.find('@');
        // Without an "@" the whole line is compared, so a bare identifier still matches and is
        // then reported as unreadable rather than skipped.
        if (!korvel::equalsIgnoringCase(line.substr(0, at), kExtensionId)) {
            continue;
        }
        if (at == std::string_view::npos) {
            unreadableVersion();
        }
        const std::string_view version = line.substr(at + 1);
        if (!hub::isValidVersion(version) || version.ends_with('.')) {
            unreadableVersion();
        }
        // Of several listed versions the highest wins, whatever their order.
        if (!status.version.empty() && !hub::versionLess(status.version, version)) {
            continue;
        }
        status.version = std::string(version);
        // 3 is older than the shipped version, 4 the same or newer.
        status.state = hub::versionLess(version, kShippedVersion) ? 3 : 4;
    }
    return status;
}

// 0 means that Unavailable was thrown, 1 any other failure, such as an unreadable version.
Status status() {
    try {
        return extensionStatus(findCode());
    } catch (const Unavailable&) {
        return {0, ""};
    } catch (...) {
        return {1, ""};
    }
}

Status installExtension(const fs::path& package) {
    const fs::path code = findCode();
    Status status = extensionStatus(code);
    // A bare file name has an empty parent path, so the path is made absolute before installRoot
    // gets its folder below.
    const fs::path absolutePackage = fs::absolute(package);
    if (status.state != 4) {
        requirePackage(absolutePackage);
        run(code, {"--install-extension", korvel::toUtf8(absolutePackage)}, kInstallTimeoutMs);
        // The listing is read again, as only what VS Code now reports counts as installed.
        status = extensionStatus(code);
        if (status.state != 4) {
            throw std::runtime_error("VS Code did not install the requested Korvel extension");
        }
    }
    // Also reached when the extension was already current, so the launcher is saved either way.
    saveLauncher(hub::installRoot(absolutePackage.parent_path()) /
                 korvel::names::fileName(korvel::names::Program::Cli));
    return status;
}

}  // namespace studio::vscode
