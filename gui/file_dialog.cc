#include "gui/file_dialog.h"

#include <stdexcept>

namespace hub {

std::filesystem::path openFileDialog(const korvel::Window& owner, std::string title,
                                     std::vector<korvel::platform::FileFilter> filters) {
    korvel::platform::Picker picker;
    picker.kind = korvel::platform::PickerKind::OpenFile;
    picker.title = std::move(title);
    picker.filters = std::move(filters);
    picker.owner = owner.nativeHandle().window;
    korvel::platform::PickedPath picked = korvel::platform::choosePath(picker);
    // Without this, Locate would do nothing, without a word, on a desktop that cannot ask.
    if (picked.answer == korvel::platform::DialogAnswer::CannotAsk) {
        throw std::runtime_error("Cannot show the file picker");
    }
    return std::move(picked.path);
}

}  // namespace hub
