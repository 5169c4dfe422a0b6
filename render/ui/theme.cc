/*
 * Turns "key = value" text into a Theme through one table that ties key names to member pointers,
 * value kinds and ranges. parseTheme walks the lines, looks up the name and writes the parsed
 * value through the member pointer into a default-built Theme, so keys left out keep their
 * defaults. The first bad line throws with its number, and no partly filled Theme gets out.
 * loadTheme reads the file's bytes and passes them on.
 */
#include "render/ui/theme.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

#include "core/text.h"

namespace korvel {
namespace {

enum class Kind { Text, Colour, Number };

// The member pointer that fits the kind is set and the other two stay null, so code must look at
// kind before using one. The range counts for numbers only and includes both ends.
struct Key {
    std::string_view name;
    Kind kind;
    std::string Theme::*text = nullptr;
    uint32_t Theme::*colour = nullptr;
    float Theme::*number = nullptr;
    float minimum = 0.0f;
    float maximum = 0.0f;
};

Key text(std::string_view name, std::string Theme::*field) { return {name, Kind::Text, field}; }
Key colour(std::string_view name, uint32_t Theme::*field) { return {name, Kind::Colour, nullptr, field}; }
Key number(std::string_view name, float Theme::*field, float minimum, float maximum) {
    return {name, Kind::Number, nullptr, nullptr, field, minimum, maximum};
}

// A new key needs the array size raised in both places. With too few entries the spare ones have
// an empty name, which parseTheme rejects before the lookup.
const std::array<Key, 26>& keys() {
    static const std::array<Key, 26> table = {
        text("name", &Theme::name),
        colour("paper", &Theme::paper),
        colour("ryx", &Theme::ryx),
        colour("muted", &Theme::muted),
        colour("line", &Theme::line),
        colour("grid", &Theme::grid),
        colour("accent", &Theme::accent),
        colour("signal", &Theme::signal),
        colour("on_accent", &Theme::on_accent),
        number("heading", &Theme::heading, 8.0f, 40.0f),
        number("label", &Theme::label, 7.0f, 30.0f),
        number("value", &Theme::value, 7.0f, 40.0f),
        number("display", &Theme::display, 16.0f, 128.0f),
        number("tracking", &Theme::tracking, -0.5f, 4.0f),
        number("stroke", &Theme::stroke, 0.4f, 3.0f),
        number("radius", &Theme::radius, 0.0f, 40.0f),
        number("dot_scale", &Theme::dot_scale, 0.3f, 3.0f),
        number("gain", &Theme::gain, 0.1f, 5.0f),
        number("gap", &Theme::gap, 4.0f, 100.0f),
        number("inset", &Theme::inset, 0.0f, 120.0f),
        number("scale", &Theme::scale, 0.65f, 1.6f),
        text("font", &Theme::font),
        text("emphasis", &Theme::emphasis),
        text("symbols", &Theme::symbols),
        number("weight", &Theme::weight, 1.0f, 1000.0f),
        number("emphasisWeight", &Theme::emphasisWeight, 1.0f, 1000.0f),
    };
    return table;
}

// Returns a view into the input, empty for pure white space. Since \r counts as space, files with
// CRLF line ends parse the same.
std::string_view trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Swaps the byte order from #RRGGBB to red in the low byte and sets alpha: "#F62483" gives rgb
// 0xF62483 and out 0xFF8324F6. On failure out stays untouched.
bool parseColour(std::string_view value, uint32_t& out) {
    if (value.size() != 7 || value[0] != '#') return false;
    uint32_t rgb = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        const int digit = hexDigit(value[i]);
        if (digit < 0) return false;
        rgb = rgb << 4 | static_cast<uint32_t>(digit);
    }
    out = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16 | 0xFF000000u;
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips a run of digits from position i; false when there is none.
bool digits(std::string_view text, std::size_t& i) {
    const std::size_t start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    return i > start;
}

// Optional minus, digits, optional "." and digits, optional exponent with an optional sign.
bool isDecimal(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    if (!digits(text, i)) return false;
    // The dot is stepped over inside the condition and must have digits after it, so "1." fails
    // here, while ".5" has already failed above.
    if (i < text.size() && text[i] == '.' && !digits(text, ++i)) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digits(text, i)) return false;
    }
    return i == text.size();
}

bool parseNumber(std::string_view value, const Key& key, float& out) {
    // from_chars alone would also take "inf", "nan" and "1.", so the syntax is checked first.
    if (!isDecimal(value)) return false;
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (error != std::errc() || end != value.data() + value.size()) return false;
    // Narrowed before the range check because the limits are floats: 0.1f lies slightly above the
    // double 0.1, so a gain of "0.1" would fall below its own minimum if compared as a double.
    const auto number = static_cast<float>(parsed);
    if (!std::isfinite(number) || number < key.minimum || number > key.maximum) return false;
    out = number;
    return true;
}

std::string rangeMessage(const Key& key) {
    char text[96];
    std::snprintf(text, sizeof text, "expected a number in [%.6f, %.6f]", double(key.minimum), double(key.maximum));
    return text;
}

// The pointer goes into the static table and so stays valid after the call.
const Key* findKey(std::string_view name) {
    for (const Key& key : keys()) {
        if (key.name == name) return &key;
    }
    return nullptr;
}

}  // namespace

// For a line without "=" parseTheme passes the whole line as the key.
std::invalid_argument themeError(std::size_t line, std::string_view key, std::string_view message) {
    return std::invalid_argument("theme line " + std::to_string(line) + " (" + std::string(key) +
                                 "): " + std::string(message));
}

Theme parseTheme(std::string_view text) {
    // Without this a leading byte order mark would become part of the first key's name, or hide a
    // leading comment.
    if (text.size() > 2 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    Theme theme;
    // Holds views into the caller's characters, which stay in place while text itself moves
    // forward.
    std::set<std::string_view> seen;
    std::size_t number = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in an editor.
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A comment must start its line; after a value, "//" is part of that value.
        if (line.empty() || line.starts_with("//")) continue;

        // The first "=" splits the line, so a text value may contain more of them.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) throw themeError(number, line, "expected key = value");
        const std::string_view name = trim(line.substr(0, equals));
        if (name.empty()) throw themeError(number, name, "expected key = value");
        const std::string_view value = trim(line.substr(equals + 1));
        if (value.empty()) throw themeError(number, name, "empty value");
        if (!seen.insert(name).second) throw themeError(number, name, "duplicate key");
        const Key* key = findKey(name);
        if (key == nullptr) throw themeError(number, name, "unknown key");
        switch (key->kind) {
            case Kind::Text:
                theme.*key->text = std::string(value);
                break;
            case Kind::Colour:
                if (!parseColour(value, theme.*key->colour)) throw themeError(number, name, "expected #RRGGBB");
                break;
            case Kind::Number:
                if (!parseNumber(value, *key, theme.*key->number)) throw themeError(number, name, rangeMessage(*key));
                break;
        }
    }
    return theme;
}

Theme loadTheme(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open theme " + displayText(path));
    // Read through the stream, which turns a read error into its bad state.
    std::string content;
    // The last read usually comes up short and fails, yet gcount still tells how many bytes
    // arrived, so they are appended before the loop ends.
    char buffer[16384];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) content.append(buffer, std::size_t(in.gcount()));
    // A failed read is the normal end of the loop, so bad() is tested here and not fail(). An
    // empty file is an error, while one with nothing but comments gives the defaults.
    if (in.bad() || content.empty()) throw std::runtime_error("Cannot read theme " + displayText(path));
    return parseTheme(content);
}

}  // namespace korvel
