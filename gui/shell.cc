/*
 * Connects the hub to the desktop's pickers, clipboard, file manager and browser. A cancelled
 * picker gives an empty path, while a failure throws with a message for the user. showInExplorer
 * and openCloudPage both end in openWithDesktop, which passes its target on unexamined, so each
 * checks its path or address first.
 */
#include "gui/shell.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <optional>
#include <stdexcept>
#include <system_error>

#include "cloud/cloud_id.h"
#include "cloud/endpoint.h"
#include "core/launch.h"
#include "gui/view.h"
#include "platform/desktop.h"

namespace hub {
namespace {

struct Proposal {
    std::string name;
    std::filesystem::path folder;
};

// The new folder's name and where the picker opens, after the project and revision.
Proposal proposal(const Project& project, std::int64_t revision) {
    // A file /work/Race/Race.korvelproj gives "Race r3" in /work for revision 3 and "Race Copy"
    // for revision 0. Without a file the names are "Cloud Project r3" and "New Project", with no
    // folder to start in.
    const std::string suffix = revision > 0 ? " r" + std::to_string(revision) : "";
    if (project.file.empty()) return {revision > 0 ? "Cloud Project" + suffix : "New Project", {}};
    const std::filesystem::path folder = project.file.parent_path();
    return {folder.filename().string() + (revision > 0 ? suffix : " Copy"), folder.parent_path()};
}

// Starts xdg-open on its own; false when there is none or it could not start.
bool openWithDesktop(const std::string& target) {
    const std::optional<std::filesystem::path> program = korvel::platform::findXdgOpen();
    if (!program) return false;
    // Filesystem and system errors derive from runtime_error, so they end here as false too.
    try {
        korvel::runAndWait(korvel::LaunchCommand{*program, "/", {target}}, false, false);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// The server the View shows must still be the one in force.
bool serverInForce(const std::string& server) {
    // A throw from serverUrl counts as no match, so openCloudPage answers with its own message.
    try {
        return !server.empty() && server == korvel::cloud::serverUrl();
    } catch (const std::runtime_error&) {
        return false;
    }
}

}  // namespace

std::filesystem::path chooseProjectLocation(const korvel::Window& owner, const std::string& title, bool save,
                                            const Project& project, std::int64_t revision) {
    korvel::platform::Picker picker;
    picker.title = title;
    picker.owner = owner.nativeHandle().window;
    if (save) {
        const Proposal proposed = proposal(project, revision);
        picker.kind = korvel::platform::PickerKind::SaveFile;
        picker.proposedName = proposed.name;
        picker.startFolder = proposed.folder;
    } else {
        picker.kind = korvel::platform::PickerKind::OpenFile;
        picker.filters = {{"Korvel projects", {"*.korvelproj"}}};
    }
    const korvel::platform::PickedPath picked = korvel::platform::choosePath(picker);
    if (picked.answer == korvel::platform::DialogAnswer::CannotAsk) {
        throw std::runtime_error("Cannot show the project picker");
    }
    if (picked.answer == korvel::platform::DialogAnswer::Declined) return {};
    if (save) {
        std::error_code error;
        // Does not follow links, so a dangling link counts as a taken name.
        const std::filesystem::file_status status = std::filesystem::symlink_status(picked.path, error);
        // The library may report an error for a missing path as well, and missing is the wanted
        // result here; only other failures are thrown.
        if (error && status.type() != std::filesystem::file_type::not_found) {
            throw std::filesystem::filesystem_error("symlink_status", picked.path, error);
        }
        if (status.type() != std::filesystem::file_type::not_found) {
            throw std::runtime_error("That name is taken. Choose a new folder name.");
        }
    }
    return picked.path;
}

void copyToClipboard(View& view, const std::string& text) {
    // Reading the error also clears it, so an older GLFW error cannot be blamed on the clipboard
    // call. GLFW allows that call on the main thread only.
    glfwGetError(nullptr);
    glfwSetClipboardString(view.window->glfwWindow(), text.c_str());
    if (glfwGetError(nullptr) != GLFW_NO_ERROR) throw std::runtime_error("Cannot access the clipboard");
    view.setStatus("Copied to clipboard.", false);
}

void showInExplorer(const std::filesystem::path& path) {
    const std::runtime_error cannotShow("Cannot show this location in the file manager");
    if (!path.is_absolute()) throw cannotShow;
    std::error_code error;
    // Follows links, so a link to a folder passes and a dangling one counts as missing.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A missing path goes on to the type test and its plain message; other failures keep the
    // system's reason.
    if (error && status.type() != std::filesystem::file_type::not_found) {
        throw std::filesystem::filesystem_error("status", path, error);
    }
    const std::filesystem::file_type type = status.type();
    if (type != std::filesystem::file_type::directory && type != std::filesystem::file_type::regular) throw cannotShow;
    // A file is shown by its folder: opening the file itself would open or run it.
    const std::filesystem::path folder = korvel::platform::folderToShow(path);
    if (!openWithDesktop(folder.string())) throw cannotShow;
}

void openCloudPage(View& view, const std::string& id) {
    if (!serverInForce(view.server)) throw std::runtime_error("Review the Cloud server in Settings");
    // The id goes into the address unescaped, so apart from the empty one only a UUID may pass.
    if (!id.empty() && !korvel::cloud::isUuid(id)) throw std::runtime_error("Invalid Cloud project ID");
    const std::string url = view.server + (id.empty() ? "/#profile" : "/#members/" + id);
    if (!openWithDesktop(url)) throw std::runtime_error("Cannot open Korvel Cloud in your browser");
    // Set last, so a failed start leaves it as it was.
    view.webPageOpened = true;
}

}  // namespace hub
