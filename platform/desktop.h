// Questions and pickers in windows of their own, shown by zenity when the desktop allows it.
#pragma once

#include <optional>
#include <string>
#include <system_error>

namespace korvel::platform {

// A yes/no question with No as the default answer. True only for Yes; No, a closed window and
// a machine with no way to ask (no display, or no zenity on PATH) are false. A dialog that
// could not be started, or that ended with an error, sets `error`.
bool askQuestion(const std::string& title, const std::string& text, std::error_code& error);

// A save dialog that names a new file or folder: its path, or nothing when the user cancelled
// or there is no way to ask (`error` clear), or when the dialog failed (`error` set). The error
// is std::errc::io_error when the dialog ran and then failed; any other one means it could not
// be started.
// An error message with an OK button, waited for. Nothing is shown on a machine with no way to
// show it; `error` is set when the dialog could not be started or ended with an error.
void showError(const std::string& title, const std::string& text, std::error_code& error);

std::optional<std::string> chooseSavePath(const std::string& title, const std::string& initialName,
                                          std::error_code& error);

}  // namespace korvel::platform
