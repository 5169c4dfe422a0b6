/*
 * Checks font listing and lookup against a fontconfig setup that names one folder, so the results
 * do not depend on the fonts installed on the machine. The fixture sets this up through an
 * environment variable before the body of a test runs and clears it afterwards.
 */
#include "render/ui/system_fonts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "tests/render/ui/test_fonts.h"
#include "tests/support/temp_home.h"

namespace korvel {
namespace {

// A fontconfig of the test's own that lists only the repository's test fonts.
class SystemFontsTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // The configuration is written into `root`, so the base SetUp has to run first.
        testing::useOnlyFonts(root);
    }
    void TearDown() override {
        ::unsetenv("FONTCONFIG_FILE");
        // The variable belongs to the whole process, so it is cleared before the base class ends
        // the test's folder.
        TempHome::TearDown();
    }
};

TEST_F(SystemFontsTest, ListsOnlyTheConfiguredFiles) {
    const std::vector<std::filesystem::path> files = systemFontFiles();
    // The whole data folder is listed, so adding a font file there changes this count.
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files.front().filename(), "DejaVuSans.ttf");
    for (const auto& file : files) EXPECT_EQ(file.parent_path(), testing::dejaVuSans().parent_path());
}

TEST_F(SystemFontsTest, FindsFilesByNameIgnoringCase) {
    // The extension is part of the name: "DejaVuSans" alone finds nothing.
    struct Case {
        const char* name;
        bool found;
    } cases[] = {{"DejaVuSans.ttf", true}, {"dejavusans.TTF", true}, {"Symbola_hint.ttf", true},
                 {"DejaVuSans", false},    {"segoeui.ttf", false},   {"", false}};
    for (const Case& c : cases) {
        const std::optional<std::filesystem::path> file = findSystemFont(c.name);
        EXPECT_EQ(file.has_value(), c.found) << c.name;
        if (file) {
            // A path built from the requested spelling "dejavusans.TTF" would not exist on a
            // case-sensitive file system, so this proves the file's real name came back.
            EXPECT_TRUE(std::filesystem::exists(*file));
        }
    }
}

TEST_F(SystemFontsTest, TheBestSansSerifIsAListedFile) {
    for (bool bold : {false, true}) {
        const std::optional<std::filesystem::path> file = bestSystemFont("sans-serif", bold);
        ASSERT_TRUE(file.has_value());
        // Which file wins is left to fontconfig's matching. The test pins just the folder.
        EXPECT_EQ(file->parent_path(), testing::dejaVuSans().parent_path());
    }
}

}  // namespace
}  // namespace korvel
