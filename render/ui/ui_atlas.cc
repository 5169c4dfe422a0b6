/*
 * Packs glyph tiles and sprites into one RGBA image and tracks what changed. A glyph is looked up
 * in the recent table, then in the map, and is otherwise rasterised into a new shelf tile; a
 * sprite takes a block of grid cells and may push out sprites not used since the frame began. Both
 * paths end in markDirty, which raises the revision and gathers the rectangles that dirtyRects
 * hands out. beginFrame sets the revision and the stamp that these are measured against, so it has
 * to run before a frame's drawing.
 */
#include "render/ui/ui_atlas.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "render/ui/glyph_rasterizer.h"

namespace korvel {
namespace {

constexpr int kWhiteBlock = 4;
constexpr int kSpriteLeft = 1024;

// The quarter (0 to 3) fills the two low bits and the font key starts at bit 34, so keys are
// distinct while font keys stay below 2^30. Font 1, glyph 5, quarter 2 gives (2^32 + 5) * 4 + 2.
std::uint64_t glyphKey(std::uint32_t fontKey, std::uint32_t glyphId, int quarter) {
    return ((static_cast<std::uint64_t>(fontKey) << 32) + glyphId) * 4 + static_cast<std::uint64_t>(quarter);
}

bool isEmpty(const AtlasRect& rect) { return rect.width <= 0 || rect.height <= 0; }

AtlasRect unionOf(const AtlasRect& a, const AtlasRect& b) {
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.width, b.x + b.width) - x0, std::max(a.y + a.height, b.y + b.height) - y0};
}

long long areaOf(const AtlasRect& rect) { return static_cast<long long>(rect.width) * rect.height; }

// Near rectangles merge unless the union would mostly upload pixels neither changed.
bool staySeparate(const AtlasRect& r, const AtlasRect& n) {
    // The gaps between the rectangles on both axes, negative where they overlap. Two 10 x 10
    // squares in one row, 2 pixels apart, have areas of 200 and a union of 220, so they merge.
    const int gx = std::max(r.x, n.x) - std::min(n.x + n.width, r.x + r.width);
    const int gy = std::max(r.y, n.y) - std::min(n.y + n.height, r.y + r.height);
    if (gx > 4 || gy > 4) return true;
    // Rectangles that overlap on both axes merge whatever the union's size. A 20 x 2 strip and a 2
    // x 20 strip touching at a corner stay separate: 2 * 80 is less than 22 * 22.
    return (gx >= 0 || gy >= 0) && 2 * (areaOf(r) + areaOf(n)) < areaOf(unionOf(r, n));
}

}  // namespace

UiAtlas::UiAtlas() : drawFuncs_(glyphOutlineDrawFuncs()) {
    image_.width = kGlyphColumns;
    grow(kGlyphColumns, 512);
    // grow leaves new pixels white with alpha 0, so the alpha byte is enough to make the block
    // opaque. The shelf's starting values keep glyph tiles clear of it.
    for (int y = 0; y < kWhiteBlock; ++y) {
        for (int x = 0; x < kWhiteBlock; ++x)
            image_.rgba[(static_cast<std::size_t>(y) * image_.width + x) * 4 + 3] = 255;
    }
}

void UiAtlas::beginFrame() {
    frameStartRevision_ = revision_;
    fullUpload_ = false;
    dirty_.clear();
    frameStartStamp_ = stamp_;
}

// With a frame begun at revision 7 and now at 9, a copy at 9 needs nothing, one at 7 gets the
// list, and one at 6 or 8 gets the whole image, since the list covers changes from 7 on only.
std::span<const AtlasRect> UiAtlas::dirtyRects(std::uint32_t since) const {
    if (since == revision_) return {};
    if (since != frameStartRevision_ || fullUpload_) return {&full_, 1};
    return dirty_;
}

void UiAtlas::grow(int width, int height) {
    if (image_.width >= width && image_.height >= height) return;
    if (height > kMaxHeight) throw std::length_error("UI atlas is full");
    // Doubling from 512 lands on 8192 at most, the height limit; a request for 600 rows gives
    // 1024.
    int newHeight = std::max(image_.height, 512);
    while (newHeight < height) newHeight *= 2;
    const int newWidth = std::max(image_.width, width);
    // White with zero alpha, so that a glyph needs nothing but its alpha written.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(newWidth) * newHeight * 4, 255);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;
    // Copied row by row because the row length differs once the width has grown. Tiles keep their
    // coordinates.
    for (int y = 0; y < image_.height; ++y) {
        std::memcpy(&pixels[static_cast<std::size_t>(y) * newWidth * 4],
                    &image_.rgba[static_cast<std::size_t>(y) * image_.width * 4],
                    static_cast<std::size_t>(image_.width) * 4);
    }
    image_ = {newWidth, newHeight, std::move(pixels)};
    fullUpload_ = true;
    full_ = {0, 0, newWidth, newHeight};
}

GlyphTile UiAtlas::allocateTile(int width, int height) {
    if (width < 0 || height < 0 || width > kGlyphColumns - 2 || height > kMaxHeight - 2) {
        throw std::length_error("Oversized UI tile");
    }
    // With shelfX_ at 1000, a tile 30 wide would reach 1031, so a new shelf opens below the
    // tallest tile of the current one, two pixels further down.
    if (shelfX_ + width + 1 > kGlyphColumns) {
        shelfX_ = 1;
        shelfY_ += shelfHeight_ + 2;
        shelfHeight_ = 0;
    }
    grow(kGlyphColumns, shelfY_ + height + 1);
    const GlyphTile tile{shelfX_, shelfY_, width, height};
    shelfX_ += width + 2;
    shelfHeight_ = std::max(shelfHeight_, height);
    return tile;
}

GlyphTile UiAtlas::glyph(const UiFontSet& fonts, std::uint32_t fontKey, std::uint32_t glyphId, int quarter) {
    const std::uint64_t key = glyphKey(fontKey, glyphId, quarter);
    // The multiplication mixes the key into the top ten bits, which index the 1024 slots. A clash
    // overwrites the slot and costs a map lookup later. Zero is a possible key, so the used flag
    // marks filled slots.
    RecentGlyph& recent = recent_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kRecentBits)];
    if (recent.used && recent.key == key) return recent.tile;
    const auto found = glyphs_.find(key);
    const GlyphTile tile = found != glyphs_.end() ? found->second : addGlyphTile(fonts, fontKey, glyphId, quarter);
    recent = {key, true, tile};
    return tile;
}

GlyphTile UiAtlas::addGlyphTile(const UiFontSet& fonts, std::uint32_t fontKey, std::uint32_t glyphId, int quarter) {
    const std::uint64_t key = glyphKey(fontKey, glyphId, quarter);
    hb_font_t* font = selectUiFont(fonts, nullptr, fontKey);
    const GlyphBounds bounds = glyphPixelBounds(font, glyphId);
    // A nonzero quarter shifts the outline right by up to 0.75 pixel, hence the extra column.
    // Bounds from 2 to 9 at quarter 3 give a width of 8 and an origin of 1.25.
    const GlyphTile tile = allocateTile(bounds.x1 - bounds.x0 + (quarter != 0 ? 1 : 0), bounds.y1 - bounds.y0);
    outline_.origin = {static_cast<float>(bounds.x0) - static_cast<float>(quarter) * 0.25f,
                       static_cast<float>(bounds.y0)};
    // The outline is reused between glyphs, so the pen and segments of the last one must go first.
    outline_.current = outline_.contourStart = {};
    outline_.segments.clear();
    hb_font_get_glyph_shape(font, glyphId, drawFuncs_.get(), &outline_);
    rasterizeGlyph(outline_.segments, image_, tile.x, tile.y, tile.width, tile.height);
    glyphs_.emplace(key, tile);
    markDirty({tile.x, tile.y, tile.width, tile.height});
    return tile;
}

void UiAtlas::markDirty(AtlasRect rect) {
    // Raised even for an empty rectangle, so copies still learn of an image that grew while making
    // an empty tile.
    ++revision_;
    if (fullUpload_ || isEmpty(rect)) return;
    for (auto it = dirty_.begin(); it != dirty_.end();) {
        if (staySeparate(*it, rect)) {
            ++it;
            continue;
        }
        rect = unionOf(*it, rect);
        dirty_.erase(it);
        // The union is larger than either part and may now reach rectangles already passed over,
        // so the scan starts again.
        it = dirty_.begin();
    }
    if (dirty_.size() < kMaxDirtyRects) {
        dirty_.push_back(rect);
    } else {
        fullUpload_ = true;
    }
}

const SpriteEntry* UiAtlas::sprite(std::uint64_t key) const {
    const auto found = sprites_.find(key);
    return found == sprites_.end() ? nullptr : &found->second;
}

bool UiAtlas::touchSprite(std::uint64_t key) {
    const auto found = sprites_.find(key);
    if (found == sprites_.end()) return false;
    found->second.stamp = ++stamp_;
    return true;
}

bool UiAtlas::placeSprite(std::uint64_t key, const Image& image) {
    if (image.width < 1 || image.width > 512 || image.height < 1 || image.height > 512 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        return false;
    }
    std::optional<std::uint64_t> replaced;
    if (const auto found = sprites_.find(key); found != sprites_.end()) {
        // The new pixels are not copied here: a key stands for fixed content at a given size, and
        // changed pixels need another key.
        if (found->second.width == image.width && found->second.height == image.height) {
            found->second.stamp = ++stamp_;
            return true;
        }
        // A stamp above the frame's start means the sprite was used this frame, so its place must
        // hold.
        if (found->second.stamp > frameStartStamp_) return false;
        replaced = key;
    }
    // Rounds the size plus a one-pixel border on both sides up to whole cells: 48 pixels take one
    // cell, 49 take two.
    const int columns = (image.width + 51) / kCellSize;
    const int rows = (image.height + 51) / kCellSize;
    std::optional<std::pair<int, int>> best;
    std::uint64_t bestAge = 0;
    for (int row = 0; row + rows <= kCellRows; ++row) {
        for (int column = 0; column + columns <= kCellColumns; ++column) {
            // A spot is as old as the most recently used sprite in it, and 0 when free. The cells
            // of the sprite being replaced count as free.
            std::uint64_t age = 0;
            for (int r = row; r < row + rows; ++r) {
                for (int c = column; c < column + columns; ++c) {
                    const std::optional<std::uint64_t>& cell = cells_[static_cast<std::size_t>(r * kCellColumns + c)];
                    if (cell && cell != replaced) age = std::max(age, sprites_.at(*cell).stamp);
                }
            }
            // The spot unused for longest wins, and spots holding a sprite used this frame are
            // out. A free spot cannot be beaten, so it ends both loops.
            if (age <= frameStartStamp_ && (!best || age < bestAge)) {
                best = {column, row};
                bestAge = age;
            }
            if (best && bestAge == 0) break;
        }
        if (best && bestAge == 0) break;
    }
    if (!best) return false;
    const auto [column, row] = *best;
    const SpriteEntry entry{
        column * kCellSize + kSpriteLeft + 1, row * kCellSize + 1, image.width, image.height, key, 0};
    // Grown before anything is evicted, so a throw here leaves the present sprites in place.
    grow(2 * kGlyphColumns, entry.y + entry.height + 1);
    if (replaced) evictSprite(*replaced);
    for (int r = row; r < row + rows; ++r) {
        for (int c = column; c < column + columns; ++c) {
            // Eviction clears a sprite's cells across the whole grid, also outside this spot, so
            // its other cells here are found empty.
            if (const auto cell = cells_[static_cast<std::size_t>(r * kCellColumns + c)]) evictSprite(*cell);
        }
    }
    SpriteEntry& stored = sprites_[key] = entry;
    stored.stamp = ++stamp_;
    markCells(stored, column, row, columns, rows);
    copySprite(stored, image);
    markDirty({entry.x - 1, entry.y - 1, entry.width + 2, entry.height + 2});
    return true;
}

void UiAtlas::evictSprite(std::uint64_t key) {
    for (std::optional<std::uint64_t>& cell : cells_) {
        if (cell == key) cell.reset();
    }
    sprites_.erase(key);
}

void UiAtlas::markCells(const SpriteEntry& entry, int column, int row, int columns, int rows) {
    for (int r = row; r < row + rows; ++r) {
        for (int c = column; c < column + columns; ++c)
            cells_[static_cast<std::size_t>(r * kCellColumns + c)] = entry.key;
    }
}

void UiAtlas::copySprite(const SpriteEntry& entry, const Image& source) {
    // A one-pixel border repeating the edge pixels keeps filtering from picking up neighbours.
    for (int row = -1; row <= entry.height; ++row) {
        // Rows -1 and height fall back to the nearest real row: a height of 3 reads rows 0, 0, 1,
        // 2, 2.
        const int from = std::clamp(row, 0, entry.height - 1);
        const unsigned char* in = &source.rgba[static_cast<std::size_t>(from) * entry.width * 4];
        unsigned char* out = &image_.rgba[(static_cast<std::size_t>(entry.y + row) * image_.width + entry.x) * 4];
        std::memcpy(out, in, static_cast<std::size_t>(entry.width) * 4);
        std::memcpy(out - 4, in, 4);
        std::memcpy(out + static_cast<std::ptrdiff_t>(entry.width) * 4, in + (entry.width - 1) * 4, 4);
    }
}

}  // namespace korvel
