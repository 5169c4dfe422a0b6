#include "platform/text_case.h"

#include <locale.h>
#include <wctype.h>

namespace korvel::platform {

char32_t upperCase(char32_t character) noexcept {
    // C.UTF-8 is built into the C library, so it is always there.
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 == static_cast<locale_t>(0)) {
        return character >= U'a' && character <= U'z' ? character - (U'a' - U'A') : character;
    }
    return static_cast<char32_t>(::towupper_l(static_cast<wint_t>(character), utf8));
}

}  // namespace korvel::platform
