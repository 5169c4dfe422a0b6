// A pseudo-terminal put on standard input and standard error of the test process, so that code
// that asks the user on the console finds a terminal; the test types and reads through its master.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "tests/support/child_process.h"

namespace korvel::testing {

class PtyConsole {
public:
    PtyConsole() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
        // Without echo the master shows only what the code wrote, whenever the typing was.
        termios mode{};
        tcgetattr(slave_, &mode);
        mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(slave_, TCSANOW, &mode);
        input_.emplace(STDIN_FILENO, slave_);
        error_.emplace(STDERR_FILENO, slave_);
        std::clearerr(stdin);
        std::cin.clear();
    }
    ~PtyConsole() {
        error_.reset();
        input_.reset();
        std::clearerr(stdin);
        std::cin.clear();
        close(slave_);
        close(master_);
    }

    // What the user types, before the code reads it.
    void type(const std::string& text) const {
        if (write(master_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            throw std::runtime_error("Cannot type on the pseudo-terminal");
        }
    }

    // Everything the code wrote to the terminal so far.
    std::string shown() const {
        std::string text;
        char buffer[4096];
        pollfd ready{master_, POLLIN, 0};
        while (poll(&ready, 1, 50) == 1 && (ready.revents & POLLIN)) {
            const ssize_t got = read(master_, buffer, sizeof buffer);
            if (got <= 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::optional<DescriptorSwap> input_;
    std::optional<DescriptorSwap> error_;
};

}  // namespace korvel::testing
