/*
 * Compares text byte by byte after folding A-Z, so "PNG" equals "png" while non-ASCII letters must
 * match exactly.
 */
#include "core/ascii_case.h"

#include <algorithm>

namespace korvel {

namespace {

char asciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) noexcept {
    // A text shorter than the suffix stops at the size test, before substr could throw inside a
    // noexcept function.
    return text.size() >= suffix.size() && equalsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace korvel
