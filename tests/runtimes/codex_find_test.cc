/*
 * Checks how findCodex picks a program: KORVEL_CODEX decides alone when it is set and not empty,
 * otherwise the folders of PATH are tried in order. The fixture puts a usable codex on PATH, and
 * the tests change the two variables around it and compare the returned path or the failure
 * message. The last test covers isExecutableFile by itself on system paths.
 */
#include "runtimes/codex_find.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/runtimes/integration_home.h"
#include "tests/support/failure.h"

namespace {

namespace fs = std::filesystem;

class CodexFind : public korvel::testing::IntegrationHome {
protected:
    void SetUp() override {
        IntegrationHome::SetUp();
        writeExecutable(root / "onpath" / "codex");
        ::setenv("PATH", (root / "onpath").c_str(), 1);
    }

    static std::string failure() {
        return korvel::testing::failureOf([] { hub::findCodex(); });
    }
};

TEST_F(CodexFind, ChosenProgramThatIsNotAnExecutableFileFailsWithoutSearching) {
    // A missing file, a folder, a relative path and a file without an execute bit are each
    // refused. The fixture's codex is still on PATH, so a fallback to the search would return it
    // instead of failing.
    writeText(root / "plain-codex", "not runnable");
    fs::create_directories(root / "folder");
    for (const std::string& chosen : {(root / "missing").string(), (root / "folder").string(),
                                      std::string("onpath/codex"), (root / "plain-codex").string()}) {
        ::setenv("KORVEL_CODEX", chosen.c_str(), 1);
        EXPECT_EQ(failure(), "KORVEL_CODEX must point to an installed codex") << chosen;
    }
}

TEST_F(CodexFind, ChosenExecutableOfAnyNameWinsOverPath) {
    writeExecutable(root / "tools" / "agent.bin");
    fs::create_symlink(root / "tools" / "agent.bin", root / "linked-agent");
    // The link comes back as it was chosen, not resolved to agent.bin.
    for (const fs::path& chosen : {root / "tools" / "agent.bin", root / "linked-agent"}) {
        ::setenv("KORVEL_CODEX", chosen.c_str(), 1);
        EXPECT_EQ(hub::findCodex(), chosen);
    }
}

TEST_F(CodexFind, PathGivesTheFirstAbsoluteEntryWithAnExecutableCodex) {
    writeText(root / "plain" / "codex", "not runnable");
    fs::create_directories(root / "folder" / "codex");
    writeExecutable(root / "second" / "codex");
    // The relative entry names a codex from the working folder, which is never searched.
    const fs::path workingFolder = fs::current_path();
    // From here onpath/codex is a real executable for the relative entry, so a search that
    // accepted it would give a different result.
    fs::current_path(root);
    // The empty and relative entries are passed over, plain has a codex without an execute bit and
    // folder has a directory of that name, so second is the first match although onpath after it
    // would also do.
    const std::string path = ":onpath:" + (root / "plain").string() + ":" + (root / "folder").string() + ":" +
                             (root / "second").string() + ":" + (root / "onpath").string();
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(hub::findCodex(), root / "second" / "codex");
    fs::current_path(workingFolder);
}

TEST_F(CodexFind, NothingFoundNamesTheVariable) {
    ::setenv("PATH", (root / "empty").c_str(), 1);
    EXPECT_EQ(failure(), "Codex CLI not found. Set KORVEL_CODEX to the full path of codex.");
    ::unsetenv("PATH");
    // An unset PATH must end in the same message as one without a codex.
    EXPECT_EQ(failure(), "Codex CLI not found. Set KORVEL_CODEX to the full path of codex.");
}

TEST_F(CodexFind, EmptyChoiceSearchesThePath) {
    ::setenv("KORVEL_CODEX", "", 1);
    EXPECT_EQ(hub::findCodex(), root / "onpath" / "codex");
}

TEST(CodexExecutableFile, NeedsAnAbsolutePathToARegularFileWithAnExecuteBit) {
    EXPECT_FALSE(hub::isExecutableFile("bin/sh"));
    // A folder can carry execute bits too, so the bit alone is not enough.
    EXPECT_FALSE(hub::isExecutableFile("/"));
    EXPECT_FALSE(hub::isExecutableFile("/dev/null"));
    EXPECT_TRUE(hub::isExecutableFile("/bin/sh"));
}

}  // namespace
