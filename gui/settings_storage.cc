/*
 * Switches the Hub to another profile folder. View::switchStorage takes the default folder or asks
 * for one, stops quietly when the user cancels or picks the folder in use, and asks for
 * confirmation before it changes anything. Not being able to show a dialog is an error, not a
 * cancel.
 */
#include <stdexcept>
#include <system_error>

#include "core/hub_home.h"
#include "core/hub_storage_move.h"
#include "gui/settings_rows.h"
#include "gui/view.h"
#include "platform/desktop.h"

namespace hub {
namespace {

// The folder the user picks for the Hub storage; empty when cancelled.
std::filesystem::path chooseStorageFolder(const korvel::Window& owner) {
    korvel::platform::Picker picker;
    picker.kind = korvel::platform::PickerKind::Folder;
    picker.title = "Choose an empty local folder or an existing Korvel Hub profile";
    picker.owner = owner.nativeHandle().window;
    const korvel::platform::PickedPath picked = korvel::platform::choosePath(picker);
    if (picked.answer == korvel::platform::DialogAnswer::CannotAsk) {
        throw std::runtime_error("Cannot show the Hub folder picker");
    }
    if (picked.answer == korvel::platform::DialogAnswer::Declined) return {};
    std::error_code error;
    // With an error code, a path that is missing or cannot be examined gives false instead of a
    // filesystem exception, so the user gets this message.
    if (!std::filesystem::is_directory(picked.path, error)) throw std::runtime_error("Choose a local folder for Korvel Hub");
    return picked.path;
}

std::string confirmation(const std::filesystem::path& folder, const std::filesystem::path& current) {
    return "Use this folder for the Hub profile and future engine installs?\n\n" + folder.string() +
           "\n\nAn empty folder gets a copy of your settings and project history. An existing profile uses its "
           "own settings and history.\n\nInstalled engines and projects stay where they are. To return to the "
           "current profile, select this folder again:\n\n" +
           current.string();
}

}  // namespace

void View::switchStorage(bool useDefault) {
    const std::filesystem::path folder = useDefault ? defaultHubHome() : chooseStorageFolder(*window);
    // Compared by spelling: the present folder reached through a link counts as another one and
    // goes on to the question.
    if (folder.empty() || sameFolder(folder, hub->home())) return;
    // zenity's own question, not the hub's field dialog: that one confirms on Enter, and the
    // answer must stay No unless the user picks Yes.
    const korvel::platform::DialogAnswer answer = korvel::platform::askQuestion(
        "Switch Hub storage", confirmation(folder, hub->home()), window->nativeHandle().window);
    if (answer == korvel::platform::DialogAnswer::CannotAsk) throw std::runtime_error("Cannot show the question dialog");
    if (answer != korvel::platform::DialogAnswer::Accepted) return;
    // The first change of the whole switch. If it throws, neither the reload nor the success
    // message follows.
    setHubHome(folder);
    reload();
    setStatus("Storage updated.", false);
}

}  // namespace hub
