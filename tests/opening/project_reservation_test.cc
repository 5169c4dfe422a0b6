/*
 * Checks that only one flow at a time can hold a Cloud project, keyed by server and project id. A
 * reservation lasts as long as its object or its process, and is backed by a lock file in the
 * runtime folder.
 */
#include "opening/project_reservation.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "core/sha256.h"
#include "tests/support/failure.h"
#include "tests/support/lock_race.h"
#include "tests/support/temp_home.h"

namespace {

using ProjectReservationTest = korvel::testing::TempHome;
const std::string kOrigin = "https://cloud.example.com";
const std::string kId = "0b6f3c1e-2d4a-4f8b-9c7d-000000000001";
const std::string kBusy = "This project is already opening.";

}  // namespace

TEST_F(ProjectReservationTest, OneFlowPerProjectAndServer) {
    // Held in an optional so that reset() can release it in the middle of the test.
    std::optional<hub::ProjectReservation> first(hub::reserveProject(kOrigin, kId));
    EXPECT_TRUE(first->holds());
    EXPECT_EQ(korvel::testing::failureOf([] { hub::reserveProject(kOrigin, kId); }), kBusy);
    // The same id on another server is a different project and stays free while the first is held.
    hub::ProjectReservation otherServer = hub::reserveProject("https://other.example.com", kId);
    EXPECT_TRUE(otherServer.holds());
    first.reset();
    EXPECT_TRUE(hub::reserveProject(kOrigin, kId).holds());
}

TEST_F(ProjectReservationTest, AnEmptyIdReservesNothing) {
    EXPECT_FALSE(hub::reserveProject(kOrigin, "").holds());
    // An empty id is turned away early: not even the runtime folder is created.
    EXPECT_FALSE(std::filesystem::exists(root / "runtime/korvel"));
}

TEST_F(ProjectReservationTest, AKilledHolderLeavesTheProjectFree) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        hub::ProjectReservation held = hub::reserveProject(kOrigin, kId);
        // The byte is sent once the reservation is held. The parent's read blocks until then, so
        // its own attempt cannot come too early.
        [[maybe_unused]] auto written = ::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(korvel::testing::failureOf([] { hub::reserveProject(kOrigin, kId); }), kBusy);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // SIGKILL runs no destructors, so the end of the process alone must free the project. The
    // waitpid above makes sure that the child is gone before this attempt.
    EXPECT_TRUE(hub::reserveProject(kOrigin, kId).holds());
}

TEST_F(ProjectReservationTest, AReservationWhoseFileWasRemovedOrReplacedMeanwhileIsRefused) {
    // The file name contains the SHA-256 of the origin, a newline and the id, so it must change
    // together with the code that builds it.
    const std::filesystem::path path =
        root / "runtime/korvel" / ("Korvel.Hub.Open." + korvel::sha256Hex(kOrigin + "\n" + kId));
    for (const auto change : {korvel::testing::LockFileChange::Removed, korvel::testing::LockFileChange::Replaced}) {
        EXPECT_EQ(korvel::testing::takeWhileChanged(path, change, {"project", kOrigin, kId}), kBusy);
    }
}

TEST_F(ProjectReservationTest, AnUnusableRuntimeFolderCannotReserve) {
    std::filesystem::create_directories(root / "elsewhere");
    // The link leads to a real, usable directory, and is refused all the same: the runtime folder
    // must not be a symbolic link.
    std::filesystem::create_directory_symlink(root / "elsewhere", root / "runtime/korvel");
    EXPECT_EQ(korvel::testing::failureOf([] { hub::reserveProject(kOrigin, kId); }),
              "Cannot reserve this Cloud project");
}
