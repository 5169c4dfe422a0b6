// The built korvel when its results cannot be delivered: a full disk or a closed standard output
// fails the command with the system error and leaves the storage as it was, while a reader that
// has gone away is no failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "core/hub.h"
#include "tests/cli/command_fixture.h"
#include "tests/cli/korvel_cloud.h"
#include "tests/support/editor_runs.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/project_folder.h"

namespace korvel::testing {
namespace {

using Args = std::vector<std::string>;

// Commands that print, short ones whose whole output fits any buffer and listings far longer.
const Args kPrinting[] = {
    {"storage"},
    {"help"},
    {"installs", "list", "--json"},
    {"projects", "list"},
    {"projects", "list", "--json"},
};

// The ends that take no output, with the system error a write to them fails with.
const struct {
    OutputEnd end;
    int error;
} kFailingEnds[] = {{OutputEnd::FullDevice, ENOSPC}, {OutputEnd::Closed, EBADF}};

std::string joined(const Args& arguments) {
    std::string text;
    for (const std::string& argument : arguments) text += argument + " ";
    return text;
}

std::string writeFailure(int error) {
    return "korvel: Cannot write the output (system error " + std::to_string(error) + ")\n";
}

class KorvelOutput : public KorvelCommandTest {
protected:
    void SetUp() override {
        KorvelCommandTest::SetUp();
        hub::Hub hub(program, storage);
        for (int i = 0; i < 150; ++i) {
            const std::string name = "Project number " + std::to_string(i) + " with a name long enough";
            hub.track(writeProject(root / "projects" / name, name), false);
        }
    }
};

TEST_F(KorvelOutput, TheListingsOutgrowTheStdioBuffers) {
    for (const Args& arguments : {Args{"projects", "list"}, Args{"projects", "list", "--json"}}) {
        const KorvelRun result = run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_GT(result.output.size(), 2u * BUFSIZ) << joined(arguments);
    }
}

TEST_F(KorvelOutput, AnOutputThatCannotBeWrittenFailsWithTheSystemError) {
    const FolderSnapshot before = snapshotFolder(storage);
    for (const auto& [end, error] : kFailingEnds) {
        for (const Args& arguments : kPrinting) {
            const KorvelRun result = runOutputTo(end, arguments);
            EXPECT_EQ(result.exitCode, 1) << joined(arguments) << error;
            EXPECT_EQ(result.errors, writeFailure(error)) << joined(arguments);
        }
    }
    EXPECT_EQ(snapshotFolder(storage), before);
}

TEST_F(KorvelOutput, AReaderThatHasGoneAwayIsNoFailure) {
    for (const Args& arguments : kPrinting) {
        const KorvelRun result = runOutputTo(OutputEnd::GoneReader, arguments);
        EXPECT_EQ(result.exitCode, 0) << joined(arguments);
        EXPECT_EQ(result.errors, "") << joined(arguments);
    }
}

class KorvelCloudOutput : public KorvelCloud {};

// While a Cloud command prints, its connection is open: with standard output closed, the
// connection must not be where the result goes.
TEST_F(KorvelCloudOutput, AnAnswerFromTheCloudThatCannotBeWrittenFailsWithTheSystemError) {
    constexpr const char* kToken = "output-token.AZaz09";
    start(cloudAccountState(Json{{"id", "0123abcd-4567-89ef-0123-456789abcdef"}, {"name", "Game"}, {"role", "owner"}},
                            kToken));
    ::setenv("KORVEL_CLOUD_TOKEN", kToken, 1);
    for (const auto& [end, error] : kFailingEnds) {
        for (const Args& arguments : {Args{"cloud", "whoami"}, Args{"cloud", "projects", "--json"}}) {
            const KorvelRun result = runOutputTo(end, arguments);
            EXPECT_EQ(result.exitCode, 1) << joined(arguments) << error;
            EXPECT_EQ(result.errors, writeFailure(error)) << joined(arguments);
        }
    }
}

}  // namespace
}  // namespace korvel::testing
