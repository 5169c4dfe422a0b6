// One whole `openssl dgst -sha256 FILE` process, the yardstick the hashing benchmarks compare
// against.
#pragma once

#include <filesystem>

#include "bench/timed_child.h"

namespace korvel::bench {

inline ChildRun runOpensslDgst(const std::filesystem::path& path) {
    return runTimedChild({"openssl", "dgst", "-sha256", path.string()});
}

}  // namespace korvel::bench
