// Exact engine and hub version strings: MAJOR.MINOR.PATCH with an optional prerelease,
// no build metadata, at most 64 bytes; validity and precedence.
#pragma once

#include <string_view>

namespace hub {

bool isValidVersion(std::string_view text) noexcept;

// True when `a` precedes `b`; throws std::invalid_argument when either is not valid.
bool versionLess(std::string_view a, std::string_view b);

// A numeric identifier (digits, no leading zero) or, when allowed, an alphanumeric one
// (digits, ASCII letters and hyphens, not all digits).
bool isVersionIdentifier(std::string_view text, bool allowAlphanumeric) noexcept;

// Precedence of two valid prerelease identifiers.
bool prereleaseIdentifierLess(std::string_view a, std::string_view b) noexcept;

// Returns the part of `text` before the first `delimiter` and leaves in `text` what follows
// it; without a delimiter, returns the whole text and leaves `text` empty.
std::string_view splitAt(std::string_view& text, char delimiter) noexcept;

}  // namespace hub
