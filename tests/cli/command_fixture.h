// Tests of korvel's commands over a storage folder: a command expected to print exactly some
// result lines, and the fake editor's runs, which korvel may not have waited for.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/korvel_folder.h"
#include "tests/support/editor_runs.h"

namespace korvel::testing {

class KorvelCommandTest : public KorvelFolder {
protected:
    // The command succeeds, prints the output and nothing on standard error.
    void expectOutput(const std::vector<std::string>& arguments, const std::string& output) const {
        const KorvelRun result = run(arguments);
        EXPECT_EQ(result.errors, "") << arguments.front();
        EXPECT_EQ(result.exitCode, 0) << arguments.front();
        EXPECT_EQ(result.output, output) << arguments.front();
    }

    // Where the engines of the test log their runs.
    std::filesystem::path editorLog() const { return root / "runs.log"; }

    // The editor runs so far, once there are `expected` of them or after a few seconds.
    std::vector<EditorRun> editorRunsAfter(std::size_t expected) const {
        for (int i = 0; i < 250 && editorRuns(editorLog()).size() < expected; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return editorRuns(editorLog());
    }
};

}  // namespace korvel::testing
