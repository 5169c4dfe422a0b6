// Runs a piece of a test in a forked child that has only a few file descriptors left, as a
// process meets its open-file limit.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace korvel::testing {

// The child's limit is lowered to 256 descriptors and all but `spare` of them are taken; what
// the body returns (or the message it throws) comes back through a pipe.
inline std::string withSpareDescriptors(int spare, const std::function<std::string()>& body) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return "cannot make a pipe";
    const pid_t child = fork();
    if (child == 0) {
        std::string result;
        const rlimit limit{256, 256};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            result = "cannot lower the descriptor limit";
        } else {
            std::vector<int> taken;
            for (int copy; (copy = fcntl(ends[1], F_DUPFD_CLOEXEC, 0)) >= 0;) taken.push_back(copy);
            for (int n = 0; n < spare && !taken.empty(); ++n) {
                close(taken.back());
                taken.pop_back();
            }
            try {
                result = body();
            } catch (const std::exception& error) {
                result = error.what();
            }
        }
        for (std::size_t done = 0; done < result.size();) {
            const ssize_t wrote = write(ends[1], result.data() + done, result.size() - done);
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
        }
        _exit(0);
    }
    close(ends[1]);
    const std::string result = child < 0 ? "cannot fork" : readAll(ends[0]);
    close(ends[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return result;
}

}  // namespace korvel::testing
