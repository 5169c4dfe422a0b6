// The compact writer: one text for each value, so equal documents give equal bytes.
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/json.h"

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

void writeNumber(std::string& out, double value) {
    if (!std::isfinite(value)) jsonError("Cannot write non-finite JSON");
    if (std::signbit(value)) out.push_back('-');
    double magnitude = std::fabs(value);
    if (magnitude == 0) {
        out.push_back('0');
        return;
    }
    Decimal d = shortestDecimal(magnitude);
    const int k = d.count;
    const int e = d.exponent;
    bool plain = k == 1 ? (e >= -3 && e <= 4) : (e >= -(k + 3) && e <= 5);
    // Integral text of 2^63 or more would read back as an out-of-range integer.
    if (plain && e >= 0 && magnitude >= 9223372036854775808.0) plain = false;
    if (plain) {
        if (e >= 0) {
            out.append(d.digits, k);
            out.append(static_cast<std::size_t>(e), '0');
        } else if (k + e > 0) {
            out.append(d.digits, k + e);
            out.push_back('.');
            out.append(d.digits + k + e, -e);
        } else {
            out.append("0.");
            out.append(static_cast<std::size_t>(-(k + e)), '0');
            out.append(d.digits, k);
        }
        return;
    }
    out.push_back(d.digits[0]);
    if (k > 1) {
        out.push_back('.');
        out.append(d.digits + 1, k - 1);
    }
    int exponent = e + k - 1;
    out.push_back('e');
    out.push_back(exponent < 0 ? '-' : '+');
    int absolute = exponent < 0 ? -exponent : exponent;
    if (absolute < 10) out.push_back('0');
    char buffer[8];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, absolute);
    out.append(buffer, result.ptr);
}

void writeInteger(std::string& out, std::int64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

void writeJsonString(std::string& out, std::string_view bytes) {
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c != '"' && c != '\\' && c >= 0x20) continue;
        out.append(bytes.data() + run, i - run);
        run = i + 1;
        if (c >= 0x20) {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else {
            const char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.append(escape, 6);
        }
    }
    out.append(bytes.data() + run, bytes.size() - run);
    out.push_back('"');
}

void Json::write(std::string& out) const {
    switch (kind_) {
        case Kind::Null:
            out.append("null");
            return;
        case Kind::Bool:
            out.append(bool_ ? "true" : "false");
            return;
        case Kind::Int:
            writeInteger(out, int_);
            return;
        case Kind::Number:
            writeNumber(out, number_);
            return;
        case Kind::String:
            writeJsonString(out, string_);
            return;
        case Kind::Array: {
            out.push_back('[');
            bool first = true;
            for (const Json& element : array_) {
                if (!first) out.push_back(',');
                first = false;
                element.write(out);
            }
            out.push_back(']');
            return;
        }
        case Kind::Object: {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, member] : object_) {
                if (!first) out.push_back(',');
                first = false;
                writeJsonString(out, key);
                out.push_back(':');
                member.write(out);
            }
            out.push_back('}');
            return;
        }
    }
}

std::string Json::dump() const {
    std::string out;
    write(out);
    return out;
}

}  // namespace korvel
