// The text dump tests read from the built program: what stays in, and its exact form.
#include "gui/text_dump.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "tests/support/temp_home.h"

namespace hub {
namespace {

// The colour holds red in its lowest byte: 0xFF3322AA is AA, 22, 33, FF from the low end, which
// the dump writes as "#aa2233ff".
drevo::DrawnText text(const char* shown, ryx::Box box, std::optional<ryx::Box> clip) {
    return drevo::DrawnText{shown, box, 0xFF3322AAu, drevo::TextStyle{}, clip};
}

// "half" spans 90 to 110 across a clip ending at 100 and stays. "below" starts at y 100, exactly
// on the edge, and touching is not overlapping. An empty clip hides its text wherever it lies.
TEST(TextDumpTest, TextsWhollyOutsideTheirClipAreLeftOut) {
    const std::vector<drevo::DrawnText> texts{
        text("free", {1.5f, 2, 30, 10}, std::nullopt),
        text("inside", {10, 10, 20, 10}, ryx::Box{0, 0, 100, 100}),
        text("half", {90, 95, 20, 10}, ryx::Box{0, 0, 100, 100}),
        text("below", {10, 100, 20, 10}, ryx::Box{0, 0, 100, 100}),
        text("scrolled away", {10, -30, 20, 10}, ryx::Box{0, 0, 100, 100}),
        text("empty clip", {10, 10, 20, 10}, ryx::Box{10, 10, 0, 0}),
    };
    const korvel::Json dump = korvel::Json::parse(textDump(texts));
    std::vector<std::string> shown;
    for (const korvel::Json& entry : dump.asArray()) shown.push_back(entry.at("text").asString());
    EXPECT_EQ(shown, (std::vector<std::string>{"free", "inside", "half"}));
    // Compared as a string, which also fixes the order of the keys and that 30 is written without
    // a fraction.
    EXPECT_EQ(textDump({texts[0]}),
              R"([{"color":"#aa2233ff","h":10,"text":"free","w":30,"x":1.5,"y":2}])");
    EXPECT_EQ(textDump({}), "[]");
}

class TextDumpFileTest : public korvel::testing::TempHome {};

TEST_F(TextDumpFileTest, TheFileIsReplacedWhole) {
    const std::filesystem::path path = root / "texts.json";
    writeText(path, "old");
    writeTextDump(path, {text("free", {0, 0, 1, 1}, std::nullopt)});
    EXPECT_EQ(korvel::Json::parse(readText(path)).asArray().size(), 1u);
    // texts.json is one of the four entries. A temporary file left behind by the write would make
    // a fifth.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()), 4);
}

}  // namespace
}  // namespace hub
