/*
 * Reads, hashes and writes one piece at a time; failures to create, write or match come back as a
 * BodyCopy value, while an exception from the reader passes through.
 */
#include "runtimes/unpack_body.h"

#include <algorithm>
#include <cstdint>

#include "core/sha256.h"
#include "platform/files.h"
#include "runtimes/install_files.h"

namespace hub {

BodyCopy unpackBody(StagingFolder& staging, const RuntimeFile& file, std::size_t piece, const BodyReader& read) {
    const korvel::platform::Handle output = createNewFile(staging.path / file.path);
    if (!output) return BodyCopy::NotCreated;
    // Listed before the first write, so a half-written file is rolled back too; a name that was
    // already taken is never listed.
    staging.created.files.push_back(file);
    korvel::Sha256 hash;
    for (std::uint64_t left = file.bytes; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece));
        const std::string_view bytes = read(n);
        hash.update(bytes.data(), n);
        if (!korvel::platform::writeAll(output, bytes)) return BodyCopy::NotWritten;
        left -= n;
    }
    if (hash.finishHex() != file.sha256) return BodyCopy::WrongDigest;
    korvel::platform::startWriteback(output);
    return BodyCopy::Done;
}

}  // namespace hub
