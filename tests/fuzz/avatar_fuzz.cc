// Hostile account pictures: whatever the bytes, the PNG decoder and the avatar decoder return
// nothing or exactly a 96 by 96 RGBA image, and never read or write out of bounds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/avatar.h"
#include "core/base64.h"
#include "platform/png.h"
#include "tests/support/base64_text.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t pixels = korvel::platform::decodePngRgba(data, size, 96, 96).size();
    require(pixels == 0 || pixels == korvel::cloud::kAvatarBytes);
    // The same picture as Base64 decodes alike; text that is not strict Base64 gives nothing.
    const std::string text = korvel::testing::base64Of(bytes);
    require(korvel::decodeBase64Strict(text) == std::optional<std::string>(bytes));
    if (text.size() <= 65536) {
        require(korvel::cloud::decodeAvatar(text).size() == pixels);
    }
    const std::size_t avatar = korvel::cloud::decodeAvatar(bytes).size();
    require(avatar == 0 || avatar == korvel::cloud::kAvatarBytes);
    return 0;
}
