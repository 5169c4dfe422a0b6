#include "platform/wipe.h"

#include <string.h>

#include <algorithm>

namespace korvel::platform {

void wipe(void* data, std::size_t size) noexcept {
    if (size != 0) ::explicit_bzero(data, size);
}

void appendWiped(std::string& text, const char* data, std::size_t size) {
    if (text.size() + size > text.capacity()) {
        std::string grown;
        grown.reserve(std::max(text.size() + size, 2 * text.capacity()));
        grown.append(text);
        wipe(text);
        text.swap(grown);
    }
    text.append(data, size);
}

}  // namespace korvel::platform
