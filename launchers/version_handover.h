// The update check before every agent line: moves the session to the server of the version
// current.txt names, or defers that version for 30 seconds when the move fails.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "launchers/hosted_server.h"

namespace hub {

class VersionHandover {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds kRetryDelay{30};

    // Deferral messages go to errors; the clock tells when a deferred version is tried again.
    VersionHandover(std::filesystem::path root, std::vector<std::string> serverArguments, std::ostream& errors,
                    Clock clock = std::chrono::steady_clock::now);

    // Replaces the server with one of the current version when that differs; never throws a
    // standard exception: a failed move keeps the old server.
    void check(std::unique_ptr<HostedServer>& server);

private:
    std::filesystem::path root_;
    std::vector<std::string> serverArguments_;
    std::ostream& errors_;
    Clock clock_;
    std::string deferred_;
    std::chrono::steady_clock::time_point retryTime_{};
};

}  // namespace hub
