// A test fixture with its own X server: Xvfb at depth 24 on a free display number, named by
// DISPLAY for the test and stopped afterwards; HOME and the XDG folders as TempHome sets them.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_home.h"

namespace korvel::testing {

class XvfbDisplay : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        server_ = fork();
        ASSERT_GE(server_, 0);
        if (server_ == 0) {
            close(pipeEnds[0]);
            const std::string fd = std::to_string(pipeEnds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        // Xvfb writes its display number once it accepts connections.
        std::string number;
        pollfd ready{pipeEnds[0], POLLIN, 0};
        char byte;
        while (poll(&ready, 1, 20000) == 1 && read(pipeEnds[0], &byte, 1) == 1 && byte != '\n') number += byte;
        close(pipeEnds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display = ":" + number;
        ::setenv("DISPLAY", display.c_str(), 1);
    }

    void TearDown() override {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
        ::unsetenv("DISPLAY");
        TempHome::TearDown();
    }

    std::string display;

private:
    pid_t server_ = -1;
};

}  // namespace korvel::testing
