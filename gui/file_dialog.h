// The open-file picker over the hub window, for the files a user locates by hand.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "render/window/window.h"

namespace hub {

// The chosen existing file, or empty when the user cancels; "Cannot show the file picker" when
// there is no way to ask.
std::filesystem::path openFileDialog(const korvel::Window& owner, std::string title,
                                     std::vector<korvel::platform::FileFilter> filters);

}  // namespace hub
