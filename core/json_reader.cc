// The strict reader: recursive descent over validated UTF-8 with hard limits.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "core/json.h"

namespace korvel {

namespace {

constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxValues = 500000;
// Below this many members a linear scan finds a repeated key faster than a hash set.
constexpr std::size_t kSmallObject = 16;

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// True when some byte of the word is a double quote, a backslash or below 0x20.
inline bool hasStringSpecial(std::uint64_t word) {
    auto zeroByte = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    std::uint64_t below20 = (word - kOnes * 0x20) & ~word & kHighs;
    return (zeroByte(word ^ (kOnes * '"')) | zeroByte(word ^ (kOnes * '\\')) | below20) != 0;
}

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

// Positions of members on the scratch stack, hashed by key; positions stay valid when the
// stack grows, views of its keys would not.
struct KeyHash {
    const JsonObject::Storage* members;
    std::size_t operator()(std::size_t i) const { return std::hash<std::string>()((*members)[i].first); }
};
struct KeyEqual {
    const JsonObject::Storage* members;
    bool operator()(std::size_t a, std::size_t b) const { return (*members)[a].first == (*members)[b].first; }
};
using KeyIndex = std::unordered_set<std::size_t, KeyHash, KeyEqual>;

// Cursor over the text; its offset is what error messages report.
class JsonParser {
public:
    explicit JsonParser(std::string_view text) : text_(text.data()), size_(text.size()) {}

    void document(Json& out) {
        value(out, 0);
        skipWhitespace();
        if (pos_ != size_) jsonError("Trailing JSON input");
    }

    std::size_t offset() const { return pos_; }

private:
    void skipWhitespace() {
        while (pos_ < size_) {
            char c = text_[pos_];
            if (c != ' ' && c != '\n' && c != '\t' && c != '\r') break;
            ++pos_;
        }
    }

    bool remains(std::size_t count) const { return size_ - pos_ >= count; }

    void value(Json& out, int depth) {
        if (depth > kMaxDepth || ++values_ > kMaxValues) jsonError("JSON complexity limit");
        skipWhitespace();
        char c = pos_ < size_ ? text_[pos_] : '\0';
        switch (c) {
            case '"':
                out.kind_ = Json::Kind::String;
                new (&out.string_) std::string();
                string(out.string_);
                return;
            case '{':
                object(out, depth);
                return;
            case '[':
                array(out, depth);
                return;
            case 'n':
                if (remains(4) && std::memcmp(text_ + pos_, "null", 4) == 0) {
                    pos_ += 4;
                    return;
                }
                break;
            case 't':
                if (remains(4) && std::memcmp(text_ + pos_, "true", 4) == 0) {
                    pos_ += 4;
                    out.kind_ = Json::Kind::Bool;
                    out.bool_ = true;
                    return;
                }
                break;
            case 'f':
                if (remains(5) && std::memcmp(text_ + pos_, "false", 5) == 0) {
                    pos_ += 5;
                    out.kind_ = Json::Kind::Bool;
                    out.bool_ = false;
                    return;
                }
                break;
            default:
                break;
        }
        number(out);
    }

    // `out` is null on entry to every parsing step, so results are built in place. Members and
    // elements gather on scratch stacks shared by all levels and move once into an exactly
    // sized vector when their container closes.
    void object(Json& out, int depth) {
        ++pos_;
        out.kind_ = Json::Kind::Object;
        new (&out.object_) JsonObject();
        skipWhitespace();
        if (pos_ < size_ && text_[pos_] == '}') {
            ++pos_;
            return;
        }
        const std::size_t base = members_.size();
        bool sorted = true;
        std::optional<KeyIndex> seen;
        for (;;) {
            skipWhitespace();
            std::string key;
            string(key);
            skipWhitespace();
            if (pos_ >= size_ || text_[pos_] != ':') jsonError("Expected ':'");
            ++pos_;
            // While the members stay sorted, a key after the last one cannot repeat.
            bool inOrder = sorted && (members_.size() == base || members_.back().first < key);
            // Nested containers grow the stacks, so a value is read aside and moved on afterwards.
            Json member;
            value(member, depth + 1);
            members_.emplace_back(std::move(key), std::move(member));
            const std::size_t added = members_.size() - 1;
            if (!inOrder) {
                sorted = false;
                if (isDuplicate(base, added, seen)) jsonError("Duplicate JSON key");
            }
            skipWhitespace();
            if (pos_ >= size_) jsonError("Expected '}'");
            char c = text_[pos_];
            if (c == ',') {
                ++pos_;
                continue;
            }
            if (c != '}') jsonError("Expected '}'");
            ++pos_;
            break;
        }
        auto first = members_.begin() + static_cast<std::ptrdiff_t>(base);
        auto& members = out.object_.members_;
        members.reserve(members_.size() - base);
        if (sorted) {
            std::move(first, members_.end(), std::back_inserter(members));
        } else {
            // Sorting positions, not members, moves each member only once.
            const std::size_t count = members_.size() - base;
            std::size_t small[kSmallObject];
            std::vector<std::size_t> large(count > kSmallObject ? count : 0);
            std::size_t* order = count > kSmallObject ? large.data() : small;
            for (std::size_t i = 0; i < count; ++i) order[i] = base + i;
            std::sort(order, order + count,
                      [this](std::size_t a, std::size_t b) { return members_[a].first < members_[b].first; });
            for (std::size_t i = 0; i < count; ++i) members.push_back(std::move(members_[order[i]]));
        }
        members_.resize(base);
    }

    // Whether the member just added at `added` repeats an earlier key of its object. Small
    // objects are scanned; larger ones index their keys once and keep the index up to date.
    bool isDuplicate(std::size_t base, std::size_t added, std::optional<KeyIndex>& seen) {
        if (added - base < kSmallObject) {
            for (std::size_t i = base; i < added; ++i) {
                if (members_[i].first == members_[added].first) return true;
            }
            return false;
        }
        if (!seen) {
            seen.emplace(0, KeyHash{&members_}, KeyEqual{&members_});
            for (std::size_t i = base; i < added; ++i) seen->insert(i);
        }
        return !seen->insert(added).second;
    }

    void array(Json& out, int depth) {
        ++pos_;
        out.kind_ = Json::Kind::Array;
        new (&out.array_) Json::Array();
        skipWhitespace();
        if (pos_ < size_ && text_[pos_] == ']') {
            ++pos_;
            return;
        }
        const std::size_t base = elements_.size();
        for (;;) {
            Json element;
            value(element, depth + 1);
            elements_.push_back(std::move(element));
            skipWhitespace();
            if (pos_ < size_ && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ >= size_ || text_[pos_] != ']') jsonError("Expected ']'");
            ++pos_;
            break;
        }
        auto first = elements_.begin() + static_cast<std::ptrdiff_t>(base);
        auto& elements = out.array_;
        elements.reserve(elements_.size() - base);
        std::move(first, elements_.end(), std::back_inserter(elements));
        elements_.resize(base);
    }

    void digits() {
        if (pos_ >= size_ || !isDigit(text_[pos_])) jsonError("Expected decimal digits");
        while (pos_ < size_ && isDigit(text_[pos_])) ++pos_;
    }

    void number(Json& out) {
        std::size_t start = pos_;
        if (pos_ < size_ && text_[pos_] == '-') ++pos_;
        if (pos_ < size_ && text_[pos_] == '0') {
            ++pos_;
        } else {
            digits();
        }
        bool integral = true;
        if (pos_ < size_ && text_[pos_] == '.') {
            ++pos_;
            digits();
            integral = false;
        }
        if (pos_ < size_ && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < size_ && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
            digits();
            integral = false;
        }
        const char* first = text_ + start;
        const char* last = text_ + pos_;
        if (integral) {
            std::int64_t result = 0;
            auto [end, error] = std::from_chars(first, last, result);
            if (error != std::errc() || end != last) jsonError("Integer outside signed 64-bit range");
            out.kind_ = Json::Kind::Int;
            out.int_ = result;
            return;
        }
        double result = 0;
        auto [end, error] = std::from_chars(first, last, result, std::chars_format::general);
        if (error != std::errc() || end != last || !std::isfinite(result)) jsonError("Invalid JSON number");
        out.kind_ = Json::Kind::Number;
        out.number_ = result;
    }

    std::uint32_t hex4() {
        if (!remains(4)) jsonError("Truncated Unicode escape");
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            int digit = hexDigit(text_[pos_ + i]);
            if (digit < 0) jsonError("Invalid Unicode escape");
            unit = unit * 16 + static_cast<std::uint32_t>(digit);
        }
        pos_ += 4;
        return unit;
    }

    void string(std::string& out) {
        if (pos_ >= size_ || text_[pos_] != '"') jsonError("Expected JSON string");
        ++pos_;
        for (;;) {
            std::size_t run = pos_;
            while (size_ - pos_ >= 8) {
                std::uint64_t word;
                std::memcpy(&word, text_ + pos_, 8);
                if (hasStringSpecial(word)) break;
                pos_ += 8;
            }
            while (pos_ < size_) {
                auto c = static_cast<unsigned char>(text_[pos_]);
                if (c == '"' || c == '\\' || c < 0x20) break;
                ++pos_;
            }
            out.append(text_ + run, pos_ - run);
            if (pos_ >= size_) jsonError("Invalid character or incomplete string");
            auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                ++pos_;
                return;
            }
            if (c < 0x20) jsonError("Invalid character or incomplete string");
            ++pos_;
            escape(out);
        }
    }

    void escape(std::string& out) {
        if (pos_ >= size_ || text_[pos_] == '\0') jsonError("Incomplete JSON escape");
        char c = text_[pos_];
        switch (c) {
            case '"':
            case '/':
            case '\\':
                out.push_back(c);
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                ++pos_;
                std::uint32_t unit = hex4();
                if (unit >= 0xDC00 && unit <= 0xDFFF) jsonError("Orphan low surrogate");
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    if (!remains(2) || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
                        jsonError("Missing low surrogate");
                    }
                    pos_ += 2;
                    std::uint32_t low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF) jsonError("Invalid low surrogate");
                    unit = 0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00);
                }
                appendUtf8(out, unit);
                return;
            }
            default:
                jsonError("Invalid JSON escape");
        }
        ++pos_;
    }

    const char* text_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::size_t values_ = 0;
    JsonObject::Storage members_;
    Json::Array elements_;
};

Json parseJson(std::string_view text, std::size_t limit, const char* sizeMessage) {
    if (text.size() > limit || !isValidUtf8(text)) jsonError(sizeMessage);
    JsonParser parser(text);
    Json result;
    try {
        parser.document(result);
    } catch (const std::runtime_error& error) {
        jsonError(std::string(error.what()) + " at byte " + std::to_string(parser.offset()));
    }
    return result;
}

Json Json::parse(std::string_view text) { return parseJson(text, 16777216, "Expected UTF-8 JSON up to 16 MiB"); }

Json Json::parseFrame(std::string_view text) {
    return parseJson(text, 134217728, "Expected UTF-8 JSON frame up to 128 MiB");
}

}  // namespace korvel
