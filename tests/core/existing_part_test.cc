/*
 * Checks how a path is resolved when only its first part exists: links in that part are followed,
 * and the missing rest is appended with its dots worked out. When the walk cannot go on, the
 * result names the entry that stopped it, drops what follows and gives the reason.
 */
#include "core/existing_part.h"

#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using Stop = ResolvedPath::Stop;

class ExistingPartTest : public korvel::testing::TempHome {};

TEST_F(ExistingPartTest, ResolvesLinksAsRealpathAndKeepsTheMissingRest) {
    writeText(root / "file", "x");
    fs::create_directories(root / "real" / "sub");
    fs::create_directory_symlink(root / "real", root / "linked");
    fs::create_directory_symlink(root / "real" / "sub", root / "to-sub");
    // A relative target counts from the folder that holds the link, so this one leads to real/sub.
    fs::create_directory_symlink("sub", root / "real" / "relative");
    fs::create_directory_symlink(root / "round", root / "loop");
    fs::create_directory_symlink(root / "loop", root / "round");
    fs::create_symlink(root / "nowhere", root / "dangling");
    struct Case {
        fs::path path;
        fs::path expected;
        Stop stop;
    };
    // linked/loop/x passes because real has no entry named loop; only root/loop is circular. A
    // name of 300 bytes exceeds the usual limit of 255, so looking it up fails with an error
    // instead of reporting it absent.
    const Case cases[] = {
        {root / "real" / "sub", root / "real" / "sub", Stop::None},
        {root / "linked" / "sub" / "new", root / "real" / "sub" / "new", Stop::None},
        {root / "linked" / "relative", root / "real" / "sub", Stop::None},
        // A parent is taken after the link is resolved, as realpath takes it.
        {root / "to-sub" / "..", root / "real", Stop::None},
        {root / "." / "missing" / "a" / ".." / "b" / "", root / "missing" / "b", Stop::None},
        {root / "file" / "below", root / "file" / "below", Stop::None},
        {root / "linked" / "loop" / "x", root / "real" / "loop" / "x", Stop::None},
        {root / "loop" / "x", root / "loop", Stop::Link},
        {root / "dangling" / "x", root / "dangling", Stop::Link},
        {root / std::string(300, 'n') / "x", root / std::string(300, 'n'), Stop::Unreadable},
    };
    for (const Case& c : cases) {
        const ResolvedPath resolved = resolveExistingPart(c.path);
        EXPECT_EQ(resolved.path, c.expected) << c.path;
        EXPECT_EQ(resolved.stop, c.stop) << c.path;
    }
}

}  // namespace
}  // namespace hub
