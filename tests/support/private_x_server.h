// A private X server for one test: Xvfb at depth 24 on a display number it picks itself, named in
// DISPLAY while the test runs and stopped afterwards.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/child_process.h"

namespace korvel::testing {

class PrivateXServer {
public:
    // Empty name when Xvfb could not start.
    PrivateXServer() {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                     "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // Xvfb writes its display number once it takes connections.
        const std::string number = readLine(ready[0]);
        ::close(ready[0]);
        if (pid_ > 0 && !number.empty()) {
            name_ = ":" + number;
            ::setenv("DISPLAY", name_.c_str(), 1);
        }
    }
    ~PrivateXServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        ::unsetenv("DISPLAY");
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace korvel::testing
