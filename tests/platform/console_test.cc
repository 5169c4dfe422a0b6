// Private typing on standard input: the terminal's settings while it is hidden and after, the
// signal handlers it installs and gives back, and inputs that are no terminal.
#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

#include "tests/support/child_process.h"

namespace korvel::platform {
namespace {

using testing::DescriptorSwap;

// A pseudo-terminal on standard input; the test types on its master.
class TerminalInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        ::tcgetattr(slave_, &before_);
        input_ = std::make_unique<DescriptorSwap>(STDIN_FILENO, slave_);
    }
    void TearDown() override {
        // The swap was built on slave_, so it is dropped first, while that descriptor is still
        // open.
        input_.reset();
        ::close(slave_);
        ::close(master_);
    }

    // Asks the terminal afresh on every call, so a result can be compared with before_, which
    // SetUp took ahead of any hiding.
    tcflag_t localFlags() const {
        termios now{};
        ::tcgetattr(slave_, &now);
        return now.c_lflag;
    }

    // With no new action given, sigaction only reports the current one, so looking at a handler
    // never changes it.
    static void (*handlerOf(int signal))(int) {
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        return current.sa_handler;
    }

    int master_ = -1;
    int slave_ = -1;
    termios before_{};
    std::unique_ptr<DescriptorSwap> input_;
};

TEST_F(TerminalInput, HidingSwitchesTypingOffUntilRestoredOrDropped) {
    {
        HiddenInput hidden;
        // hide() returns an error code, so false here means that it worked.
        ASSERT_FALSE(hidden.hide());
        EXPECT_EQ(localFlags() & (ECHO | ICANON | ISIG | IEXTEN), 0u);
        hidden.restore();
        EXPECT_EQ(localFlags(), before_.c_lflag);
        // Hidden a second time and not restored by hand: leaving the block must bring the settings
        // back through the destructor alone.
        ASSERT_FALSE(hidden.hide());
    }
    EXPECT_EQ(localFlags(), before_.c_lflag);
}

TEST_F(TerminalInput, TypedBytesArriveOneByOneWithoutWaitingForALine) {
    HiddenInput hidden;
    ASSERT_FALSE(hidden.hide());
    // No line end is typed, so a terminal still collecting lines would hold back the 'a'. Byte 3
    // is Ctrl-C, which reaches the reader as data only while ISIG is off.
    ASSERT_EQ(::write(master_, "a\x03", 2), 2);
    std::error_code error;
    EXPECT_EQ(readInputByte(error), 'a');
    EXPECT_EQ(readInputByte(error), 3);
    EXPECT_FALSE(error);
}

TEST_F(TerminalInput, SignalHandlersAreInstalledWhileHiddenAndAnIgnoredSignalStaysIgnored) {
    void (*const before)(int) = handlerOf(SIGTERM);
    ::signal(SIGHUP, SIG_IGN);
    {
        HiddenInput hidden;
        ASSERT_FALSE(hidden.hide());
        EXPECT_NE(handlerOf(SIGTERM), before);
        EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    }
    EXPECT_EQ(handlerOf(SIGTERM), before);
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    ::signal(SIGHUP, SIG_DFL);
}

TEST(ConsoleInput, InputThatIsNoTerminalCannotBeHidden) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[1]);
    // /dev/null is a character device but no terminal, so it tells isCharacterDevice apart from
    // what hide() needs; the pipe is neither.
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    {
        DescriptorSwap input(STDIN_FILENO, ends[0]);
        HiddenInput hidden;
        EXPECT_TRUE(hidden.hide());
        EXPECT_FALSE(isConsole(StandardStream::Input));
        EXPECT_FALSE(isCharacterDevice(StandardStream::Input));
        std::error_code error;
        // The write end is already closed, so the read meets the end of input at once: no byte,
        // and no error either.
        EXPECT_EQ(readInputByte(error), std::nullopt);
        EXPECT_FALSE(error);
    }
    {
        DescriptorSwap input(STDIN_FILENO, null);
        HiddenInput hidden;
        EXPECT_TRUE(hidden.hide());
        EXPECT_TRUE(isCharacterDevice(StandardStream::Input));
    }
    ::close(ends[0]);
    ::close(null);
}

}  // namespace
}  // namespace korvel::platform
