// A fake xdg-open first on PATH, for tests of what is handed to the user's own applications: it
// ends with the exit code it is told and records each run's arguments and environment.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/fake_calls.h"

namespace korvel::testing {

// Restores PATH and the fake's log variable when it ends.
class FakeXdgOpen {
public:
    explicit FakeXdgOpen(const std::filesystem::path& folder)
        : folder_(folder), saved_({"PATH", "KORVEL_FAKE_XDG_OPEN_CALLS"}) {
        installFake("fake_xdg_open", folder_, "xdg-open", saved_);
        ::setenv("KORVEL_FAKE_XDG_OPEN_CALLS", (folder_ / "xdg-open-calls").c_str(), 1);
    }
    FakeXdgOpen(const FakeXdgOpen&) = delete;
    FakeXdgOpen& operator=(const FakeXdgOpen&) = delete;

    // The fake as PATH offers it.
    std::filesystem::path program() const { return folder_ / "xdg-open"; }

    // The next runs end with this exit code.
    void exitWith(int exitCode) const {
        std::ofstream(folder_ / "fake-xdg-open.json", std::ios::trunc) << "{\"exit\": " << exitCode << "}";
    }

    // Each run so far with its arguments and environment.
    std::vector<FakeCall> calls() const { return readFakeCalls(folder_ / "xdg-open-calls"); }

private:
    std::filesystem::path folder_;
    SavedVariables saved_;
};

}  // namespace korvel::testing
