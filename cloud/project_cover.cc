#include "cloud/project_cover.h"

#include <stdexcept>

#include "core/sha256.h"
#include "platform/png.h"

namespace korvel::cloud {
void checkCoverBlob(std::string_view bytes, const Json& cover) {
    if (static_cast<std::int64_t>(bytes.size()) != cover.at("bytes").asInt() ||
        !platform::startsWithPngSignature(bytes) || sha256Hex(bytes) != cover.at("sha256").asString()) {
        throw std::runtime_error("Invalid Korvel Cloud project cover");
    }
}

}  // namespace korvel::cloud
