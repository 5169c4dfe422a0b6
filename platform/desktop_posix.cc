#include "platform/desktop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/errno_posix.h"
#include "platform/process.h"
#include "platform/utf8.h"
#include "platform/wipe.h"

namespace korvel::platform {

namespace {

// zenity's exit status for OK or Yes, and for Cancel, No or a closed window.
constexpr int kAccepted = 0;
constexpr int kDeclined = 1;

// The most a dialog may write as its answer.
constexpr std::size_t kAnswerLimit = 64 * 1024;

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// The first executable regular file of that name in PATH's absolute folders, so the working
// folder is never searched.
std::optional<std::filesystem::path> findOnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string_view rest = path;
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate(folder);
            candidate += '/';
            candidate += name;
            struct stat status {};
            if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        if (colon == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

struct DialogEnd {
    DialogAnswer answer = DialogAnswer::CannotAsk;
    std::string output;  // at most kAnswerLimit bytes
};

DialogAnswer answerOf(int status) {
    if (status == kAccepted) return DialogAnswer::Accepted;
    if (status == kDeclined) return DialogAnswer::Declined;
    return DialogAnswer::CannotAsk;
}

// A zenity child that runs, with the read end of its standard output; its input and errors go
// to the null device. Dropping it before its answer was collected closes the dialog.
struct RunningDialog {
    RunningChild child;
    Handle output;
};

std::optional<RunningDialog> startZenity(std::vector<std::string> arguments, const OwnerWindow& owner) {
    if (!hasDisplay()) return std::nullopt;
    const std::optional<std::filesystem::path> program = findOnPath("zenity");
    if (!program) return std::nullopt;
    if (owner) {
        arguments.push_back("--modal");
        arguments.push_back("--attach=" + std::to_string(*owner));
    }
    arguments.insert(arguments.begin(), program->string());
    Pipe output = makePipe();
    Handle input = openNullDevice(false);
    Handle errors = openNullDevice(true);
    ChildStart start{program->string(), std::move(arguments), "/", {}, {input.get(), output.write.get(), errors.get()}};
    RunningChild child(spawn(start, nullptr));
    return RunningDialog{std::move(child), std::move(output.read)};
}

// Runs zenity with the arguments, its standard output collected up to the limit.
DialogEnd runZenity(std::vector<std::string> arguments, const OwnerWindow& owner) {
    try {
        std::optional<RunningDialog> dialog = startZenity(std::move(arguments), owner);
        if (!dialog) return {};
        DialogEnd end;
        char buffer[4096];
        while (true) {
            const ssize_t count = retryOnInterrupt([&] { return ::read(dialog->output.get(), buffer, sizeof buffer); });
            if (count == 0) break;
            if (count < 0 || end.output.size() + static_cast<std::size_t>(count) > kAnswerLimit) return {};
            end.output.append(buffer, static_cast<std::size_t>(count));
        }
        end.answer = answerOf(dialog->child.wait());
        return end;
    } catch (const std::system_error&) {
        return {};
    }
}

// Reads the dialog's whole output into `buffer` and nowhere else; false when it holds more.
bool readInto(RunningDialog& dialog, std::span<char> buffer, std::size_t& size) {
    size = 0;
    while (size < buffer.size()) {
        const ssize_t count = retryOnInterrupt(
            [&] { return ::read(dialog.output.get(), buffer.data() + size, buffer.size() - size); });
        if (count < 0) throw std::system_error(lastError(), "read");
        if (count == 0) return true;
        size += static_cast<std::size_t>(count);
    }
    char extra = 0;
    const ssize_t count = retryOnInterrupt([&] { return ::read(dialog.output.get(), &extra, 1); });
    wipe(&extra, 1);
    if (count < 0) throw std::system_error(lastError(), "read");
    return count == 0;
}

// One line of valid UTF-8 without NUL, its line end removed; nothing otherwise.
std::optional<std::string> lineAnswer(std::string output) {
    if (output.empty() || output.back() != '\n') return std::nullopt;
    output.pop_back();
    if (output.find_first_of(std::string_view("\n\0", 2)) != std::string::npos || !isValidUtf8(output)) {
        return std::nullopt;
    }
    return output;
}

// zenity reads an entry dialog's text for mnemonics ('_') and backslash escapes, so both are
// doubled to show it as written; it takes no markup there.
std::string entryText(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '_' || c == '\\') escaped += c;
        escaped += c;
    }
    return escaped;
}

// One absolute path on one line of valid UTF-8, the line end removed; nothing otherwise.
std::optional<std::filesystem::path> pathAnswer(std::string output) {
    std::optional<std::string> line = lineAnswer(std::move(output));
    if (!line || line->empty() || line->front() != '/') return std::nullopt;
    return std::filesystem::path(std::move(*line));
}

// zenity's "NAME | PATTERN PATTERN" form, which it splits at the first '|' and then at spaces.
std::string filterArgument(const FileFilter& filter) {
    if (filter.description.empty() || filter.description.find_first_of("|\n") != std::string::npos ||
        filter.patterns.empty()) {
        throw std::invalid_argument("A file filter needs a description without '|' and at least one pattern.");
    }
    std::string argument = "--file-filter=" + filter.description + " |";
    for (const std::string& pattern : filter.patterns) {
        if (pattern.empty() || pattern.find_first_of(" |\n") != std::string::npos) {
            throw std::invalid_argument("A file filter pattern must be a word without spaces or '|'.");
        }
        argument += " " + pattern;
    }
    return argument;
}

std::vector<std::string> pickerArguments(const Picker& picker) {
    std::vector<std::string> arguments{"--file-selection"};
    if (picker.kind == PickerKind::SaveFile) arguments.push_back("--save");
    if (picker.kind == PickerKind::Folder) arguments.push_back("--directory");
    arguments.push_back("--title=" + picker.title);
    // A name ending in '/' is a folder to open in; anything after it is the proposed name.
    std::string initial = picker.startFolder.string();
    if (!initial.empty() && initial.back() != '/') initial += '/';
    initial += picker.proposedName;
    if (!initial.empty()) arguments.push_back("--filename=" + initial);
    for (const FileFilter& filter : picker.filters) arguments.push_back(filterArgument(filter));
    return arguments;
}

}  // namespace

DialogAnswer askQuestion(const std::string& title, const std::string& text, OwnerWindow owner) {
    return runZenity({"--question", "--no-markup", "--default-cancel", "--title=" + title, "--text=" + text}, owner)
        .answer;
}

DialogAnswer showError(const std::string& title, const std::string& text, OwnerWindow owner) {
    return runZenity({"--error", "--no-markup", "--title=" + title, "--text=" + text}, owner).answer;
}

PickedPath choosePath(const Picker& picker) {
    DialogEnd end = runZenity(pickerArguments(picker), picker.owner);
    if (end.answer != DialogAnswer::Accepted) return {end.answer, {}};
    std::optional<std::filesystem::path> path = pathAnswer(std::move(end.output));
    if (!path) return {};
    return {DialogAnswer::Accepted, std::move(*path)};
}

TypedLine askLine(const std::string& title, const std::string& text, OwnerWindow owner) {
    DialogEnd end = runZenity({"--entry", "--title=" + title, "--text=" + entryText(text)}, owner);
    if (end.answer != DialogAnswer::Accepted) return {end.answer, {}};
    std::optional<std::string> line = lineAnswer(std::move(end.output));
    if (!line) return {};
    return {DialogAnswer::Accepted, std::move(*line)};
}

HiddenLine askHiddenLine(const std::string& title, std::span<char> buffer, OwnerWindow owner) {
    wipe(buffer.data(), buffer.size());
    if (buffer.empty()) throw std::invalid_argument("A hidden line needs room for its end.");
    try {
        std::optional<RunningDialog> dialog = startZenity({"--password", "--title=" + title}, owner);
        if (!dialog) return {};
        std::size_t size = 0;
        if (!readInto(*dialog, buffer, size)) {
            wipe(buffer.data(), buffer.size());
            return {DialogAnswer::Accepted, 0, true};
        }
        const DialogAnswer answer = answerOf(dialog->child.wait());
        const std::string_view line(buffer.data(), size == 0 ? 0 : size - 1);
        if (answer != DialogAnswer::Accepted || size == 0 || buffer[size - 1] != '\n' ||
            line.find_first_of(std::string_view("\n\0", 2)) != std::string_view::npos) {
            wipe(buffer.data(), buffer.size());
            return {answer == DialogAnswer::Declined ? answer : DialogAnswer::CannotAsk, 0, false};
        }
        buffer[size - 1] = '\0';
        return {DialogAnswer::Accepted, size - 1, false};
    } catch (const std::system_error&) {
        wipe(buffer.data(), buffer.size());
        return {};
    }
}

std::optional<std::filesystem::path> findXdgOpen() { return findOnPath("xdg-open"); }

std::filesystem::path folderToShow(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored) ? path : path.parent_path();
}

}  // namespace korvel::platform
