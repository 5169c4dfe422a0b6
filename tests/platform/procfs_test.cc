/*
 * Checks that the list of files in use covers both open descriptors and memory mappings, and
 * leaves out a file that merely exists. Files are compared by identity, not by path.
 */
#include "platform/procfs.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/temp_home.h"

namespace korvel::platform {
namespace {

namespace fs = std::filesystem;

class ProcfsTest : public korvel::testing::TempHome {};

// The identity is dereferenced unchecked, so the path must exist.
bool listed(const std::vector<FileIdentity>& files, const fs::path& path) {
    return std::find(files.begin(), files.end(), *entryIdentity(path)) != files.end();
}

TEST_F(ProcfsTest, FilesInUseHoldsOpenAndMappedFilesOnly) {
    writeText(root / "open", "open");
    writeText(root / "mapped", "mapped");
    writeText(root / "idle", "idle");
    const int open = ::open((root / "open").c_str(), O_RDONLY | O_CLOEXEC);
    const int mappedFile = ::open((root / "mapped").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(open, 0);
    ASSERT_GE(mappedFile, 0);
    // A mapping outlives its descriptor, which is closed next, so this file can be found only
    // through the mapping.
    void* mapping = ::mmap(nullptr, 6, PROT_READ, MAP_PRIVATE, mappedFile, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    ::close(mappedFile);

    // Taken while the descriptor and the mapping both still exist.
    const std::optional<std::vector<FileIdentity>> files = filesInUse();
    ::munmap(mapping, 6);
    ::close(open);
    ASSERT_TRUE(files);
    EXPECT_TRUE(listed(*files, root / "open"));
    EXPECT_TRUE(listed(*files, root / "mapped"));
    EXPECT_FALSE(listed(*files, root / "idle"));
}

}  // namespace
}  // namespace korvel::platform
