/*
 * Asks the user whether to open an existing working copy and where to put a new one. The question
 * text and the proposed name come from functions of their own, which confirmWorkingCopy and
 * chooseCloudFolder pass to the dialogs. Both throw when a dialog cannot be shown, so that case is
 * not mistaken for a refusal.
 */
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "cloud/project_links.h"
#include "core/text.h"
#include "core/utf8.h"
#include "platform/desktop.h"

namespace hub {

namespace {

// Counted in UTF-16 units, not bytes, as initialFolderName measures the name.
constexpr std::size_t kFolderNameLimit = 120;
constexpr std::string_view kFolderNameForbidden = "\\/:*?\"<>|\r\n\t";

}  // namespace

std::string workingCopyQuestion(const Project& copy, std::int64_t latestRevision) {
    std::string text = "Open this working copy in Korvel Editor?\n\n";
    text += copy.endpoint + "\n" + korvel::pathToUtf8(copy.file);
    // A copy at draft 3 with 5 in the Cloud gets the notice naming both; a copy at the latest
    // draft gets none.
    if (copy.revision < latestRevision) {
        text += "\n\nThis copy is based on draft " + std::to_string(copy.revision) + ". Cloud has draft " +
                std::to_string(latestRevision) + ".\nUse Get latest from Cloud in Hub to update it separately.";
    }
    return text + "\n\nContinue only if you trust this project.";
}

bool confirmWorkingCopy(const Project& copy, std::int64_t latestRevision) {
    using korvel::platform::DialogAnswer;
    const DialogAnswer answer =
        korvel::platform::askQuestion("Korvel Cloud", workingCopyQuestion(copy, latestRevision));
    if (answer == DialogAnswer::CannotAsk) throw std::runtime_error("Cannot show the question dialog");
    return answer == DialogAnswer::Accepted;
}

std::string initialFolderName(const korvel::Json& record) {
    const std::string name = record.getString("name", "");
    const std::size_t units = korvel::utf16Length(name);
    // The length test stands first, so back() is not reached for an empty name. A name is not
    // repaired: "a/b" is replaced as a whole.
    if (units < 1 || units > kFolderNameLimit || name.find_first_of(kFolderNameForbidden) != std::string::npos ||
        name.back() == '.' || name.back() == ' ') {
        return "Cloud Project";
    }
    return name;
}

std::filesystem::path chooseCloudFolder(const std::string& serverLabel, const korvel::Json& record) {
    using korvel::platform::DialogAnswer;
    korvel::platform::Picker picker;
    picker.kind = korvel::platform::PickerKind::SaveFile;
    picker.title = "Open project from " + serverLabel;
    picker.proposedName = initialFolderName(record);
    korvel::platform::PickedPath chosen = korvel::platform::choosePath(picker);
    if (chosen.answer == DialogAnswer::CannotAsk) throw std::runtime_error("Cannot show the file picker");
    // An empty path tells the caller that the user declined.
    if (chosen.answer == DialogAnswer::Declined) return {};
    // symlink_status does not follow links, so a link whose target is gone also counts as taken.
    if (std::filesystem::exists(std::filesystem::symlink_status(chosen.path))) {
        throw std::runtime_error("That name is taken. Choose a new folder name.");
    }
    return std::move(chosen.path);
}

}  // namespace hub
