// Runs a shell script on a keyring of its own, started by tests/support/with_keyring.sh, for
// tests whose keyring must be locked, kept between runs or reached on a bus of its own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/launch.h"

namespace korvel::testing {

// The standard output of `script`, run by sh in `cwd` with `program` as $1 under
// with_keyring.sh and its `options`.
inline std::string inOwnKeyring(const std::filesystem::path& cwd, std::vector<std::string> options,
                                const std::string& script, const std::filesystem::path& program) {
    const std::filesystem::path wrapper = std::filesystem::path(KORVEL_TEST_DATA_DIR) / "../support/with_keyring.sh";
    options.insert(options.end(), {"sh", "-c", script, "sh", program.string()});
    return runCaptured({wrapper, cwd, options}, CaptureStream::Output, 4096, {}, 60000).output;
}

}  // namespace korvel::testing
