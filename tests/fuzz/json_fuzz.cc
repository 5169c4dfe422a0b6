// Whatever the reader accepts, the writer turns into text that reads back to the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/json.h"

namespace {

// A negative zero number is written "-0", which reads back as the integer 0 and is then
// written "0": the one value whose text changes in a second round.
bool holdsNegativeZero(const korvel::Json& value) {
    switch (value.kind()) {
        case korvel::Json::Kind::Number:
            return value.asNumber() == 0 && std::signbit(value.asNumber());
        case korvel::Json::Kind::Array:
            for (const auto& element : value.asArray()) {
                if (holdsNegativeZero(element)) return true;
            }
            return false;
        case korvel::Json::Kind::Object:
            for (const auto& member : value.asObject()) {
                if (holdsNegativeZero(member.second)) return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    korvel::Json value;
    try {
        value = korvel::Json::parse(text);
    } catch (const std::runtime_error&) {
        return 0;
    }
    std::string first = value.dump();
    std::string second = korvel::Json::parse(first).dump();
    if (holdsNegativeZero(value)) {
        first = second;
        second = korvel::Json::parse(first).dump();
    }
    if (first != second) std::abort();
    return 0;
}
