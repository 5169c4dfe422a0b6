/*
 * Builds small project folders on disk, changes one thing at a time and checks the record that
 * Hub::readProject returns, or the exact text it fails with. The record draws on the manifest's
 * head, the optional KorvelVersion.txt, the optional cloud marker under .korvel and the write
 * times of selected files. Most tests go through read(), which makes a new Hub for each call, so a
 * change on disk between two calls shows in the second. The parser of version text and the check
 * for cloud copies in the history are also called directly, without a folder.
 */
#include <stdlib.h>
#include <sys/stat.h>

#include <stdexcept>

#include "core/hub.h"
#include "tests/support/failure.h"
#include "tests/support/project_folder.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using namespace korvel::testing;

class ProjectReadTest : public ProjectHome {
protected:
    Project read(const fs::path& path) const { return Hub(root / "program", root / "store").readProject(path); }
    fs::path project() const { return root / "Orbit"; }
};

TEST_F(ProjectReadTest, FolderOrManifestGivesTheRecord) {
    writeProject(project(), "Orbit", 3, "1.4.0");
    setWriteTime(project() / "Game.korvelproj", 1700000000);
    // Nothing here creates x, so Orbit/x/../ has to be reduced to Orbit as text before the disk is
    // asked. All three forms must end in the same plain manifest path.
    for (const fs::path& path : {project(), project() / "Game.korvelproj", project() / "x" / ".." / ""}) {
        const Project record = read(path);
        EXPECT_EQ(record.file, project() / "Game.korvelproj");
        EXPECT_EQ(record.name, "Orbit");
        EXPECT_EQ(record.version, "1.4.0");
        EXPECT_TRUE(record.exists);
        EXPECT_EQ(record.modified, 1700000000);
        // With no cloud marker and no history entry, the remaining fields keep their empty values.
        EXPECT_EQ(record.endpoint, "");
        EXPECT_EQ(record.role, "");
        EXPECT_EQ(record.cloudId, "");
        EXPECT_EQ(record.revision, 0);
        EXPECT_EQ(record.markerTime, 0);
        EXPECT_FALSE(record.favorite || record.workingCopy || record.preferProjectCover || record.opened != 0);
    }
    // The version file is optional: without it the version is empty and the read still succeeds.
    fs::remove(project() / "KorvelVersion.txt");
    EXPECT_EQ(read(project()).version, "");
}

TEST_F(ProjectReadTest, OnlyExistingKorvelprojFilesAreProjects) {
    writeFile(root / "Upper" / "Game.KORVELPROJ", "korvel-project 2 name \"Upper\"");
    EXPECT_EQ(read(root / "Upper" / "Game.KORVELPROJ").name, "Upper");
    writeFile(root / "Backup" / "Game.korvelproj.bak", "korvel-project 2 name \"Old\"");
    fs::create_directories(root / "Empty");
    fs::create_directories(root / "Folder.korvelproj");
    // The folder Upper is refused although its manifest opens by direct path, so the lookup inside
    // a folder does not accept the upper-case extension. The last path leads through
    // Folder.korvelproj back to root, which holds no manifest of its own.
    for (const fs::path& path : {root / "Backup" / "Game.korvelproj.bak", root / "Empty", root / "Upper",
                                 root / "Missing.korvelproj", root / "Folder.korvelproj" / ".."}) {
        EXPECT_EQ(failureOf([&] { read(path); }), "Select an existing .korvelproj") << path;
    }
    EXPECT_EQ(failureOf([&] { read(fs::path()); }), "Choose a directory or file");
}

TEST_F(ProjectReadTest, ManifestHeadIsReadLikeAStream) {
    struct Case {
        std::string manifest;
        std::string name;  // empty: refused
    };
    // The head is the word korvel-project, a format number, the word name and the name itself,
    // parted by blanks or line ends. Formats 2, 3 and 4 pass here, 1 does not. A quoted name may
    // hold escaped quotes and tabs; a bare one ends at the first blank, so Bare words gives Bare.
    // The name must be non-empty, valid UTF-8, which the overlong pair C0 AF is not. The stray FF
    // does no harm because it comes after a complete name.
    const Case cases[] = {
        {"korvel-project\n3\nname \"Orbit\"", "Orbit"},
        {"  korvel-project\t2 name \"Say \\\"hi\\\"\" rest is not read \xFF", "Say \"hi\""},
        {"korvel-project 3 name Bare words", "Bare"},
        {"korvel-project 4 name \"Tab\tand \xC3\xA4\"", "Tab\tand \xC3\xA4"},
        {"korvel-project 1 name \"Old\"", ""},
        {"korvel-project 3 name \"\"", ""},
        {"korvel-project 3 name \"\xC0\xAF\"", ""},
        {"korvel-project 3 name \"Unclosed", ""},
        {"korvel-project three name \"Orbit\"", ""},
        {"korvel-projects 3 name \"Orbit\"", ""},
        {"korvel-project 3 Name \"Orbit\"", ""},
        {"korvel-project 3 name", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        writeFile(project() / "Game.korvelproj", c.manifest);
        if (c.name.empty()) {
            // The message carries the manifest's path even though read() was given the folder.
            EXPECT_EQ(failureOf([&] { read(project()); }),
                      "Invalid project manifest: " + (project() / "Game.korvelproj").string())
                << c.manifest;
        } else {
            EXPECT_EQ(read(project()).name, c.name) << c.manifest;
        }
    }
    // The head is valid, but 29 + 65536 = 65565 bytes are over the size limit, so the file fails
    // as unreadable and not as an invalid manifest.
    writeFile(project() / "Game.korvelproj", "korvel-project 3 name \"Orbit\"" + std::string(65536, ' '));
    EXPECT_EQ(failureOf([&] { read(project()); }), "Cannot read " + (project() / "Game.korvelproj").string());
}

TEST(PinnedVersion, OneExactVersionWithOneLineEnding) {
    struct Case {
        std::string text;
        std::string version;  // empty: refused
    };
    // A leading UTF-8 byte order mark and one final LF or CRLF are dropped, and the rest must be
    // exactly one full version. A second LF, a lone CR, a leading blank or the two-part 1.4 is
    // refused, as is a text with nothing left after the mark.
    const Case cases[] = {
        {"1.4.0", "1.4.0"},
        {"1.4.0\n", "1.4.0"},
        {"1.4.0\r\n", "1.4.0"},
        {"\xEF\xBB\xBF"
         "2.0.0-rc.1\r\n",
         "2.0.0-rc.1"},
        {"1.4.0\n\n", ""},
        {"1.4.0\r", ""},
        {" 1.4.0", ""},
        {"1.4", ""},
        {"1.4.0\n1.5.0", ""},
        {"", ""},
        {"\n", ""},
        {"\xEF\xBB\xBF", ""},
    };
    for (const Case& c : cases) {
        if (c.version.empty()) {
            // EXPECT_THROW checks the type alone, so the inner catch compares the message and
            // throws again. Without the rethrow the outer macro would see no exception and fail.
            EXPECT_THROW(
                {
                    try {
                        parsePinnedVersion(c.text);
                    } catch (const std::invalid_argument& error) {
                        EXPECT_STREQ(error.what(), "Expected one exact engine version in KorvelVersion.txt");
                        throw;
                    }
                },
                std::invalid_argument)
                << c.text;
        } else {
            EXPECT_EQ(parsePinnedVersion(c.text), c.version) << c.text;
        }
    }
}

TEST_F(ProjectReadTest, BadPinMakesTheProjectUnreadable) {
    writeProject(project());
    writeFile(project() / "KorvelVersion.txt",
              "\xEF\xBB\xBF"
              "1.4.0\r\n");
    EXPECT_EQ(read(project()).version, "1.4.0");
    // A bad version file fails the whole read; it is not treated like a missing one.
    writeFile(project() / "KorvelVersion.txt", "1.4.0\n\n");
    EXPECT_EQ(failureOf([&] { read(project()); }), "Expected one exact engine version in KorvelVersion.txt");
    // 5 + 124 = 129 bytes exceed the limit for this file, so the size is reported and not the
    // trailing blanks.
    writeFile(project() / "KorvelVersion.txt", "1.4.0" + std::string(124, ' '));
    EXPECT_EQ(failureOf([&] { read(project()); }), "Cannot read " + (project() / "KorvelVersion.txt").string());
    fs::remove(project() / "KorvelVersion.txt");
    // A folder under this name is an error, whereas no entry at all gives an empty version.
    fs::create_directories(project() / "KorvelVersion.txt");
    EXPECT_EQ(failureOf([&] { read(project()); }), "Cannot read " + (project() / "KorvelVersion.txt").string());
}

TEST_F(ProjectReadTest, CloudMarkerGivesTheLink) {
    writeProject(project());
    // A marker with viewer false reads as Draft, one with viewer true as Published. The endpoint
    // holds the marker's server only if that is the configured one; otherwise it holds a fixed
    // text.
    writeMarker(project(), cloudMarker(kCloudId, 1, 0, false, ""));
    struct stat info {};
    // The expected time comes from the file itself, so a failed stat has to end the test here;
    // info would otherwise stay zero.
    ASSERT_EQ(::stat((project() / ".korvel" / "project.remote.json").c_str(), &info), 0);
    Project record = read(project());
    EXPECT_EQ(record.cloudId, kCloudId);
    EXPECT_EQ(record.revision, 1);
    EXPECT_EQ(record.role, "Draft");
    EXPECT_EQ(record.endpoint, "Other cloud server");
    // The time is counted in steps of 100 nanoseconds from a point 11644473600 seconds before the
    // Unix epoch. A write time of 1 s and 250 ns gives 116444736010000000 + 2.
    EXPECT_EQ(record.markerTime, (info.st_mtim.tv_sec + 11644473600) * 10000000 + info.st_mtim.tv_nsec / 100);
    EXPECT_FALSE(record.workingCopy);

    writeMarker(project(), cloudMarker(kCloudId, 4, 4, true, kCloudOrigin));
    record = read(project());
    EXPECT_EQ(record.role, "Published");
    EXPECT_EQ(record.endpoint, kCloudOrigin);
    EXPECT_FALSE(record.workingCopy);

    writeMarker(project(), cloudMarker(kCloudId, 4, 4, true, "https://other.example.test"));
    EXPECT_EQ(read(project()).endpoint, "Other cloud server");

    // A server setting that cannot be resolved leaves the link on another server.
    ::setenv("KORVEL_CLOUD_URL", "ftp://cloud.example.test", 1);
    writeMarker(project(), cloudMarker(kCloudId, 4, 4, true, kCloudOrigin));
    EXPECT_EQ(read(project()).endpoint, "Other cloud server");

    // A folder in the marker's place counts as no link: the read succeeds and does not even report
    // another server.
    fs::remove_all(project() / ".korvel");
    fs::create_directories(project() / ".korvel" / "project.remote.json");
    EXPECT_EQ(read(project()).endpoint, "");
}

TEST_F(ProjectReadTest, BadMarkersAreRefused) {
    writeProject(project());
    const fs::path marker = project() / ".korvel" / "project.remote.json";
    struct Case {
        // Runs inside the loop, after the previous case has been cleared away; building the table
        // writes nothing.
        std::function<void()> arrange;
        std::string message;
    };
    // The revision must be at least 1 and the published number between 0 and the revision. For a
    // viewer the two must be equal, so revision 3 with 2 published fails. The ID is lower-case
    // hexadecimal in groups of 8-4-4-4-12; one bad ID has capitals, the other only 11 digits in
    // its last group.
    const Case cases[] = {
        {[&] { writeMarker(project(), cloudMarker(kCloudId, 3, 2, true, kCloudOrigin)); },
         "Invalid Cloud project revision"},
        {[&] { writeMarker(project(), cloudMarker(kCloudId, 0, 0, false, kCloudOrigin)); },
         "Invalid Cloud project revision"},
        {[&] { writeMarker(project(), cloudMarker(kCloudId, 2, 3, false, kCloudOrigin)); },
         "Invalid Cloud project revision"},
        {[&] { writeMarker(project(), cloudMarker(kCloudId, 2, -1, false, kCloudOrigin)); },
         "Invalid Cloud project revision"},
        {[&] { writeMarker(project(), cloudMarker("0123ABCD-4567-89ef-0123-456789abcdef", 1, 0, false, "")); },
         "Invalid cloud project ID"},
        {[&] { writeMarker(project(), cloudMarker("0123abcd-4567-89ef-0123-456789abcde", 1, 0, false, "")); },
         "Invalid cloud project ID"},
        {[&] {
             writeMarker(project(), Json{{"revision", 1}, {"published", 0}, {"viewer", false}});
         },
         "Invalid cloud project ID"},
        {[&] {
             // A missing viewer is an error and is not taken as false.
             writeMarker(project(), Json{{"project", kCloudId}, {"revision", 1}, {"published", 0}});
         },
         "Missing JSON property 'viewer'"},
        {[&] {
             // A number in quotes is not converted. In the case after this one the text stops
             // after 11 bytes, so the parser fails at offset 11, where the value should begin.
             writeMarker(project(),
                         Json{{"project", kCloudId}, {"revision", "1"}, {"published", 0}, {"viewer", false}});
         },
         "Expected integer"},
        {[&] { writeFile(marker, "{\"project\":"); }, "Expected decimal digits at byte 11"},
        {[&] { writeFile(marker, cloudMarker(kCloudId, 1, 0, false, std::string(4096, 'x')).dump()); },
         "Cannot read " + marker.string()},
        {[&] {
             writeMarker(project(), cloudMarker(kCloudId, 1, 0, false, ""));
             // The marker's content is good; a second hard link to the file is enough to have it
             // refused.
             fs::create_hard_link(marker, root / "second-name.json");
         },
         "Invalid Cloud project marker"},
        {[&] {
             writeMarker(root / "elsewhere", cloudMarker(kCloudId, 1, 0, false, ""));
             // The marker is good but reached through a linked .korvel, so the message names the
             // folder. In the next case the folder is real and only the marker is a link, so the
             // message names the file.
             fs::create_directory_symlink(root / "elsewhere" / ".korvel", project() / ".korvel");
         },
         "Expected an ordinary local folder: " + (project() / ".korvel").string()},
        {[&] {
             writeMarker(root / "elsewhere", cloudMarker(kCloudId, 1, 0, false, ""));
             fs::create_directories(project() / ".korvel");
             fs::create_symlink(root / "elsewhere" / ".korvel" / "project.remote.json", marker);
         },
         "Expected an ordinary local file: " + marker.string()},
    };
    for (const Case& c : cases) {
        // remove_all deletes a symbolic link and not its target. The calls that create links throw
        // if the name is taken, so leftovers must go before the next case is arranged.
        fs::remove_all(project() / ".korvel");
        fs::remove_all(root / "elsewhere");
        fs::remove(root / "second-name.json");
        c.arrange();
        EXPECT_EQ(failureOf([&] { read(project()); }), c.message);
    }
}

TEST_F(ProjectReadTest, WorkingCopyStandsAtItsCanonicalPlace) {
    struct Case {
        std::string kind;
        std::string folder;
        bool viewer;
        bool workingCopy;
    };
    // With the marker at revision 3, an Author folder counts for the numbers 1 to 3, a Published
    // folder only for 3. Author needs a marker without viewer, Published one with it. The number
    // must be in its shortest form, so 03 and +3 do not count, and 99999999999999999999, too large
    // for 64 bits, gives false and not an error.
    const Case cases[] = {
        {"Author", "1", false, true},    {"Author", "2", false, true},
        {"Author", "3", false, true},    {"Author", "0", false, false},
        {"Author", "03", false, false},  {"Author", "4", false, false},
        {"Author", "+3", false, false},  {"Published", "3", true, true},
        {"Published", "2", true, false}, {"Published", "3", false, false},
        {"Author", "3", true, false},    {"Author", "99999999999999999999", false, false},
    };
    for (const Case& c : cases) {
        const fs::path folder = cloudCopyFolder(root / "data", kCloudOrigin, kCloudId, c.kind, c.folder);
        writeProject(folder);
        // A viewer's marker needs equal numbers, or the read would fail instead of answering
        // false.
        writeMarker(folder, cloudMarker(kCloudId, 3, c.viewer ? 3 : 1, c.viewer, kCloudOrigin));
        EXPECT_EQ(read(folder).workingCopy, c.workingCopy) << c.kind << "/" << c.folder << " " << c.viewer;
        fs::remove_all(root / "data" / "Korvel");
    }

    // The key names the server and the project; a copy of another server is never one.
    const fs::path foreign = cloudCopyFolder(root / "data", "https://other.example.test", kCloudId, "Author", "3");
    writeProject(foreign);
    // Path and marker agree here, but on a server that is not the configured one.
    writeMarker(foreign, cloudMarker(kCloudId, 3, 1, false, "https://other.example.test"));
    EXPECT_FALSE(read(foreign).workingCopy);
    // Now the marker names the configured server, while the folder's key still stems from the
    // other, so the two disagree.
    writeMarker(foreign, cloudMarker(kCloudId, 3, 1, false, kCloudOrigin));
    EXPECT_FALSE(read(foreign).workingCopy);

    // The place lies beside the default storage folder even when another one is in force.
    ::setenv("KORVEL_HUB_HOME", (root / "store").c_str(), 1);
    const fs::path copy = cloudCopyFolder(root / "data", kCloudOrigin, kCloudId, "Author", "3");
    writeProject(copy);
    writeMarker(copy, cloudMarker(kCloudId, 3, 1, false, kCloudOrigin));
    EXPECT_TRUE(read(copy).workingCopy);
    ::unsetenv("KORVEL_HUB_HOME");
}

TEST(CloudCopyEntry, JudgedByThePathAlone) {
    const std::string key(64, 'a');
    struct Case {
        Json entry;
        bool passes;
    };
    // Only the end of the path matters: a folder of 64 key characters, then Author or Published,
    // also in lower case, then two more parts that are not checked, so x/y passes. A 65th
    // character, another kind or a missing level fails. A hidden entry does not count, and a
    // missing flag means false. An entry without a file gives false, not an error.
    const Case cases[] = {
        {Json{{"file", "/d/" + key + "/Author/3/Game.korvelproj"}}, true},
        {Json{{"file", "/d/" + key + "/published/1/Other.korvelproj"}}, true},
        {Json{{"file", key + "/Author/x/y"}}, true},
        {Json{{"file", "/d/" + key + "/Author/3/Game.korvelproj"}, {"hidden", true}}, false},
        {Json{{"file", "/d/" + key + "/Author/3/Game.korvelproj"}, {"hidden", false}}, true},
        {Json{{"file", "/d/" + key + "b/Author/3/Game.korvelproj"}}, false},
        {Json{{"file", "/d/" + key + "/Drafts/3/Game.korvelproj"}}, false},
        {Json{{"file", "/d/" + key + "/Author/Game.korvelproj"}}, false},
        {Json{{"name", "no file"}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(isCloudCopyEntry(c.entry), c.passes) << c.entry.dump();
    EXPECT_EQ(failureOf([] {
                  isCloudCopyEntry(Json{{"file", "/d/\xFF/Author/3/Game.korvelproj"}});
              }),
              "Invalid UTF-8 path");
    // The path /x would not match anyway, but a flag of the wrong type still fails.
    EXPECT_EQ(failureOf([] { isCloudCopyEntry(Json{{"file", "/x"}, {"hidden", "yes"}}); }), "Expected boolean");
}

TEST_F(ProjectReadTest, ModifiedIsTheNewestKeyFile) {
    struct Case {
        int format;
        std::string newest;  // relative to the project folder; its time is the expected one
        std::int64_t expected;
    };
    // The entry under test has time 1000 and the manifest 100, so 1000 means the place is scanned
    // and 100 that it is not. Format 2 has its folders at the top, format 3 below Assets. Scripts
    // is read one level deep, so Scripts/sub/deep.ks is missed. Assets/Materials goes one level
    // further: sub/m.mat counts, sub/deeper/m.mat does not.
    const Case cases[] = {
        {2, "Input.actions", 1000},
        {2, "Scenes/a.scene", 1000},
        {2, "Scripts/sub", 1000},
        {2, "Scripts/sub/deep.ks", 100},
        {2, "Materials/m.mat", 100},
        {2, "Assets/Scenes/a.scene", 100},
        {3, "Assets/Scenes/a.scene", 1000},
        {3, "Assets/Materials/m.mat", 1000},
        {3, "Assets/Materials/sub/m.mat", 1000},
        {3, "Assets/Materials/sub/deeper/m.mat", 100},
        {3, "Scenes/a.scene", 100},
        {3, "Assets/Other/a", 100},
    };
    for (const Case& c : cases) {
        fs::remove_all(project());
        writeProject(project(), "Orbit", c.format);
        writeFile(project() / c.newest, "");
        setWriteTime(project() / c.newest, 1000);
        // Creating the file gave its folders the current time. Setting them to 50 after the write
        // keeps them older than the manifest. For Input.actions the parent is already the project
        // folder and the loop does nothing.
        for (fs::path folder = (project() / c.newest).parent_path(); folder != project();
             folder = folder.parent_path()) {
            setWriteTime(folder, 50);
        }
        setWriteTime(project() / "Game.korvelproj", 100);
        EXPECT_EQ(read(project()).modified, c.expected) << c.format << " " << c.newest;
    }
}

TEST_F(ProjectReadTest, LinkedFoldersAreNeitherCountedNorEntered) {
    writeProject(project(), "Orbit", 3);
    setWriteTime(project() / "Game.korvelproj", 100);
    writeFile(root / "shared" / "Scripts" / "a.ks", "");
    setWriteTime(root / "shared" / "Scripts" / "a.ks", 1000);
    setWriteTime(root / "shared" / "Scripts", 1000);
    fs::create_directories(project() / "Assets");
    // The target and its file both have time 1000, so following the link would give 1000 in place
    // of the manifest's 100.
    fs::create_directory_symlink(root / "shared" / "Scripts", project() / "Assets" / "Scripts");
    fs::create_directories(project() / "Assets" / "Scenes");
    setWriteTime(project() / "Assets" / "Scenes", 50);
    // A linked file in a real folder is skipped too. Adding the link also moves the write time of
    // Scenes to the present, so a result of 100 shows that the time of Scenes itself does not
    // count.
    fs::create_symlink(root / "shared" / "Scripts" / "a.ks", project() / "Assets" / "Scenes" / "link.scene");
    EXPECT_EQ(read(project()).modified, 100);

    // A linked Assets folder stops the scan at once.
    fs::remove_all(project() / "Assets");
    writeFile(root / "shared" / "Assets" / "Scenes" / "a.scene", "");
    setWriteTime(root / "shared" / "Assets" / "Scenes" / "a.scene", 1000);
    fs::create_directory_symlink(root / "shared" / "Assets", project() / "Assets");
    EXPECT_EQ(read(project()).modified, 100);
    // A linked Assets folder is passed over without an error, unlike a linked .korvel folder,
    // which makes the read fail.
    EXPECT_EQ(failureOf([&] { read(project()); }), kNoFailure);
}

}  // namespace
}  // namespace hub
