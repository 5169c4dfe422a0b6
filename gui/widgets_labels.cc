/*
 * Derives short display text from names: up to two upper-cased word initials, and capitalised
 * labels for two known channels.
 */
#include <stdexcept>

#include "core/text.h"
#include "gui/view.h"
#include "platform/text_case.h"
#include "platform/utf8.h"

namespace hub {
namespace {

bool isWordGap(char byte) { return byte == ' ' || byte == '\t'; }

}  // namespace

std::string initials(std::string name) {
    // Checked before the decoding loop, so a refused name throws instead of giving a partial
    // result.
    if (!korvel::isPathText(name)) throw std::runtime_error("Invalid UTF-8 path");
    std::string_view rest = name;
    const auto skipGap = [&rest] {
        while (!rest.empty() && isWordGap(rest.front())) rest.remove_prefix(1);
    };
    std::string result;
    std::size_t units = 0;  // UTF-16 units, as a name's initials are counted
    skipGap();
    while (units < 2 && !rest.empty()) {
        const korvel::platform::Utf8Character first = korvel::platform::decodeUtf8(rest);
        korvel::platform::appendUtf8(result, korvel::platform::upperCase(first.value));
        // A first character above U+FFFF uses up both units and stands alone; as the second it is
        // still kept whole, for a total of 3.
        units += first.value > 0xFFFF ? 2 : 1;
        while (!rest.empty() && !isWordGap(rest.front())) rest.remove_prefix(1);
        skipGap();
    }
    return result;
}

std::string channelLabel(std::string channel) {
    if (channel == "stable") return "Stable";
    if (channel == "preview") return "Preview";
    // An unknown channel is shown as it came.
    return channel;
}

}  // namespace hub
