/*
 * Folds A-Z by plain byte arithmetic, independent of the locale, and builds the comparisons on
 * that without allocating. Bytes above 127 stay as they are, so UTF-8 text survives.
 */
#include "core/ascii.h"

#include <algorithm>

namespace korvel {

namespace {

char lowerLetter(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string asciiLower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        c = lowerLetter(c);
    }
    return lowered;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept {
    // Given both ends, std::equal returns false for different lengths.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lowerLetter(x) == lowerLetter(y); });
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) noexcept {
    // The size test must come first, or the subtraction would wrap around for a short text.
    return text.size() >= suffix.size() && equalsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace korvel
