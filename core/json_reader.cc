// The strict reader: recursive descent over validated UTF-8 with hard limits.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "core/json.h"
#include "core/json_key_index.h"
#include "core/json_scan.h"
#include "core/utf8.h"

namespace korvel {

namespace {

constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxValues = 500000;
// Below this many members a linear scan finds a repeated key faster than an index.
constexpr std::size_t kSmallObject = 16;
// A container alone on its scratch stack takes the stack itself from this size on: an exact
// copy would hold it twice at its largest, and a smaller one is cheaper copied than regrown.
constexpr std::size_t kHandOver = 1024;

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Byte order of keys; most keys of an object already differ in their first byte.
inline bool keyLess(const std::string& a, const std::string& b) {
    if (!a.empty() && !b.empty() && a[0] != b[0]) {
        return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    }
    return a < b;
}

inline bool sameKey(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// How many members and elements a text can hold at most: a member has a colon, an element
// follows an opening bracket or a comma.
struct StackBounds {
    std::size_t members = 0;
    std::size_t elements = 0;
};

StackBounds stackBounds(std::string_view text) {
    using Bytes = unsigned char __attribute__((vector_size(16)));
    StackBounds bounds;
    std::size_t i = 0;
    while (text.size() - i >= 16) {
        // Each lane counts its matches for up to 255 blocks before the lanes are added up.
        Bytes colons = {};
        Bytes starts = {};
        for (int block = 0; block < 255 && text.size() - i >= 16; ++block, i += 16) {
            Bytes bytes;
            std::memcpy(&bytes, text.data() + i, 16);
            colons -= reinterpret_cast<Bytes>(bytes == ':');
            starts -= reinterpret_cast<Bytes>((bytes == ',') | (bytes == '['));
        }
        for (int lane = 0; lane < 16; ++lane) {
            bounds.members += colons[lane];
            bounds.elements += starts[lane];
        }
    }
    for (; i < text.size(); ++i) {
        bounds.members += text[i] == ':';
        bounds.elements += text[i] == ',' || text[i] == '[';
    }
    return bounds;
}

// Whether a stack holding one container of `count` values at `capacity` should become it.
bool handsOver(std::size_t base, std::size_t count, std::size_t capacity) {
    return base == 0 && count >= kHandOver && capacity <= 2 * count;
}

}  // namespace

// Cursor over the text; its offset is what error messages report.
class JsonParser {
public:
    // Until a stack is handed over it does not regrow on valid text: a copy on growth would
    // hold its contents twice, and memory reserved but never reached costs address space only.
    explicit JsonParser(std::string_view text) : text_(text.data()), size_(text.size()) {
        const StackBounds bounds = stackBounds(text);
        members_.reserve(std::min(kMaxValues, bounds.members));
        elements_.reserve(std::min(kMaxValues, bounds.elements));
    }

    void document(Json& out) {
        value(Slot{&out, false, 0}, 0);
        skipWhitespace();
        if (pos_ != size_) jsonError("Trailing JSON input");
    }

    std::size_t offset() const { return pos_; }

private:
    // Where a value is read to: the document, or a place on a scratch stack, found again by
    // position because a stack that regrows moves. Every place is null until its value is read.
    struct Slot {
        Json* document;
        bool member;
        std::size_t position;
    };

    Json& place(Slot slot) {
        if (slot.document) return *slot.document;
        return slot.member ? members_[slot.position].second : elements_[slot.position];
    }

    void skipWhitespace() {
        while (pos_ < size_) {
            char c = text_[pos_];
            if (c != ' ' && c != '\n' && c != '\t' && c != '\r') break;
            ++pos_;
        }
    }

    bool remains(std::size_t count) const { return size_ - pos_ >= count; }

    void value(Slot slot, int depth) {
        if (depth > kMaxDepth || ++values_ > kMaxValues) jsonError("JSON complexity limit");
        skipWhitespace();
        char c = pos_ < size_ ? text_[pos_] : '\0';
        switch (c) {
            case '"': {
                Json& out = place(slot);
                new (&out.string_) std::string(string());
                out.kind_ = Json::Kind::String;
                return;
            }
            case '{':
                object(slot, depth);
                return;
            case '[':
                array(slot, depth);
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
                    setBool(place(slot), true);
                    return;
                }
                break;
            case 'f':
                if (remains(5) && std::memcmp(text_ + pos_, "false", 5) == 0) {
                    pos_ += 5;
                    setBool(place(slot), false);
                    return;
                }
                break;
            default:
                break;
        }
        number(place(slot));
    }

    static void setBool(Json& out, bool value) {
        out.kind_ = Json::Kind::Bool;
        out.bool_ = value;
    }

    // Members and elements are read in place on scratch stacks shared by all levels; when a
    // container closes they move once into an exactly sized vector, or the stack is handed over.
    void object(Slot slot, int depth) {
        ++pos_;
        skipWhitespace();
        JsonObject::Storage result;
        if (pos_ < size_ && text_[pos_] == '}') {
            ++pos_;
            setObject(slot, std::move(result));
            return;
        }
        const std::size_t base = members_.size();
        bool sorted = true;
        std::optional<JsonKeyIndex> index;
        for (;;) {
            skipWhitespace();
            members_.emplace_back(string(), Json());
            const std::size_t added = members_.size() - 1;
            skipWhitespace();
            if (pos_ >= size_ || text_[pos_] != ':') jsonError("Expected ':'");
            ++pos_;
            // While the members stay sorted, a key after the last one cannot repeat.
            bool inOrder = sorted && (added == base || keyLess(members_[added - 1].first, members_[added].first));
            value(Slot{nullptr, true, added}, depth + 1);
            if (!inOrder) {
                sorted = false;
                if (isDuplicate(base, added, index)) jsonError("Duplicate JSON key");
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
        const std::size_t count = members_.size() - base;
        auto first = members_.begin() + static_cast<std::ptrdiff_t>(base);
        if (!sorted && count > kSmallObject) {
            // In place: sorting positions of a large object would reach its members at random.
            std::sort(first, members_.end(), [](const JsonObject::value_type& a, const JsonObject::value_type& b) {
                return keyLess(a.first, b.first);
            });
            sorted = true;
        }
        if (handsOver(base, count, members_.capacity())) {
            result = std::move(members_);
            members_.clear();
            setObject(slot, std::move(result));
            return;
        }
        result.reserve(count);
        if (sorted) {
            std::move(first, members_.end(), std::back_inserter(result));
        } else {
            // Sorting positions, not members, moves each member only once.
            std::size_t order[kSmallObject];
            for (std::size_t i = 0; i < count; ++i) order[i] = base + i;
            std::sort(order, order + count,
                      [this](std::size_t a, std::size_t b) { return keyLess(members_[a].first, members_[b].first); });
            for (std::size_t i = 0; i < count; ++i) result.push_back(std::move(members_[order[i]]));
        }
        members_.erase(first, members_.end());
        setObject(slot, std::move(result));
    }

    void setObject(Slot slot, JsonObject::Storage&& members) {
        Json& out = place(slot);
        new (&out.object_) JsonObject();
        out.object_.members_ = std::move(members);
        out.kind_ = Json::Kind::Object;
    }

    // Whether the member just added at `added` repeats an earlier key of its object. Small
    // objects are scanned; larger ones index their keys once and keep the index up to date.
    bool isDuplicate(std::size_t base, std::size_t added, std::optional<JsonKeyIndex>& index) {
        if (added - base < kSmallObject) {
            for (std::size_t i = base; i < added; ++i) {
                if (sameKey(members_[i].first, members_[added].first)) return true;
            }
            return false;
        }
        if (!index) {
            index.emplace();
            for (std::size_t i = base; i < added; ++i) index->insert(members_, i);
        }
        return !index->insert(members_, added);
    }

    void array(Slot slot, int depth) {
        ++pos_;
        skipWhitespace();
        Json::Array result;
        if (pos_ < size_ && text_[pos_] == ']') {
            ++pos_;
            setArray(slot, std::move(result));
            return;
        }
        const std::size_t base = elements_.size();
        for (;;) {
            elements_.emplace_back();
            value(Slot{nullptr, false, elements_.size() - 1}, depth + 1);
            skipWhitespace();
            if (pos_ < size_ && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ >= size_ || text_[pos_] != ']') jsonError("Expected ']'");
            ++pos_;
            break;
        }
        const std::size_t count = elements_.size() - base;
        if (handsOver(base, count, elements_.capacity())) {
            result = std::move(elements_);
            elements_.clear();
        } else {
            auto first = elements_.begin() + static_cast<std::ptrdiff_t>(base);
            result.reserve(count);
            std::move(first, elements_.end(), std::back_inserter(result));
            elements_.erase(first, elements_.end());
        }
        setArray(slot, std::move(result));
    }

    void setArray(Slot slot, Json::Array&& elements) {
        Json& out = place(slot);
        new (&out.array_) Json::Array(std::move(elements));
        out.kind_ = Json::Kind::Array;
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

    // A string without escapes is taken from the text at once; one with escapes is decoded
    // into a reused buffer first, so either way the result is allocated once at its size.
    std::string string() {
        if (pos_ >= size_ || text_[pos_] != '"') jsonError("Expected JSON string");
        const std::size_t start = ++pos_;
        pos_ += plainStringRun(text_ + pos_, size_ - pos_);
        if (pos_ < size_ && text_[pos_] == '"') {
            ++pos_;
            return std::string(text_ + start, pos_ - 1 - start);
        }
        decoded_.assign(text_ + start, pos_ - start);
        for (;;) {
            if (pos_ >= size_) jsonError("Invalid character or incomplete string");
            auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                ++pos_;
                return decoded_;
            }
            if (c < 0x20) jsonError("Invalid character or incomplete string");
            ++pos_;
            escape(decoded_);
            const std::size_t run = plainStringRun(text_ + pos_, size_ - pos_);
            decoded_.append(text_ + pos_, run);
            pos_ += run;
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
                platform::appendUtf8(out, unit);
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
    std::string decoded_;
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
