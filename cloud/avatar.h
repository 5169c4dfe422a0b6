// The account picture of a Korvel Cloud profile: Base64 text of a 96 by 96 PNG.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace korvel::cloud {

constexpr unsigned kAvatarSide = 96;
constexpr std::size_t kAvatarBytes = kAvatarSide * kAvatarSide * 4;

// 96 rows of 384 bytes (red, green, blue, alpha), top row first, or an empty vector for text
// that is not a strictly encoded PNG of exactly that size. Never throws.
std::vector<unsigned char> decodeAvatar(std::string_view base64) noexcept;

}  // namespace korvel::cloud
