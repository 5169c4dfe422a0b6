// Standard output written straight to its descriptor: a stream closed at start stays unusable
// for the results instead of handing its number to the next file opened.
#include "platform/output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <system_error>

#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"

namespace korvel::platform {
namespace {

class StandardOutput : public testing::TempHome {};

TEST_F(StandardOutput, AClosedStreamIsHeldSoALaterFileCannotTakeItsNumber) {
    const std::filesystem::path file = root / "opened-later";
    int opened = -1;
    std::error_code written;
    {
        const testing::DescriptorSwap closed(STDOUT_FILENO, -1);
        holdClosedStandardStreams();
        opened = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        written = writeStandardOutput("result\n");
        ::close(opened);
    }
    EXPECT_NE(opened, STDOUT_FILENO);
    EXPECT_EQ(written, std::errc::bad_file_descriptor);
    EXPECT_EQ(readText(file), "");
}

}  // namespace
}  // namespace korvel::platform
