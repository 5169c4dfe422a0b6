#include "platform/desktop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/errno_posix.h"
#include "platform/process.h"

namespace korvel::platform {

namespace {

// zenity's exit status for OK or Yes, and for Cancel, No or a closed window.
constexpr int kAccepted = 0;
constexpr int kDeclined = 1;

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// The first executable regular "zenity" in PATH's absolute folders; empty when there is none.
std::string findZenity() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::string_view rest = path;
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate(folder);
            candidate += "/zenity";
            struct stat status {};
            if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

struct DialogEnd {
    int status = -1;
    std::string output;
};

// Runs zenity with the arguments, its standard output collected, its input and errors on the
// null device. Nothing when there is no way to ask.
std::optional<DialogEnd> runZenity(std::vector<std::string> arguments, std::error_code& error) {
    error.clear();
    if (!hasDisplay()) return std::nullopt;
    std::string program = findZenity();
    if (program.empty()) return std::nullopt;
    try {
        Pipe output = makePipe();
        Handle input = openNullDevice(false);
        Handle errors = openNullDevice(true);
        arguments.insert(arguments.begin(), program);
        ChildStart start{program, std::move(arguments), "/", {}, {input.get(), output.write.get(), errors.get()}};
        Handle child = spawn(start, nullptr);
        output.write.reset();
        DialogEnd end;
        char buffer[4096];
        while (true) {
            const ssize_t count = retryOnInterrupt([&] { return ::read(output.read.get(), buffer, sizeof buffer); });
            if (count < 0) {
                error = lastError();
                terminate(child.get());
                return std::nullopt;
            }
            if (count == 0) break;
            end.output.append(buffer, static_cast<std::size_t>(count));
        }
        end.status = waitExitCode(child.get());
        return end;
    } catch (const std::system_error& failure) {
        error = failure.code();
        return std::nullopt;
    }
}

}  // namespace

bool askQuestion(const std::string& title, const std::string& text, std::error_code& error) {
    const auto end =
        runZenity({"--question", "--no-markup", "--default-cancel", "--title=" + title, "--text=" + text}, error);
    if (!end) return false;
    if (end->status == kAccepted) return true;
    if (end->status != kDeclined) error = std::make_error_code(std::errc::io_error);
    return false;
}

void showError(const std::string& title, const std::string& text, std::error_code& error) {
    const auto end = runZenity({"--error", "--no-markup", "--title=" + title, "--text=" + text}, error);
    if (end && end->status != kAccepted && end->status != kDeclined) error = std::make_error_code(std::errc::io_error);
}

std::optional<std::string> chooseSavePath(const std::string& title, const std::string& initialName,
                                          std::error_code& error) {
    const auto end = runZenity({"--file-selection", "--save", "--title=" + title, "--filename=" + initialName}, error);
    if (!end || end->status == kDeclined) return std::nullopt;
    std::string path = end->output;
    if (end->status != kAccepted || path.empty() || path.back() != '\n') {
        error = std::make_error_code(std::errc::io_error);
        return std::nullopt;
    }
    path.pop_back();
    return path;
}

}  // namespace korvel::platform
