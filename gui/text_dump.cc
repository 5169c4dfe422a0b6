/*
 * Turns the texts drawn in one frame into a JSON string and stores it: writeTextDump passes what
 * textDump returns to the atomic writer, replacing an earlier dump.
 */
#include "gui/text_dump.h"

#include <fmt/format.h>

#include "core/atomic_file.h"
#include "core/json.h"

namespace hub {
namespace {

// The comparisons are strict, so boxes that only share an edge do not overlap: x 0 with width 10
// against x 10 gives 10 < 10, false.
bool overlaps(const ryx::Box& a, const ryx::Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The lowest byte is printed first, so 0x80332211 becomes "#11223380".
std::string colourText(std::uint32_t rgba) {
    return fmt::format("#{:02x}{:02x}{:02x}{:02x}", rgba & 0xFF, (rgba >> 8) & 0xFF, (rgba >> 16) & 0xFF, rgba >> 24);
}

}  // namespace

std::string textDump(const std::vector<drevo::DrawnText>& texts) {
    korvel::Json::Array entries;
    for (const drevo::DrawnText& drawn : texts) {
        // A text without a clip is kept wherever it lies.
        if (drawn.clip && !overlaps(drawn.box, *drawn.clip)) continue;
        entries.push_back(korvel::Json{{"text", drawn.text},
                                       {"x", static_cast<double>(drawn.box.x)},
                                       {"y", static_cast<double>(drawn.box.y)},
                                       {"w", static_cast<double>(drawn.box.width)},
                                       {"h", static_cast<double>(drawn.box.height)},
                                       {"color", colourText(drawn.colour)}});
    }
    return korvel::Json(std::move(entries)).dump();
}

void writeTextDump(const std::filesystem::path& path, const std::vector<drevo::DrawnText>& texts) {
    writeFileAtomic(path, textDump(texts), WriteMode::Replace);
}

}  // namespace hub
