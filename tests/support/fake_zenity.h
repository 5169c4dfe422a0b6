// A fake zenity first on PATH with a display set, for tests of the desktop dialogs: it answers
// as told and logs every run, its arguments one JSON array a line and its arguments and
// environment as FakeCall records.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/fake_calls.h"

namespace korvel::testing {

// Restores PATH, DISPLAY, WAYLAND_DISPLAY and the fake's log variable when it ends.
class FakeZenity {
public:
    explicit FakeZenity(const std::filesystem::path& folder)
        : folder_(folder), saved_({"PATH", "DISPLAY", "WAYLAND_DISPLAY", "KORVEL_FAKE_ZENITY_CALLS"}) {
        installFake("fake_zenity", folder_, "zenity", saved_);
        ::setenv("DISPLAY", ":77", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("KORVEL_FAKE_ZENITY_CALLS", (folder_ / "zenity-calls").c_str(), 1);
    }
    FakeZenity(const FakeZenity&) = delete;
    FakeZenity& operator=(const FakeZenity&) = delete;

    // The next runs end with the exit code after writing the text to standard output.
    void answer(int exitCode, const std::string& jsonStdout = "\"\"") const {
        std::ofstream(folder_ / "fake-zenity.json", std::ios::trunc)
            << "{\"exit\": " << exitCode << ", \"stdout\": " << jsonStdout << "}";
    }

    struct Answer {
        int exitCode;
        std::string output;  // written as it is: any bytes
    };

    // The next runs answer in this order, one each, the last for every run after them.
    void answers(const std::vector<Answer>& list) const {
        std::string config = "{\"answers\": [";
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::filesystem::path output = folder_ / ("answer-" + std::to_string(i));
            std::ofstream(output, std::ios::binary | std::ios::trunc) << list[i].output;
            std::string name;
            for (char c : output.string()) {
                if (c == '"' || c == '\\') name += '\\';
                name += c;
            }
            config += (i ? ", " : "") + std::string("{\"exit\": ") + std::to_string(list[i].exitCode) +
                      ", \"stdoutFile\": \"" + name + "\"}";
        }
        std::ofstream(folder_ / "fake-zenity.json", std::ios::trunc) << config << "]}";
    }

    // The arguments of each run so far, as the JSON lines the fake wrote.
    std::vector<std::string> runs() const {
        std::vector<std::string> lines;
        std::ifstream in(folder_ / "fake-zenity.log");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Each run so far with its arguments and environment.
    std::vector<FakeCall> calls() const { return readFakeCalls(folder_ / "zenity-calls"); }

private:
    std::filesystem::path folder_;
    SavedVariables saved_;
};

}  // namespace korvel::testing
