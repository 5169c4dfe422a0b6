#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "cloud/project_links.h"
#include "core/text.h"
#include "core/utf8.h"
#include "platform/desktop.h"

namespace hub {

namespace {

constexpr std::size_t kFolderNameLimit = 120;
constexpr std::string_view kFolderNameForbidden = "\\/:*?\"<>|\r\n\t";

}  // namespace

std::string workingCopyQuestion(const Project& copy, std::int64_t latestRevision) {
    std::string text = "Open this working copy in Korvel Editor?\n\n";
    text += copy.endpoint + "\n" + korvel::pathToUtf8(copy.file);
    if (copy.revision < latestRevision) {
        text += "\n\nThis copy is based on draft " + std::to_string(copy.revision) + ". Cloud has draft " +
                std::to_string(latestRevision) + ".\nUse Get latest from Cloud in Hub to update it separately.";
    }
    return text + "\n\nContinue only if you trust this project.";
}

bool confirmWorkingCopy(const Project& copy, std::int64_t latestRevision) {
    // A question that cannot be asked counts as No, as a failed message box does.
    std::error_code ignored;
    return korvel::platform::askQuestion("Korvel Cloud", workingCopyQuestion(copy, latestRevision), ignored);
}

std::string initialFolderName(const korvel::Json& record) {
    const std::string name = record.getString("name", "");
    const std::size_t units = korvel::utf16Length(name);
    if (units < 1 || units > kFolderNameLimit || name.find_first_of(kFolderNameForbidden) != std::string::npos ||
        name.back() == '.' || name.back() == ' ') {
        return "Cloud Project";
    }
    return name;
}

std::filesystem::path chooseCloudFolder(const std::string& serverLabel, const korvel::Json& record) {
    std::error_code error;
    const auto chosen =
        korvel::platform::chooseSavePath("Open project from " + serverLabel, initialFolderName(record), error);
    if (error == std::errc::io_error) throw std::runtime_error("Choose a local folder for the project");
    if (error) throw std::runtime_error("Cannot show the Cloud project folder picker");
    if (!chosen) return {};
    const std::filesystem::path path = korvel::fromUtf8(*chosen);
    if (!path.is_absolute() || std::filesystem::exists(std::filesystem::symlink_status(path))) {
        throw std::runtime_error("That name is taken. Choose a new folder name.");
    }
    return path;
}

}  // namespace hub
