#include <stdexcept>

#include "core/text.h"
#include "gui/view.h"
#include "platform/text_case.h"

namespace hub {

std::string lowerKey(const std::string& text) {
    if (!korvel::isPathText(text)) throw std::runtime_error("Invalid UTF-8 path");
    return korvel::platform::lowerCase(text);
}

}  // namespace hub
