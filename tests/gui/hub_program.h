// The built KorvelHub as a user starts it: a child process on the test's private X server and
// lavapipe, with the test fonts, its own storage folder and its standard error in a file.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/gui/view_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_zenity.h"
#include "tests/support/lavapipe.h"

namespace hub::testing {

// One started hub.
class HubProcess {
public:
    // ignoreHangUp starts it as nohup does.
    HubProcess(const std::vector<std::string>& arguments, const std::filesystem::path& errors, bool ignoreHangUp) {
        std::vector<std::string> argv{(std::filesystem::path(KORVEL_PROGRAMS_DIR) / "KorvelHub").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const std::vector<char*> pointers = korvel::testing::argvOf(argv);
        pid_ = ::fork();
        if (pid_ == 0) {
            // The test's own dispositions must not leak in: a shell's background job ignores SIGINT.
            for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::signal(signal, SIG_DFL);
            if (ignoreHangUp) ::signal(SIGHUP, SIG_IGN);
            const int error = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ::dup2(error, 2);
            ::execv(pointers[0], pointers.data());
            ::_exit(127);
        }
    }
    ~HubProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    HubProcess(const HubProcess&) = delete;
    HubProcess& operator=(const HubProcess&) = delete;

    void signal(int number) const { ::kill(pid_, number); }

    // The exit code, or 128 + the signal that ended it.
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Whether it is still running after the time.
    bool runsAfter(std::chrono::milliseconds time) const {
        std::this_thread::sleep_for(time);
        int status = 0;
        return ::waitpid(pid_, &status, WNOHANG) == 0;
    }

private:
    pid_t pid_ = -1;
};

// What a program run in the test's display prints.
inline std::string displayOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
        ::pclose(pipe);
    }
    return output;
}

class HubProgramTest : public korvel::testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
        // A box that waits for its OK would hold the hub: every box goes to the fake.
        zenity = std::make_unique<korvel::testing::FakeZenity>(root / "zenity");
        ::setenv("DISPLAY", x.name().c_str(), 1);
        useOnlyFonts(root);
        storage = root / "hub";
        ::setenv("KORVEL_HUB_HOME", storage.c_str(), 1);
        ::setenv("KORVEL_CLOUD_URL", "http://127.0.0.1:9", 1);
        ::setenv("VK_ICD_FILENAMES", korvel::testing::lavapipeDriverFile().c_str(), 1);
        ::unsetenv("KORVEL_HUB_TEXT_DUMP");
    }
    void TearDown() override {
        zenity.reset();
        for (const char* name : {"FONTCONFIG_FILE", "KORVEL_HUB_HOME", "KORVEL_CLOUD_URL", "VK_ICD_FILENAMES",
                                 "KORVEL_HUB_TEXT_DUMP"}) {
            ::unsetenv(name);
        }
        TempHome::TearDown();
    }

    struct Run {
        int exitCode;
        std::string errors;
    };

    Run run(const std::vector<std::string>& arguments) {
        HubProcess hub(arguments, root / "hub.err", false);
        const int code = hub.wait();
        return {code, readText(root / "hub.err")};
    }

    korvel::testing::PrivateXServer x;
    std::unique_ptr<korvel::testing::FakeZenity> zenity;
    std::filesystem::path storage;
};

}  // namespace hub::testing
