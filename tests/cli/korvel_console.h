// korvel run as a child on a pseudo-terminal: its standard input and standard error are the
// terminal, its output goes to a file. The test types through the master side, reads what korvel
// shows there, and reads the terminal's settings back on the slave side, which it keeps open.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvel::testing {

class KorvelConsole {
public:
    KorvelConsole(const std::filesystem::path& korvel, std::vector<std::string> arguments,
                  const std::filesystem::path& output) {
        if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
        ::tcgetattr(slave_, &before_);
        arguments.insert(arguments.begin(), korvel.string());
        std::vector<char*> pointers;
        for (std::string& argument : arguments) pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        child_ = ::fork();
        if (child_ == 0) {
            const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(slave_, STDIN_FILENO);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(slave_, STDERR_FILENO);
            ::close(master_);
            ::close(slave_);
            ::execv(pointers[0], pointers.data());
            ::_exit(127);
        }
    }
    KorvelConsole(const KorvelConsole&) = delete;
    KorvelConsole& operator=(const KorvelConsole&) = delete;
    ~KorvelConsole() {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        closeMaster();
        ::close(slave_);
    }

    // Reads what korvel shows until the text has appeared (or 20 seconds have passed).
    std::string waitFor(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (shown_.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) readSome(100);
        return shown_;
    }

    // Everything shown so far, after a short wait for more.
    std::string shown() {
        while (readSome(100)) {
        }
        return shown_;
    }

    void type(const std::string& text) const {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t wrote = ::write(master_, text.data() + done, text.size() - done);
            if (wrote <= 0) throw std::runtime_error("Cannot type on the pseudo-terminal");
            done += static_cast<std::size_t>(wrote);
        }
    }

    // Hangs the terminal up: korvel's next read finds the end of input.
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    void signal(int number) const { ::kill(child_, number); }

    // korvel's exit code, or 128 + the signal that ended it.
    int finish() {
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Whether the terminal's settings are now those it had before korvel ran.
    bool settingsRestored() const {
        termios now{};
        return ::tcgetattr(slave_, &now) == 0 && now.c_lflag == before_.c_lflag && now.c_iflag == before_.c_iflag &&
               now.c_cc[VMIN] == before_.c_cc[VMIN] && now.c_cc[VTIME] == before_.c_cc[VTIME];
    }

    // Whether korvel has switched echo, canonical input and the signal keys off.
    bool typingHidden() const {
        termios now{};
        return ::tcgetattr(slave_, &now) == 0 && (now.c_lflag & (ECHO | ICANON | ISIG)) == 0;
    }

private:
    bool readSome(int waitMs) {
        if (master_ < 0) return false;
        pollfd ready{master_, POLLIN, 0};
        if (::poll(&ready, 1, waitMs) != 1 || !(ready.revents & POLLIN)) return false;
        char buffer[4096];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) return false;
        shown_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    int master_ = -1;
    int slave_ = -1;
    pid_t child_ = -1;
    termios before_{};
    std::string shown_;
};

}  // namespace korvel::testing
