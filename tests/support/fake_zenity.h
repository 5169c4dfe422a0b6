// A fake zenity first on PATH with a display set, for tests of the desktop dialogs: it answers
// as told and logs the arguments of every run, one JSON array a line.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace korvel::testing {

// Restores PATH, DISPLAY and WAYLAND_DISPLAY when it ends.
class FakeZenity {
public:
    explicit FakeZenity(const std::filesystem::path& folder) : folder_(folder) {
        for (const char* name : {"PATH", "DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* value = ::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        std::filesystem::create_directories(folder_);
        std::filesystem::copy_file(std::filesystem::path(KORVEL_TOOLS_DIR) / "fake_zenity", folder_ / "zenity",
                                   std::filesystem::copy_options::overwrite_existing);
        ::setenv("PATH", (folder_.string() + ":" + saved_[0].value_or("/usr/bin:/bin")).c_str(), 1);
        ::setenv("DISPLAY", ":77", 1);
        ::unsetenv("WAYLAND_DISPLAY");
    }
    ~FakeZenity() {
        const char* names[] = {"PATH", "DISPLAY", "WAYLAND_DISPLAY"};
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) {
                ::setenv(names[i], saved_[i]->c_str(), 1);
            } else {
                ::unsetenv(names[i]);
            }
        }
    }
    FakeZenity(const FakeZenity&) = delete;
    FakeZenity& operator=(const FakeZenity&) = delete;

    // The next runs end with the exit code after writing the text to standard output.
    void answer(int exitCode, const std::string& jsonStdout = "\"\"") const {
        std::ofstream(folder_ / "fake-zenity.json", std::ios::trunc)
            << "{\"exit\": " << exitCode << ", \"stdout\": " << jsonStdout << "}";
    }

    // The arguments of each run so far, as the JSON lines the fake wrote.
    std::vector<std::string> runs() const {
        std::vector<std::string> lines;
        std::ifstream in(folder_ / "fake-zenity.log");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    std::filesystem::path folder_;
    std::vector<std::optional<std::string>> saved_;
};

}  // namespace korvel::testing
