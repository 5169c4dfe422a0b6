// Questions, messages and pickers in windows of their own, shown by zenity when the desktop
// allows it, and the program that opens folders and addresses in the user's own applications.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korvel::platform {

// How a dialog ended. Accepted: OK, Yes or a chosen path. Declined: Cancel, No or a closed
// window. CannotAsk: no display, no zenity on PATH, a dialog that could not start, that ended
// with another status than those two, or that answered outside the rules; never the user's
// answer, so callers say so instead of treating it as one.
enum class DialogAnswer { Accepted, Declined, CannotAsk };

// The X11 id of the window (as glfwGetX11Window gives it) that a dialog stays above and is
// modal for; nothing for a dialog of its own.
using OwnerWindow = std::optional<unsigned long>;

// A yes/no question with No as the default answer, its text shown verbatim.
DialogAnswer askQuestion(const std::string& title, const std::string& text, OwnerWindow owner = std::nullopt);

// An error message with an OK button, its text shown verbatim, waited for. Accepted and
// Declined both mean it was shown.
DialogAnswer showError(const std::string& title, const std::string& text, OwnerWindow owner = std::nullopt);

// One line the user types into an entry dialog under `text`, which is shown as written.
struct TypedLine {
    DialogAnswer answer = DialogAnswer::CannotAsk;
    std::string text;  // when Accepted: one line of valid UTF-8 without its line end, maybe empty
};

TypedLine askLine(const std::string& title, const std::string& text, OwnerWindow owner = std::nullopt);

// A hidden line typed into a password dialog. It is read from zenity's pipe straight into the
// caller's buffer and ended by NUL there, so it never passes through a string, an argument or
// the environment; the buffer is zeroed first and on every end but Accepted.
struct HiddenLine {
    DialogAnswer answer = DialogAnswer::CannotAsk;
    std::size_t size = 0;  // bytes before the NUL
    bool tooLong = false;  // Accepted, but the line did not fit before the buffer's last byte
};

// Throws std::invalid_argument for an empty buffer.
HiddenLine askHiddenLine(const std::string& title, std::span<char> buffer, OwnerWindow owner = std::nullopt);

// One line of a picker's file type list: a description and its patterns, as in
// {"Korvel projects", {"*.korvelproj"}}.
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
};

enum class PickerKind {
    OpenFile,  // an existing file
    SaveFile,  // a new file or folder name
    Folder,    // an existing folder
};

// What a picker shows. Empty fields are left to zenity.
struct Picker {
    PickerKind kind = PickerKind::OpenFile;
    std::string title;
    std::filesystem::path startFolder;  // the folder it opens in
    std::string proposedName;           // the name it proposes, for SaveFile
    std::vector<FileFilter> filters;    // each description without '|', each pattern without spaces
    OwnerWindow owner;
};

// A picker's end: `path` is the chosen absolute path when `answer` is Accepted, else empty.
struct PickedPath {
    DialogAnswer answer = DialogAnswer::CannotAsk;
    std::filesystem::path path;
};

// Shows the picker and waits. Its answer counts only as exactly one absolute UTF-8 path on one
// line, at most 64 KiB; anything else is CannotAsk. Throws std::invalid_argument for a filter
// that zenity could not take as given.
PickedPath choosePath(const Picker& picker);

// The first executable regular "xdg-open" in PATH's absolute folders, which opens an address or
// a folder in the user's own application; nothing when there is none.
std::optional<std::filesystem::path> findXdgOpen();

// What to hand xdg-open to show `path` in the file manager: a folder (or a link to one) itself,
// anything else its parent folder, since opening a file would open or run it.
std::filesystem::path folderToShow(const std::filesystem::path& path);

}  // namespace korvel::platform
