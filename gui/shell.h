// The hub's dealings with the desktop: the project pickers, the clipboard, the file manager and
// Cloud pages in the browser.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/project.h"
#include "render/window/window.h"

namespace hub {

class View;

// Save mode names a new folder, proposed after the project and revision; open mode picks an
// existing project file. Empty when the user cancelled. Throws "Cannot show the project
// picker" when there is no way to ask, and "That name is taken. Choose a new folder name."
// for a new folder that exists in any form.
std::filesystem::path chooseProjectLocation(const korvel::Window& owner, const std::string& title, bool save,
                                            const Project& project, std::int64_t revision);

// Puts the text on the clipboard and says so; "Cannot access the clipboard" when it cannot.
void copyToClipboard(View& view, const std::string& text);

// Opens a folder, or a file's folder, in the file manager; "Cannot show this location in the
// file manager" when the path is relative, missing or of another kind, or nothing opens it.
void showInExplorer(const std::filesystem::path& path);

// The account's profile page (empty id) or a project's members page on the Cloud server.
void openCloudPage(View& view, const std::string& id);

}  // namespace hub
