// The compact writer: one text for each value, so equal documents give equal bytes.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/json.h"
#include "core/json_scan.h"

namespace korvel {

namespace {

// Shortest round-trip digits of a finite, non-negative double, and the decimal exponent of the
// last digit (value = digits x 10^exponent).
struct Decimal {
    char digits[24];
    int count = 0;
    int exponent = 0;
};

Decimal shortestDecimal(double magnitude) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    Decimal decimal;
    const char* p = buffer;
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (*p != '.') decimal.digits[decimal.count++] = *p;
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), result.ptr, exponent);
    decimal.exponent = exponent - (decimal.count - 1);
    return decimal;
}

// Formats a finite double into `buffer` (64 characters); returns the length.
std::size_t formatNumber(char* buffer, double value) {
    char* out = buffer;
    if (std::signbit(value)) *out++ = '-';
    double magnitude = std::fabs(value);
    if (magnitude == 0) {
        *out++ = '0';
        return static_cast<std::size_t>(out - buffer);
    }
    Decimal d = shortestDecimal(magnitude);
    const int k = d.count;
    const int e = d.exponent;
    bool plain = k == 1 ? (e >= -3 && e <= 4) : (e >= -(k + 3) && e <= 5);
    // Integral text of 2^63 or more would read back as an out-of-range integer.
    if (plain && e >= 0 && magnitude >= 9223372036854775808.0) plain = false;
    auto copy = [&out](const char* from, int count) {
        std::memcpy(out, from, static_cast<std::size_t>(count));
        out += count;
    };
    if (plain) {
        if (e >= 0) {
            copy(d.digits, k);
            std::memset(out, '0', static_cast<std::size_t>(e));
            out += e;
        } else if (k + e > 0) {
            copy(d.digits, k + e);
            *out++ = '.';
            copy(d.digits + k + e, -e);
        } else {
            copy("0.", 2);
            std::memset(out, '0', static_cast<std::size_t>(-(k + e)));
            out += -(k + e);
            copy(d.digits, k);
        }
        return static_cast<std::size_t>(out - buffer);
    }
    *out++ = d.digits[0];
    if (k > 1) {
        *out++ = '.';
        copy(d.digits + 1, k - 1);
    }
    int exponent = e + k - 1;
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    int absolute = exponent < 0 ? -exponent : exponent;
    if (absolute < 10) *out++ = '0';
    out = std::to_chars(out, buffer + 64, absolute).ptr;
    return static_cast<std::size_t>(out - buffer);
}

// Writes into room made ahead in the caller's string, so each piece is a plain copy; the
// string is cut to what was written when done, or back to what it held when the value is
// refused.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out)
        : out_(out), before_(out.size()), used_(out.size()), data_(out.data()), size_(out.size()) {}

    // Runs `step`, then cuts the string to what was written, or back to what it held.
    template <typename Step>
    void run(Step step) {
        try {
            step();
        } catch (...) {
            out_.resize(before_);
            throw;
        }
        out_.resize(used_);
    }

    void value(const Json& value) {
        switch (value.kind()) {
            case Json::Kind::Null:
                piece("null", 4);
                return;
            case Json::Kind::Bool:
                if (value.asBool()) {
                    piece("true", 4);
                } else {
                    piece("false", 5);
                }
                return;
            case Json::Kind::Int: {
                char* at = room(20);
                used_ = static_cast<std::size_t>(std::to_chars(at, at + 20, value.asInt()).ptr - data_);
                return;
            }
            case Json::Kind::Number: {
                double number = value.asNumber();
                if (!std::isfinite(number)) jsonError("Cannot write non-finite JSON");
                char buffer[64];
                piece(buffer, formatNumber(buffer, number));
                return;
            }
            case Json::Kind::String:
                string(value.asString());
                return;
            case Json::Kind::Array: {
                byte('[');
                bool first = true;
                for (const Json& element : value.asArray()) {
                    if (!first) byte(',');
                    first = false;
                    this->value(element);
                }
                byte(']');
                return;
            }
            case Json::Kind::Object: {
                byte('{');
                bool first = true;
                for (const auto& [key, member] : value.asObject()) {
                    if (!first) byte(',');
                    first = false;
                    string(key);
                    byte(':');
                    this->value(member);
                }
                byte('}');
                return;
            }
        }
    }

    void string(std::string_view bytes) {
        static const char hex[] = "0123456789abcdef";
        // Room for the plain case; an escape makes room for the rest again.
        char* at = room(bytes.size() + 2);
        *at++ = '"';
        const char* next = bytes.data();
        const char* end = next + bytes.size();
        for (;;) {
            const std::size_t run = plainStringRun(next, static_cast<std::size_t>(end - next));
            std::memcpy(at, next, run);
            at += run;
            next += run;
            if (next == end) break;
            auto c = static_cast<unsigned char>(*next++);
            used_ = static_cast<std::size_t>(at - data_);
            at = room(6 + static_cast<std::size_t>(end - next) + 1);
            if (c >= 0x20) {
                at[0] = '\\';
                at[1] = static_cast<char>(c);
                at += 2;
            } else {
                const char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                std::memcpy(at, escape, 6);
                at += 6;
            }
        }
        *at++ = '"';
        used_ = static_cast<std::size_t>(at - data_);
    }

private:
    char* room(std::size_t count) {
        if (size_ - used_ < count) grow(count);
        return data_ + used_;
    }

    [[gnu::noinline]] void grow(std::size_t count) {
        out_.resize(std::max({used_ + count, 2 * size_, kFirstRoom}));
        data_ = out_.data();
        size_ = out_.size();
    }

    void piece(const char* bytes, std::size_t count) {
        std::memcpy(room(count), bytes, count);
        used_ += count;
    }

    void byte(char c) {
        *room(1) = c;
        ++used_;
    }

    static constexpr std::size_t kFirstRoom = 64;

    std::string& out_;
    const std::size_t before_;
    std::size_t used_;
    // The string's storage and size, kept here between growths.
    char* data_;
    std::size_t size_;
};

}  // namespace

void writeJsonString(std::string& out, std::string_view bytes) {
    JsonWriter writer(out);
    writer.run([&] { writer.string(bytes); });
}

void Json::write(std::string& out) const {
    JsonWriter writer(out);
    writer.run([&] { writer.value(*this); });
}

std::string Json::dump() const {
    std::string out;
    write(out);
    return out;
}

}  // namespace korvel
