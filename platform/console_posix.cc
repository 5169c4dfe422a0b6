#include "platform/console.h"

#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/errno_posix.h"

namespace korvel::platform {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr tcflag_t kTypingFlags = ECHO | ICANON | ISIG | IEXTEN;

// What the signal handler needs: written before the handlers are installed, read by them.
termios savedMode{};
volatile sig_atomic_t modeSaved = 0;
struct sigaction previousActions[std::size(kEndingSignals)];
bool handlerInstalled[std::size(kEndingSignals)] = {};

int descriptor(StandardStream stream) { return stream == StandardStream::Input ? STDIN_FILENO : STDERR_FILENO; }

// Only async-signal-safe calls: the terminal back as it was, then the signal's own default end.
void restoreAndRaise(int signal) {
    if (modeSaved != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

// A signal the program ignores (as under nohup) stays ignored.
void installHandlers() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        struct sigaction current {};
        ::sigaction(kEndingSignals[i], nullptr, &current);
        handlerInstalled[i] = current.sa_handler != SIG_IGN;
        if (!handlerInstalled[i]) continue;
        struct sigaction handler {};
        handler.sa_handler = restoreAndRaise;
        ::sigemptyset(&handler.sa_mask);
        for (int other : kEndingSignals) ::sigaddset(&handler.sa_mask, other);
        ::sigaction(kEndingSignals[i], &handler, &previousActions[i]);
    }
}

void removeHandlers() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (handlerInstalled[i]) ::sigaction(kEndingSignals[i], &previousActions[i], nullptr);
        handlerInstalled[i] = false;
    }
}

void putModeBack() {
    retryOnInterrupt([] { return ::tcsetattr(STDIN_FILENO, TCSANOW, &savedMode); });
}

}  // namespace

bool isConsole(StandardStream stream) { return isatty(descriptor(stream)) == 1; }

bool isCharacterDevice(StandardStream stream) {
    struct stat status {};
    return ::fstat(descriptor(stream), &status) == 0 && S_ISCHR(status.st_mode);
}

std::error_code HiddenInput::hide() {
    if (hidden_) return {};
    termios before{};
    if (::tcgetattr(STDIN_FILENO, &before) != 0) return lastError();
    savedMode = before;
    modeSaved = 1;
    installHandlers();
    termios typing = before;
    typing.c_lflag &= ~kTypingFlags;
    typing.c_cc[VMIN] = 1;
    typing.c_cc[VTIME] = 0;
    // Flushing drops what was typed ahead, which the terminal has already shown.
    std::error_code error;
    if (retryOnInterrupt([&] { return ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &typing); }) != 0) error = lastError();
    // tcsetattr succeeds when it made any of the changes: the echo must really be off.
    termios now{};
    if (!error && (::tcgetattr(STDIN_FILENO, &now) != 0 || (now.c_lflag & kTypingFlags) != 0)) {
        error = std::make_error_code(std::errc::not_supported);
    }
    if (error) {
        putModeBack();
        modeSaved = 0;
        removeHandlers();
        return error;
    }
    hidden_ = true;
    return {};
}

void HiddenInput::restore() noexcept {
    if (!hidden_) return;
    putModeBack();
    modeSaved = 0;
    removeHandlers();
    hidden_ = false;
}

std::optional<unsigned char> readInputByte(std::error_code& error) {
    error.clear();
    unsigned char byte = 0;
    const ssize_t got = retryOnInterrupt([&] { return ::read(STDIN_FILENO, &byte, 1); });
    if (got == 1) return byte;
    if (got < 0) error = lastError();
    return std::nullopt;
}

}  // namespace korvel::platform
