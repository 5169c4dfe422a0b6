// The program's standard output written straight to its descriptor, unbuffered, so that every
// failure to deliver the result is seen where it happens.
#pragma once

#include <string_view>
#include <system_error>

namespace korvel::platform {

// Puts a descriptor that refuses every transfer on each standard stream that was closed at
// start, so a file opened later cannot take its number and receive the output meant for it.
// Writes to such a stream then fail as they would on the closed one.
void holdClosedStandardStreams() noexcept;

// Writes all of `bytes` to standard output; the failure that stopped it (std::errc::broken_pipe
// when the reader has gone away).
std::error_code writeStandardOutput(std::string_view bytes) noexcept;

}  // namespace korvel::platform
