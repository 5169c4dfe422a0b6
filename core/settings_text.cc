/*
 * Serializes the settings and tests size before encoding, so a text failing both is reported as
 * full; exactly limit bytes still pass.
 */
#include "core/settings_text.h"

#include <stdexcept>

#include "core/utf8.h"

namespace hub {

std::string settingsText(const korvel::Json& settings, std::size_t limit) {
    std::string text = settings.dump();
    if (text.size() > limit) {
        throw std::runtime_error("Hub catalog is full");
    }
    if (!korvel::isValidUtf8(text)) {
        throw std::runtime_error("Hub settings hold text that is not UTF-8");
    }
    return text;
}

}  // namespace hub
