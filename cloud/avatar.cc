/*
 * Decodes Base64 picture text to RGBA pixels, with cheap checks on length and signature ahead of
 * the PNG decoder and an empty vector for failures.
 */
#include "cloud/avatar.h"

#include <exception>

#include "core/base64.h"
#include "platform/png.h"

namespace korvel::cloud {
namespace {

constexpr std::size_t kTextLimit = 65536;
constexpr std::size_t kShortestPng = 24;

}  // namespace

std::vector<unsigned char> decodeAvatar(std::string_view base64) noexcept {
    // At most 65536 characters, which decode to no more than 49152 bytes.
    if (base64.empty() || base64.size() > kTextLimit) {
        return {};
    }
    // An exception leaving a noexcept function would end the program.
    try {
        const std::optional<std::string> png = decodeBase64Strict(base64);
        if (!png || png->size() < kShortestPng || !platform::startsWithPngSignature(*png)) {
            return {};
        }
        return platform::decodePngRgba(reinterpret_cast<const unsigned char*>(png->data()), png->size(), kAvatarSide,
                                       kAvatarSide);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace korvel::cloud
