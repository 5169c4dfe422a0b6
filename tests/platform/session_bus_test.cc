#include "platform/session_bus.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_home.h"

namespace korvel::platform {
namespace {

namespace fs = std::filesystem;

// Each test starts with no session bus named and puts the wrapper's one back afterwards.
class SessionBusTest : public korvel::testing::TempHome {
protected:
    void SetUp() override {
        // The base setup comes first because root is needed below.
        TempHome::SetUp();
        if (const char* bus = ::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = bus;
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        // A space, an equals sign and a percent sign, which a bus address escapes.
        folders = root / "run user=%";
        userFolder = folders / std::to_string(::getuid());
        fs::create_directories(userFolder);
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
        } else {
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        TempHome::TearDown();
    }

    // A listening socket's file at `path`, left behind when the socket is closed.
    static void makeSocket(const fs::path& path) {
        // Nothing listens on this socket and it is closed at once, so adoption has to rest on what
        // the file is, not on a connection to it.
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less leaves room for the terminating zero that strcpy writes.
        ASSERT_LT(path.string().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, path.c_str());
        EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(socket);
    }

    static std::optional<std::string> adopted() {
        const char* bus = ::getenv("DBUS_SESSION_BUS_ADDRESS");
        return bus ? std::optional<std::string>(bus) : std::nullopt;
    }

    std::string expectedAddress() const {
        // "run user=%" becomes "run%20user%3d%25". The root goes in as it is, so the comparison
        // relies on its path having nothing to escape.
        return "unix:path=" + root.string() + "/run%20user%3d%25/" + std::to_string(::getuid()) + "/bus";
    }

    fs::path folders;
    fs::path userFolder;

private:
    // Empty when the variable was not set at all, in which case TearDown unsets it instead of
    // leaving an empty value.
    std::optional<std::string> saved_;
};

TEST_F(SessionBusTest, OnlyTheUsersOwnSocketIsAdopted) {
    // The link case points at this socket, so only the link sets it apart from the accepted case.
    makeSocket(root / "elsewhere");
    struct Case {
        const char* what;
        // A plain function pointer cannot carry captures, so the paths are handed over as
        // arguments.
        void (*make)(const fs::path& bus, const fs::path& root);
        bool adopted;
    };
    const Case cases[] = {
        {"a socket", [](const fs::path& bus, const fs::path&) { makeSocket(bus); }, true},
        {"nothing", [](const fs::path&, const fs::path&) {}, false},
        {"a file", [](const fs::path& bus, const fs::path&) { writeText(bus, "not a bus"); }, false},
        {"a folder", [](const fs::path& bus, const fs::path&) { fs::create_directory(bus); }, false},
        {"a link to a socket",
         [](const fs::path& bus, const fs::path& root) { fs::create_symlink(root / "elsewhere", bus); }, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const fs::path bus = userFolder / "bus";
        // The first case leaves the variable set, and a named bus is kept, so both the entry and
        // the variable are cleared before each case.
        fs::remove_all(bus);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        test.make(bus, root);
        adoptUserSessionBus(folders);
        EXPECT_EQ(adopted(), test.adopted ? std::optional<std::string>(expectedAddress()) : std::nullopt);
    }
}

TEST_F(SessionBusTest, ANamedBusIsKept) {
    // This socket would be adopted if no bus were named, so the test shows which of the two wins.
    makeSocket(userFolder / "bus");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/named/bus", 1);
    adoptUserSessionBus(folders);
    EXPECT_EQ(adopted(), "unix:path=/named/bus");
}

// Another user's bus would hand that user's keyring requests to a stranger.
TEST_F(SessionBusTest, AnotherUsersSocketIsNotAdopted) {
    const fs::path bus = userFolder / "bus";
    makeSocket(bus);
    // A group of -1 leaves the group alone, so the owner is what changes.
    if (::chown(bus.c_str(), ::getuid() + 1, static_cast<gid_t>(-1)) != 0) {
        GTEST_SKIP() << "Only an administrator can give a file to another user";
    }
    adoptUserSessionBus(folders);
    EXPECT_EQ(adopted(), std::nullopt);
}

}  // namespace
}  // namespace korvel::platform
