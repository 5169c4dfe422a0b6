/*
 * Runs theme texts through parseTheme and theme files through loadTheme, checking the values, the
 * defaults and the exact error messages. A malformed text raises std::invalid_argument with line
 * and key, while a file that can't be opened or read raises std::runtime_error with its path. The
 * tests rely on that split, since their helpers catch one type each and let the other escape as a
 * failure.
 */
#include "render/ui/theme.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_home.h"

namespace {

// Returns the message of the parse failure, or an empty string when the text is accepted. An
// exception of another type passes through and fails the test.
std::string parseError(const std::string& text) {
    try {
        korvel::parseTheme(text);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "";
}

TEST(ParseTheme, EmptyTextsGiveTheDefaults) {
    // The three bytes EF BB BF are the UTF-8 byte order mark, which must not count as content or
    // as part of the first key.
    for (const char* text : {"", "\xEF\xBB\xBF", "\xEF\xBB\xBF// only a comment\n\n  \t\r\n", "\n\n"}) {
        const korvel::Theme theme = korvel::parseTheme(text);
        EXPECT_EQ(theme.name, "Blush");
        // Colours are stored with red in the lowest byte and alpha in the highest, so 0xFFF7F2FA
        // is #FAF2F7 at full opacity.
        EXPECT_EQ(theme.paper, 0xFFF7F2FAu);
        EXPECT_EQ(theme.accent, 0xFF8324F6u);
        EXPECT_EQ(theme.scale, 1.0f);
        EXPECT_EQ(theme.tracking, 0.65f);
        EXPECT_EQ(theme.weight, 400.0f);
        EXPECT_EQ(theme.emphasisWeight, 700.0f);
        EXPECT_TRUE(theme.font.empty());
    }
}

TEST(ParseTheme, RefusesEveryMalformedLineWithItsNumberAndKey) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"scale = 1.7", "theme line 1 (scale): expected a number in [0.650000, 1.600000]"},
        {"name = A\n\nheading = 50", "theme line 3 (heading): expected a number in [8.000000, 40.000000]"},
        {"tracking = -0.6", "theme line 1 (tracking): expected a number in [-0.500000, 4.000000]"},
        {"gap = +40", "theme line 1 (gap): expected a number in [4.000000, 100.000000]"},
        {"gap = 40px", "theme line 1 (gap): expected a number in [4.000000, 100.000000]"},
        {"gap = .5e1", "theme line 1 (gap): expected a number in [4.000000, 100.000000]"},
        {"gap = 40.", "theme line 1 (gap): expected a number in [4.000000, 100.000000]"},
        {"gap = 4e", "theme line 1 (gap): expected a number in [4.000000, 100.000000]"},
        {"gap = inf", "theme line 1 (gap): expected a number in [4.000000, 100.000000]"},
        {"gap = nan", "theme line 1 (gap): expected a number in [4.000000, 100.000000]"},
        {"weight = 1e400", "theme line 1 (weight): expected a number in [1.000000, 1000.000000]"},
        {"weight = 0x10", "theme line 1 (weight): expected a number in [1.000000, 1000.000000]"},
        {"weight = 1 000", "theme line 1 (weight): expected a number in [1.000000, 1000.000000]"},
        {"paper = #fff", "theme line 1 (paper): expected #RRGGBB"},
        {"paper = FAF2F7", "theme line 1 (paper): expected #RRGGBB"},
        {"paper = #FAF2F7A", "theme line 1 (paper): expected #RRGGBB"},
        {"paper = #FAF2G7", "theme line 1 (paper): expected #RRGGBB"},
        {"radius = 1\nradius = 2", "theme line 2 (radius): duplicate key"},
        {"Radius = 2", "theme line 1 (Radius): unknown key"},
        {"colour = #000000", "theme line 1 (colour): unknown key"},
        {"= 5", "theme line 1 (): expected key = value"},
        {"  =", "theme line 1 (): expected key = value"},
        {"name =", "theme line 1 (name): empty value"},
        {"font = \t\r", "theme line 1 (font): empty value"},
        {"# comment", "theme line 1 (# comment): expected key = value"},
        {"just words", "theme line 1 (just words): expected key = value"},
        {"// fine\r\n\r\nscale 1", "theme line 3 (scale 1): expected key = value"},
        {"\xEF\xBB\xBFlabel = 6.99", "theme line 1 (label): expected a number in [7.000000, 30.000000]"},
    };
    // Messages are compared whole, so changing the wording or the six decimals of the bounds
    // breaks these cases.
    for (const Case& c : cases) EXPECT_EQ(parseError(c.text), c.message) << c.text;
}

TEST(ParseTheme, TakesValuesAsTheRulesWrite) {
    // Blanks around key and value and a carriage return at the line end are dropped. A line is
    // split at its first equals sign, so the name keeps the second one. Text after // belongs to
    // the value unless the line starts with it. The last line needs no line break.
    const korvel::Theme theme = korvel::parseTheme(
        "\xEF\xBB\xBF"
        "// a comment\n"
        "  scale \t=  1.25 \r\n"
        "tracking = -0.5\n"
        "weight = 1e3\n"
        "emphasisWeight = 650.5E-0\n"
        "inset = 0\n"
        "paper = #0a1b2C\n"
        "name = A = B // not a comment\n"
        "font=Inter-roman.var.ttf");
    EXPECT_EQ(theme.scale, 1.25f);
    EXPECT_EQ(theme.tracking, -0.5f);
    EXPECT_EQ(theme.weight, 1000.0f);
    EXPECT_EQ(theme.emphasisWeight, 650.5f);
    EXPECT_EQ(theme.inset, 0.0f);
    // #0a1b2C has red 0A, green 1B and blue 2C. Red goes into the lowest byte and alpha is filled
    // with FF, giving 0xFF2C1B0A. Hex digits may be of either case.
    EXPECT_EQ(theme.paper, 0xFF2C1B0Au);
    EXPECT_EQ(theme.name, "A = B // not a comment");
    EXPECT_EQ(theme.font, "Inter-roman.var.ttf");
    EXPECT_EQ(theme.heading, 16.0f);  // untouched keys keep their defaults
}

TEST(ParseTheme, RangeBoundsAreInclusive) {
    // As a float 0.65 lies slightly below the decimal value, and 1.6 below lies slightly above it.
    // Testing a rounded float against a double bound would therefore refuse both limits. Keys
    // without an expectation, such as `heading`, are covered by the parse not throwing.
    const korvel::Theme low = korvel::parseTheme("scale = 0.65\nheading = 8\ndisplay = 16\nstroke = 0.4");
    EXPECT_EQ(low.scale, 0.65f);
    EXPECT_EQ(low.stroke, 0.4f);
    const korvel::Theme high = korvel::parseTheme("scale = 1.6\nheading = 40\ndisplay = 128\ngain = 5");
    EXPECT_EQ(high.scale, 1.6f);
    EXPECT_EQ(high.display, 128.0f);
}

TEST(ShippedTheme, NocturneParsesAsADarkThemeNamingItsFontFiles) {
    const korvel::Theme theme =
        korvel::loadTheme(std::filesystem::path(KORVEL_TEST_DATA_DIR) / "../../render/assets/nocturne.theme");
    EXPECT_EQ(theme.name, "Nocturne");
    // Adds the three colour channels and leaves alpha out. It is a rough brightness from 0 to 765,
    // good enough to tell dark from light.
    const auto luminance = [](uint32_t colour) {
        return (colour & 0xFF) + (colour >> 8 & 0xFF) + (colour >> 16 & 0xFF);
    };
    EXPECT_LT(luminance(theme.paper), luminance(theme.ryx));
    // A sum below 192 means the channels average less than 64 of 255.
    EXPECT_LT(luminance(theme.paper), 3u * 64u);
    for (const std::string& font : {theme.font, theme.emphasis, theme.symbols}) {
        EXPECT_FALSE(font.empty());
        // The theme must give plain file names, with no folder in front.
        EXPECT_EQ(font.find('/'), std::string::npos) << font;
    }
}

using LoadTheme = korvel::testing::TempHome;

TEST_F(LoadTheme, RefusesMissingEmptyAndUnreadableFiles) {
    // Catches std::runtime_error and returns its text. std::invalid_argument is not derived from
    // it, so a parse error can't be mistaken for a file error here.
    const auto message = [](const std::filesystem::path& path) -> std::string {
        try {
            korvel::loadTheme(path);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "";
    };
    const std::filesystem::path missing = root / "missing.theme";
    EXPECT_EQ(message(missing), "Cannot open theme " + missing.string());
    const std::filesystem::path empty = root / "empty.theme";
    writeText(empty, "");
    // An empty file is an error, although parseTheme accepts an empty text and returns the
    // defaults.
    EXPECT_EQ(message(empty), "Cannot read theme " + empty.string());
    // A directory can be opened on Linux but not read, so it gets the read message and not the
    // open one.
    EXPECT_EQ(message(root), "Cannot read theme " + root.string());
    const std::filesystem::path good = root / "good.theme";
    writeText(good, "name = Mine\n");
    EXPECT_EQ(korvel::loadTheme(good).name, "Mine");
    writeText(good, "name = Mine\nname = Again\n");
    // The parser's exception must reach the caller of loadTheme with its type unchanged.
    EXPECT_THROW(korvel::loadTheme(good), std::invalid_argument);
}

}  // namespace
