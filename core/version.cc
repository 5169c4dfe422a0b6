#include "core/version.h"

#include <optional>
#include <stdexcept>

namespace hub {

namespace {

constexpr std::size_t kMaxVersionLength = 64;

struct VersionParts {
    std::string_view major;
    std::string_view minor;
    std::string_view patch;
    std::optional<std::string_view> prerelease;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isAllDigits(std::string_view text) {
    for (char c : text) {
        if (!isDigit(c)) return false;
    }
    return true;
}

bool isIdentifierCharacter(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// Numeric identifiers carry no leading zeros, so the shorter one is the smaller.
bool numericLess(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

bool isValidPrerelease(std::string_view prerelease) {
    do {
        if (!isVersionIdentifier(splitAt(prerelease, '.'), true)) return false;
    } while (!prerelease.empty());
    return true;
}

std::optional<VersionParts> parseVersion(std::string_view text) {
    if (text.empty() || text.size() > kMaxVersionLength || text.back() == '.') return std::nullopt;
    VersionParts parts;
    if (std::size_t hyphen = text.find('-'); hyphen != std::string_view::npos) {
        parts.prerelease = text.substr(hyphen + 1);
        text = text.substr(0, hyphen);
    }
    parts.major = splitAt(text, '.');
    parts.minor = splitAt(text, '.');
    parts.patch = text;
    for (std::string_view number : {parts.major, parts.minor, parts.patch}) {
        if (!isVersionIdentifier(number, false)) return std::nullopt;
    }
    if (parts.prerelease && !isValidPrerelease(*parts.prerelease)) return std::nullopt;
    return parts;
}

VersionParts parseOrThrow(std::string_view text) {
    auto parts = parseVersion(text);
    if (!parts) throw std::invalid_argument("Invalid Korvel engine version");
    return *parts;
}

bool prereleaseLess(std::string_view a, std::string_view b) {
    while (!a.empty() && !b.empty()) {
        std::string_view left = splitAt(a, '.');
        std::string_view right = splitAt(b, '.');
        if (prereleaseIdentifierLess(left, right)) return true;
        if (prereleaseIdentifierLess(right, left)) return false;
    }
    return a.empty() && !b.empty();
}

}  // namespace

bool isValidVersion(std::string_view text) noexcept { return parseVersion(text).has_value(); }

bool versionLess(std::string_view a, std::string_view b) {
    VersionParts left = parseOrThrow(a);
    VersionParts right = parseOrThrow(b);
    for (auto field : {&VersionParts::major, &VersionParts::minor, &VersionParts::patch}) {
        if (left.*field != right.*field) return numericLess(left.*field, right.*field);
    }
    if (!left.prerelease || !right.prerelease) return left.prerelease && !right.prerelease;
    return prereleaseLess(*left.prerelease, *right.prerelease);
}

bool isVersionIdentifier(std::string_view text, bool allowAlphanumeric) noexcept {
    if (text.empty()) return false;
    if (isAllDigits(text)) return text.size() == 1 || text.front() != '0';
    if (!allowAlphanumeric) return false;
    for (char c : text) {
        if (!isIdentifierCharacter(c)) return false;
    }
    return true;
}

bool prereleaseIdentifierLess(std::string_view a, std::string_view b) noexcept {
    bool aNumeric = isAllDigits(a);
    bool bNumeric = isAllDigits(b);
    if (aNumeric != bNumeric) return aNumeric;
    return aNumeric ? numericLess(a, b) : a < b;
}

std::string_view splitAt(std::string_view& text, char delimiter) noexcept {
    std::size_t position = text.find(delimiter);
    std::string_view head = text.substr(0, position);
    text = position == std::string_view::npos ? std::string_view() : text.substr(position + 1);
    return head;
}

}  // namespace hub
