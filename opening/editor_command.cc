#include "opening/editor_command.h"

#include <stdexcept>

#include "core/launch.h"
#include "core/utf8.h"

namespace hub {

std::string editorFailureMessage(int code, std::string errors) {
    const std::size_t end = errors.find_last_not_of(" \r\n\t");
    errors.erase(end == std::string::npos ? 0 : end + 1);
    // Text that could carry an address or is not clean UTF-8 is not shown as it stands.
    if (!errors.empty() && errors.find("://") == std::string::npos && errors.find('\0') == std::string::npos &&
        korvel::isValidUtf8(errors)) {
        return errors;
    }
    return "Korvel Editor failed (exit code " + std::to_string(code) + ")";
}

bool runEditorCommand(const korvel::LaunchCommand& plan, bool allowCancel) {
    korvel::ProcessOutput result = korvel::runForErrors(plan);
    if (result.exitCode == 0) return true;
    if (result.exitCode == 2 && allowCancel) return false;
    throw std::runtime_error(editorFailureMessage(result.exitCode, std::move(result.output)));
}

}  // namespace hub
