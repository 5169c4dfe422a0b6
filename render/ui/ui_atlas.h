// The one texture of the UI: a white block, glyph tiles packed in shelves and sprites in a
// grid of cells, with a revision and the rectangles changed since the frame began.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "render/image/image.h"
#include "render/ui/atlas_rect.h"
#include "render/ui/glyph_outline.h"
#include "render/ui/ui_font.h"

namespace korvel {

struct GlyphTile {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const GlyphTile&, const GlyphTile&) = default;
};

struct SpriteEntry {
    int x = 0, y = 0, width = 0, height = 0;
    std::uint64_t key = 0;
    std::uint64_t stamp = 0;  // when it was last placed or drawn
};

class UiAtlas {
public:
    static constexpr int kGlyphColumns = 1024;
    static constexpr int kMaxHeight = 8192;
    static constexpr int kCellSize = 50;
    static constexpr int kCellColumns = 20;
    static constexpr int kCellRows = 81;
    static constexpr std::size_t kMaxDirtyRects = 256;

    UiAtlas();

    const Image& image() const { return image_; }
    std::uint32_t revision() const { return revision_; }
    void setRevision(std::uint32_t revision) { revision_ = revision; }

    // Per-frame restart: changes are counted from here, and sprites drawn from here on stay.
    void beginFrame();
    // What a copy made at revision `since` needs uploaded; valid until the next change.
    std::span<const AtlasRect> dirtyRects(std::uint32_t since) const;

    // The tile of a glyph at a quarter-pixel position, rasterised on first use.
    GlyphTile glyph(const UiFontSet& fonts, std::uint32_t fontKey, std::uint32_t glyphId, int quarter);

    // False for a bad image, a full sprite area, or a key of another size drawn this frame.
    bool placeSprite(std::uint64_t key, const Image& image);
    const SpriteEntry* sprite(std::uint64_t key) const;
    // Marks a sprite drawn now, so it is not evicted this frame; false for an unknown key.
    bool touchSprite(std::uint64_t key);

    void grow(int width, int height);
    GlyphTile allocateTile(int width, int height);
    void markDirty(AtlasRect rect);

private:
    // A direct-mapped cache of recent glyph tiles in front of the map: tiles never move, and a
    // frame draws the same few hundred glyphs tens of thousands of times.
    struct RecentGlyph {
        std::uint64_t key = 0;
        bool used = false;
        GlyphTile tile;
    };
    static constexpr int kRecentBits = 10;

    GlyphTile addGlyphTile(const UiFontSet& fonts, std::uint32_t fontKey, std::uint32_t glyphId, int quarter);
    void evictSprite(std::uint64_t key);
    void markCells(const SpriteEntry& entry, int column, int row, int columns, int rows);
    void copySprite(const SpriteEntry& entry, const Image& source);

    Image image_;
    std::uint32_t revision_ = 1;
    std::uint32_t frameStartRevision_ = 0;
    bool fullUpload_ = true;
    AtlasRect full_;
    std::vector<AtlasRect> dirty_;
    HbDrawFuncs drawFuncs_;
    GlyphOutline outline_;
    std::unordered_map<std::uint64_t, GlyphTile> glyphs_;
    std::array<RecentGlyph, std::size_t{1} << kRecentBits> recent_;
    std::unordered_map<std::uint64_t, SpriteEntry> sprites_;
    std::array<std::optional<std::uint64_t>, kCellColumns * kCellRows> cells_;
    std::uint64_t stamp_ = 0;
    std::uint64_t frameStartStamp_ = 0;
    int shelfX_ = 6;
    int shelfY_ = 1;
    int shelfHeight_ = 4;
};

}  // namespace korvel
