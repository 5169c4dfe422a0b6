// The UI fonts chosen among the system's fonts: the system's sans-serif first, the theme's file
// names checked even then, links and missing fonts refused.
#include "gui/fonts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "render/ui/system_fonts.h"
#include "tests/gui/view_fixture.h"
#include "tests/support/failure.h"

namespace hub::testing {
namespace {

using korvel::testing::failureOf;

class UiFontsTest : public korvel::testing::TempHome {
protected:
    void TearDown() override {
        ::unsetenv("FONTCONFIG_FILE");
        TempHome::TearDown();
    }
};

TEST_F(UiFontsTest, TheSystemSansSerifWinsOverTheThemesFile) {
    useOnlyFonts(root);
    korvel::Theme theme;
    theme.font = "Symbola_hint.ttf";
    theme.emphasis = "Inter-Regular.otf";
    theme.symbols = "Symbola_hint.ttf";
    theme.weight = 380;
    const korvel::UiFonts fonts = resolveUiFonts(theme);
    EXPECT_EQ(fonts.regular, korvel::bestSystemFont("sans-serif", false));
    EXPECT_EQ(fonts.emphasis, korvel::bestSystemFont("sans-serif", true));
    EXPECT_EQ(fonts.symbols, fonts.regular);
    EXPECT_EQ(fonts.weight, 380);
    theme.symbols.clear();
    EXPECT_TRUE(resolveUiFonts(theme).symbols.empty());
}

TEST_F(UiFontsTest, ThemeNamesWithAFolderOrBadBytesAreRefusedEvenWhenFontsExist) {
    useOnlyFonts(root);
    for (const char* name : {"fonts/DejaVuSans.ttf", "..\\DejaVuSans.ttf", "C:DejaVuSans.ttf"}) {
        EXPECT_EQ(failureOf([&] { findUiFont(name, false); }), "Expected a font filename in the Hub theme") << name;
    }
    EXPECT_EQ(failureOf([&] { findUiFont("bad\xFF.ttf", true); }), "Invalid UTF-8 path");
}

TEST_F(UiFontsTest, LinksAndEmptyFolders) {
    std::filesystem::create_directories(root / "linked");
    std::filesystem::create_symlink(testFont("DejaVuSans.ttf"), root / "linked" / "DejaVuSans.ttf");
    useOnlyFonts(root, root / "linked");
    EXPECT_EQ(failureOf([&] { findUiFont("DejaVuSans.ttf", false); }), "No UI font found in the system fonts");

    std::filesystem::create_directories(root / "none");
    useOnlyFonts(root, root / "none");
    EXPECT_EQ(failureOf([&] { findUiFont("", false); }), "No UI font found in the system fonts");
}

}  // namespace
}  // namespace hub::testing
