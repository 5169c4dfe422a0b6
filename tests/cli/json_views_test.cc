/*
 * Pins the exact JSON text made by projectJson, launchPlanJson, releaseJson and installJson. Whole
 * dumps are compared, so an added, renamed or dropped key fails a test. Keys appear in
 * alphabetical order, and unset project fields are written as empty strings, false or 0 instead of
 * being left out.
 */
#include "cli/json_views.h"

#include <gtest/gtest.h>

#include <system_error>

namespace {

using korvel::Json;

TEST(JsonViewsTest, AProjectWithoutALinkShowsEveryMember) {
    hub::Project project;
    project.file = "/p/Game/Game.korvelproj";
    project.name = "Game";
    project.exists = true;
    project.modified = 1700000000;
    // markerTime and workingCopy are given non-default values but have no key in the expected
    // text, so they must stay out of the output.
    project.markerTime = 5;
    project.workingCopy = true;
    EXPECT_EQ(hub::projectJson(project).dump(),
              "{\"cloudId\":\"\",\"endpoint\":\"\",\"exists\":true,\"favorite\":false,"
              "\"file\":\"/p/Game/Game.korvelproj\",\"modified\":1700000000,\"name\":\"Game\",\"opened\":0,"
              "\"revision\":0,\"role\":\"\",\"version\":\"\"}");
}

TEST(JsonViewsTest, ALinkedProjectShowsItsCloudFields) {
    hub::Project project;
    project.file = "/p/g/Game.korvelproj";
    project.name = "g";
    project.version = "1.2.0";
    project.endpoint = "https://cloud.example";
    project.role = "Draft";
    project.favorite = true;
    project.opened = 42;
    project.cloudId = "0b1c2d3e-0000-4000-8000-000000000000";
    project.revision = 9;
    EXPECT_EQ(hub::projectJson(project).dump(),
              "{\"cloudId\":\"0b1c2d3e-0000-4000-8000-000000000000\",\"endpoint\":\"https://cloud.example\","
              "\"exists\":false,\"favorite\":true,\"file\":\"/p/g/Game.korvelproj\",\"modified\":0,\"name\":\"g\","
              "\"opened\":42,\"revision\":9,\"role\":\"Draft\",\"version\":\"1.2.0\"}");
}

TEST(JsonViewsTest, APlanKeepsLinksInItsArgumentsAndHidesThemInItsCommand) {
    // The args array keeps the link because it is what gets run. The command string is for
    // display: the link becomes <link>, and "a b" is quoted to remain one argument.
    const korvel::LaunchCommand plan{"/e/KorvelEditor", "/p", {"--open", "korvel-project://cloud/x", "a b"}};
    EXPECT_EQ(hub::launchPlanJson(plan).dump(),
              "{\"args\":[\"--open\",\"korvel-project://cloud/x\",\"a b\"],"
              "\"command\":\"/e/KorvelEditor --open <link> \\\"a b\\\"\",\"cwd\":\"/p\",\"exe\":\"/e/KorvelEditor\"}");
}

TEST(JsonViewsTest, ReleasesAndInstallationsShowTheirListedFields) {
    // The size needs more than 32 bits and must come out undamaged; the last value, "ab", is not
    // shown.
    EXPECT_EQ(hub::releaseJson({"1.2.0", "preview", 123456789012, "ab"}).dump(),
              "{\"bytes\":123456789012,\"channel\":\"preview\",\"version\":\"1.2.0\"}");
    hub::Runtime runtime{"/h/versions/1.2.0", "1.2.0", "stable", false, true, true, true, true};
    EXPECT_EQ(hub::installJson(runtime).dump(),
              "{\"bin\":\"/h/versions/1.2.0\",\"bundled\":false,\"channel\":\"stable\",\"default\":true,"
              "\"managed\":true,\"ready\":true,\"version\":\"1.2.0\"}");
}

TEST(JsonViewsTest, PathsOutsideUtf8AreRefused) {
    hub::Runtime runtime;
    // A lone E9 byte is Latin-1, not valid UTF-8, so the path cannot be written as JSON text and
    // has to throw.
    runtime.bin = "/h/latin1-\xE9";
    EXPECT_THROW(hub::installJson(runtime), std::system_error);
}

}  // namespace
