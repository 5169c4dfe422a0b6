/*
 * Replaces the running server between agent lines once the installation's current version differs
 * from it. The new server is started and takes over the session before the caller's pointer
 * changes, so a failure on the way leaves the old one serving.
 */
#include "launchers/version_handover.h"

#include <exception>
#include <utility>

#include "core/install_layout.h"

namespace hub {

namespace {

// An unreadable current.txt counts as the empty version, which no server has.
std::string currentOrEmpty(const std::filesystem::path& root) {
    try {
        return readCurrentVersion(root);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

VersionHandover::VersionHandover(std::filesystem::path root, std::vector<std::string> serverArguments,
                                 std::ostream& errors, Clock clock)
    : root_(std::move(root)), serverArguments_(std::move(serverArguments)), errors_(errors), clock_(std::move(clock)) {}

void VersionHandover::check(std::unique_ptr<HostedServer>& server) {
    const std::string current = currentOrEmpty(root_);
    if (current == server->version()) {
        deferred_.clear();
        return;
    }
    if (current == deferred_ && clock_() < retryTime_) return;
    std::unique_ptr<HostedServer> next;
    try {
        next = startHostedServer(currentVersionDir(root_), serverArguments_);
        next->takeOver(*server);
        // Reads current.txt a second time, as it may have changed while the new server started and
        // took over.
        requireCompatibleAdapter(readCurrentVersion(root_) == next->version());
        // After the swap next holds the old server, which the reset below releases.
        std::swap(server, next);
        deferred_.clear();
        next.reset();
    } catch (const std::exception& failure) {
        next.reset();
        const auto now = clock_();
        if (current == deferred_ && now < retryTime_) return;
        deferred_ = current;
        // The delay runs from the failure: one at 100 s holds this version back until 130 s, while
        // another version is tried on the next line.
        retryTime_ = now + kRetryDelay;
        errors_ << "Korvel MCP update deferred: " << failure.what() << '\n' << std::flush;
    }
}

}  // namespace hub
