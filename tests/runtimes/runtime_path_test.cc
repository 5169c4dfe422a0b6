/*
 * Feeds a table of paths to checkRuntimePath and compares the failure text of each with the
 * expected one, where kNoFailure marks a path that must pass. Malformed paths and bad UTF-8 give a
 * fixed message; the unsafe, unexpected and reserved kinds add the refused path to theirs.
 */
#include "runtimes/runtime_path.h"

#include <gtest/gtest.h>

#include "tests/support/failure.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;

TEST(RuntimePath, Rules) {
    struct Case {
        std::string path;
        std::string message;
    };
    // The path is repeated in full even if one component is to blame: "a/.cache/x" gives "Unsafe
    // runtime path: a/.cache/x".
    const std::string unsafe = "Unsafe runtime path: ";
    const std::string unexpected = "Unexpected Engine entry: ";
    const std::string reserved = "Reserved runtime path: ";
    // 255 bytes in one component pass and 256 are unsafe, while 513 bytes get the "Invalid"
    // message, so the total length is judged before the component. Case does not matter:
    // "KORVEL.EXE" and "Con" are refused. For device names the part before the dot counts, without
    // trailing spaces, so "nul .log" is reserved, but "com10.txt" passes. The bytes C2 B2 are a
    // superscript two, which counts as a digit after "com".
    const Case cases[] = {
        {"bin/tool", kNoFailure},
        {"", "Invalid runtime path"},
        {std::string(513, 'a'), "Invalid runtime path"},
        {"/bin", "Invalid runtime path"},
        {"bin/", "Invalid runtime path"},
        {"bin//tool", "Invalid runtime path"},
        {"shaders\\uiPS.spv", "Invalid runtime path"},
        {"a:b", "Invalid runtime path"},
        {"a*b", "Invalid runtime path"},
        {"a?b", "Invalid runtime path"},
        {"a\"b", "Invalid runtime path"},
        {"a<b", "Invalid runtime path"},
        {"a>b", "Invalid runtime path"},
        {"a|b", "Invalid runtime path"},
        {"a/.cache/x", unsafe + "a/.cache/x"},
        {"a/./x", unsafe + "a/./x"},
        {"..", unsafe + ".."},
        {"name.", unsafe + "name."},
        {"name ", unsafe + "name "},
        {" name", unsafe + " name"},
        {"a\tb", unsafe + "a\tb"},
        {std::string(256, 'a'), unsafe + std::string(256, 'a')},
        {std::string(255, 'a'), kNoFailure},
        {"tools/KorvelHub.exe", unexpected + "tools/KorvelHub.exe"},
        {"KORVEL.EXE", unexpected + "KORVEL.EXE"},
        {"korvelmcp/x", unexpected + "korvelmcp/x"},
        {"KorvelHub", unexpected + "KorvelHub"},
        {"hub-assets/theme", unexpected + "hub-assets/theme"},
        {"KorvelHub.json", unexpected + "KorvelHub.json"},
        {"korvelassets.exe", unexpected + "korvelassets.exe"},
        {"KorvelLauncher.exe", unexpected + "KorvelLauncher.exe"},
        {"korvelhublauncher", unexpected + "korvelhublauncher"},
        {"ext/logic.VSIX", unexpected + "ext/logic.VSIX"},
        {"aux.dll", reserved + "aux.dll"},
        {"COM1.txt", reserved + "COM1.txt"},
        {"lpt0", reserved + "lpt0"},
        {"nul .log", reserved + "nul .log"},
        {"com\xC2\xB2", reserved + "com\xC2\xB2"},
        {"Con", reserved + "Con"},
        {"com10.txt", kNoFailure},
        {"console.log", kNoFailure},
        {"comx", kNoFailure},
        {"\xC3(", "Invalid UTF-8 path"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { checkRuntimePath(c.path); }), c.message) << c.path;
    }
    // The table sees only failures, so the returned value is checked here: an accepted path comes
    // back unchanged and still relative.
    EXPECT_EQ(checkRuntimePath("shaders/uiPS.spv"), fs::path("shaders/uiPS.spv"));
}

}  // namespace
}  // namespace hub
