#include "core/project_link.h"

#include <locale.h>
#include <clocale>
#include <cwctype>
#include <stdexcept>
#include <vector>

#include "core/ascii.h"
#include "core/utf8.h"

namespace hub {

namespace {

constexpr std::string_view kPrefix = "korvel-project://open?";
constexpr std::string_view kDefaultProject = "Game.korvelproj";

[[noreturn]] void invalidLink() {
    throw std::invalid_argument(
        "Invalid Korvel link. Use a plain HTTPS Git URL and a relative .korvelproj path, "
        "without credentials or URL parameters.");
}

bool isAsciiAlnum(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

char32_t asciiUpper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

bool equalsIgnoringCase(std::u32string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiUpper(a[i]) != asciiUpper(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// Code points of valid UTF-8 text.
std::u32string codePoints(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Letters and digits beyond ASCII as the C.UTF-8 locale classifies them. Code points beyond
// the basic plane stay refused: a UTF-16 classifier sees only their surrogate halves.
bool isUnicodeAlnum(char32_t c) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (c > 0xFFFF || utf8 == static_cast<locale_t>(0)) return false;
    return iswalnum_l(static_cast<wint_t>(c), utf8) != 0;
}

bool isDeviceName(std::u32string_view segment) {
    std::u32string_view base = segment.substr(0, segment.find(U'.'));
    if (!base.empty() && base.back() == U' ') return true;
    for (std::string_view name : {"CON", "PRN", "AUX", "NUL"}) {
        if (equalsIgnoringCase(base, name)) return true;
    }
    if (base.size() == 4 &&
        (equalsIgnoringCase(base.substr(0, 3), "COM") || equalsIgnoringCase(base.substr(0, 3), "LPT"))) {
        char32_t last = base[3];
        if ((last >= U'1' && last <= U'9') || last == U'\u00B9' || last == U'\u00B2' || last == U'\u00B3') return true;
    }
    return false;
}

std::vector<std::string_view> split(std::string_view text, char delimiter) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(delimiter, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

bool isValidHost(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    auto labels = split(host, '.');
    if (labels.size() < 2) return false;
    for (std::string_view label : labels) {
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            if (!isAsciiAlnum(static_cast<unsigned char>(c)) && c != '-') return false;
        }
    }
    char first = labels.back().front();
    return (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
}

void parseLinkParam(std::string_view parameter, ProjectLink& link, bool& haveRepo, bool& haveProject) {
    if (parameter.starts_with("repo=") && !haveRepo) {
        link.repo = percentDecode(parameter.substr(5));
        validateRepoUrl(link.repo);
        haveRepo = true;
        return;
    }
    if (parameter.starts_with("project=") && !haveProject) {
        std::string value = percentDecode(parameter.substr(8));
        if (korvel::utf16Length(value) > 512) invalidLink();
        for (std::string_view segment : split(value, '/')) {
            if (!validatePathSegment(segment, true)) invalidLink();
        }
        std::string_view name = std::string_view(value).substr(value.rfind('/') + 1);
        std::size_t point = name.rfind('.');
        if (point == std::string_view::npos || !korvel::endsWithIgnoringCase(name.substr(point), ".korvelproj") ||
            name.size() - point != 11) {
            invalidLink();
        }
        link.project = std::move(value);
        haveProject = true;
        return;
    }
    invalidLink();
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentDecode(std::string_view value) {
    std::string bytes;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '%') {
            // Two more characters must follow; the next four bytes hold them when they are there.
            if (korvel::utf16Length(value.substr(i + 1, 4)) < 2) invalidLink();
            int high = hexValue(value[i + 1]);
            int low = hexValue(value[i + 2]);
            if (high < 0 || low < 0) throw std::invalid_argument("Invalid percent escape in Korvel link.");
            bytes.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (c >= 0x21 && c <= 0x7E) {
            bytes.push_back(c);
        } else {
            invalidLink();
        }
    }
    if (bytes.empty() || !korvel::isValidUtf8(bytes)) invalidLink();
    return bytes;
}

bool validatePathSegment(std::string_view segment, bool lenient) {
    if (!korvel::isValidUtf8(segment)) return false;
    std::size_t units = korvel::utf16Length(segment);
    if (units < 1 || units > 128) return false;
    std::u32string chars = codePoints(segment);
    char32_t first = chars.front();
    char32_t last = chars.back();
    if (first == U'.' || first == U'-' || first == U' ' || last == U' ' || last == U'.') return false;
    for (char32_t c : chars) {
        bool plain = isAsciiAlnum(c) || c == U'-' || c == U'.' || c == U'_';
        bool extra = lenient && (c == U' ' || (c >= 0x80 && isUnicodeAlnum(c)));
        if (!plain && !extra) return false;
    }
    return !isDeviceName(chars);
}

std::string repoName(std::string_view url) {
    std::string_view name = url.substr(url.rfind('/') + 1);
    if (name.size() > 3 && korvel::endsWithIgnoringCase(name, ".git")) name.remove_suffix(4);
    return std::string(name);
}

void validateRepoUrl(std::string_view url) {
    std::size_t units = korvel::utf16Length(url);
    if (units < 9 || units > 1024 || !url.starts_with("https://")) invalidLink();
    std::string_view rest = url.substr(8);
    std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || !isValidHost(rest.substr(0, slash))) invalidLink();
    for (std::string_view segment : split(rest.substr(slash + 1), '/')) {
        if (!validatePathSegment(segment, false)) invalidLink();
    }
    if (!validatePathSegment(repoName(url), false)) invalidLink();
}

bool isProjectLink(std::string_view argument) {
    return argument.starts_with("korvel-project:") || argument.starts_with("korvel:");
}

ProjectLink parseProjectLink(std::string_view link) {
    if (!korvel::isValidUtf8(link) || korvel::utf16Length(link) > 4096 || !link.starts_with(kPrefix)) invalidLink();
    std::string_view query = link.substr(kPrefix.size());
    if (query.empty()) invalidLink();
    ProjectLink result;
    bool haveRepo = false, haveProject = false;
    const std::vector<std::string_view> parameters = split(query, '&');
    for (std::string_view parameter : parameters) {
        if (parameter.empty()) invalidLink();
    }
    for (std::string_view parameter : parameters) parseLinkParam(parameter, result, haveRepo, haveProject);
    if (!haveRepo) invalidLink();
    if (!haveProject) result.project = kDefaultProject;
    return result;
}

}  // namespace hub
