/*
 * Runs atomic writes against a real temporary folder and checks the content, the reported failure
 * and the names left behind. The throwing form is judged by its message, the other by the step it
 * returns, where an empty optional means success. Listing the folder after a write matters as much
 * as reading the target, since a leftover temporary file would show up only there. The last test
 * lets several threads write one target at once.
 */
#include "core/atomic_file.h"

#include <sys/stat.h>

#include <optional>
#include <thread>
#include <vector>

#include "tests/support/failure.h"
#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;

class AtomicFileTest : public korvel::testing::TempHome {
protected:
    // Names in the folder other than the expected ones, such as a leftover temporary file.
    std::vector<std::string> namesIn(const fs::path& folder) {
        // Every entry is collected, expected or not, so a caller compares the whole folder with
        // its own list and any extra name fails the test.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator gives entries in no specified order, so the lists are sorted before
        // they are compared.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(AtomicFileTest, WritesNewAndEmptyFiles) {
    writeFileAtomic(root / "a.txt", "hello", WriteMode::CreateOnly);
    writeFileAtomic(root / "empty", "", WriteMode::Replace);
    EXPECT_EQ(readText(root / "a.txt"), "hello");
    EXPECT_TRUE(fs::is_regular_file(root / "empty"));
    EXPECT_EQ(fs::file_size(root / "empty"), 0u);
}

TEST_F(AtomicFileTest, ReplacesOnlyWhenAsked) {
    writeText(root / "data" / "t.json", "old");
    writeFileAtomic(root / "data" / "t.json", "new", WriteMode::Replace);
    EXPECT_EQ(readText(root / "data" / "t.json"), "new");
    // CreateOnly refuses a target that exists. The two checks below prove that the refusal changes
    // neither the content nor the folder.
    EXPECT_EQ(failureOf([&] { writeFileAtomic(root / "data" / "t.json", "other", WriteMode::CreateOnly); }),
              "Cannot replace " + (root / "data" / "t.json").string());
    EXPECT_EQ(readText(root / "data" / "t.json"), "new");
    EXPECT_EQ(namesIn(root / "data"), std::vector<std::string>{"t.json"});
}

TEST_F(AtomicFileTest, FailuresNameTheRightPathAndLeaveNoTemporaryFile) {
    fs::create_directory(root / "w");
    fs::create_directory(root / "w" / "folder");
    struct Case {
        fs::path target;
        std::string message;
    };
    // A missing folder is reported by its own path, not by that of the file inside it. A folder
    // standing at the target is reported as the target, because Replace does not replace folders.
    const Case cases[] = {
        {root / "missing" / "x.json", "Cannot write to " + (root / "missing").string()},
        {root / "w" / "folder", "Cannot replace " + (root / "w" / "folder").string()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { writeFileAtomic(c.target, "{}", WriteMode::Replace); }), c.message);
    }
    EXPECT_EQ(namesIn(root / "w"), std::vector<std::string>{"folder"});
    EXPECT_FALSE(fs::exists(root / "missing"));
}

TEST_F(AtomicFileTest, AFailedWriteTellsItsStep) {
    fs::create_directory(root / "w");
    fs::create_directory(root / "w" / "folder");
    writeText(root / "w" / "taken", "old");
    struct Case {
        fs::path target;
        WriteMode mode;
        std::optional<WriteStep> failed;
    };
    // Create stands for a failure before the target is touched, as with a missing folder. An
    // existing target under CreateOnly counts as a failed Replace step, and the same target
    // succeeds once the mode allows it.
    const Case cases[] = {
        {root / "missing" / "x.json", WriteMode::Replace, WriteStep::Create},
        {root / "w" / "folder", WriteMode::Replace, WriteStep::Replace},
        {root / "w" / "taken", WriteMode::CreateOnly, WriteStep::Replace},
        {root / "w" / "taken", WriteMode::Replace, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tryWriteFileAtomic(c.target, "new", c.mode), c.failed) << c.target;
    }
    EXPECT_EQ(readText(root / "w" / "taken"), "new");
    EXPECT_EQ(namesIn(root / "w"), (std::vector<std::string>{"folder", "taken"}));
}

TEST_F(AtomicFileTest, ReplacesALinkInsteadOfWritingThroughIt) {
    writeText(root / "outside", "keep");
    fs::create_symlink(root / "outside", root / "link");
    writeFileAtomic(root / "link", "new", WriteMode::Replace);
    EXPECT_EQ(readText(root / "outside"), "keep");
    EXPECT_FALSE(fs::is_symlink(root / "link"));
    EXPECT_EQ(readText(root / "link"), "new");
}

// Many writes of one process within the same millisecond each get their own temporary file.
TEST_F(AtomicFileTest, ConcurrentWritesOfOneProcessAllSucceed) {
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t) {
        // t is copied because the loop goes on changing it while the thread runs. The rest is
        // captured by reference and outlives the threads, which are joined below.
        writers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // An exception that left the thread function would end the whole process, so
                // failures are counted here and checked after the joins.
                try {
                    writeFileAtomic(root / "shared.txt", std::to_string(t), WriteMode::Replace);
                } catch (const std::runtime_error&) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(failures, 0);
    // Any of the eight threads may write last, but each writes one digit, so a complete file has
    // exactly one byte.
    EXPECT_EQ(readText(root / "shared.txt").size(), 1u);
    EXPECT_EQ(namesIn(root).size(), 4u);  // data, home, runtime, shared.txt
}

}  // namespace
}  // namespace hub
