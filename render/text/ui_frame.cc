/*
 * Runs a UI frame from its opening to the finished mesh. beginFrame opens a Calyvane frame with
 * one root layer, drawSprites adds sprite items to it, and buildMesh closes both and turns the
 * resulting items into textured quads, boxes and strokes. Sprites travel beside Calyvane: they
 * wait in the context's own list, and the custom item carries only a range into that list. The
 * calls must come in that order, since buildMesh pops the layer that beginFrame pushed.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "render/ryx/batch.h"
#include "render/text/ui_context.h"
#include "render/text/ui_context_impl.h"

namespace korvel {
namespace {

// A range in the context's sprite list. It passes through Calyvane as raw bytes and is read back
// with memcpy, so it must stay trivially copyable.
struct SpritePayload {
    std::uint64_t first;
    std::uint64_t count;
};

// The negated comparisons also make a rectangle with a NaN edge count as empty.
bool isEmpty(const CalyvaneRect& rect) { return !(rect.x1 > rect.x0) || !(rect.y1 > rect.y0); }

// The group's rectangle intersected with every ancestor's.
CalyvaneRect groupClip(const CalyvaneFrame& frame, std::uint64_t group) {
    // Group numbers start at 1 and 0 means no parent, hence the - 1 on each lookup.
    CalyvaneRect clip = frame.groups[group - 1].clip;
    for (std::uint64_t parent = frame.groups[group - 1].parent; parent != 0; parent = frame.groups[parent - 1].parent) {
        const CalyvaneRect& outer = frame.groups[parent - 1].clip;
        // Rectangles that don't overlap give an inverted result, which isEmpty catches: 0..10 with
        // 20..30 becomes 20..10.
        clip = {std::max(clip.x0, outer.x0), std::max(clip.y0, outer.y0), std::min(clip.x1, outer.x1),
                std::min(clip.y1, outer.y1)};
    }
    return clip;
}

UiTexel texelAt(const Image& atlas, float x, float y) {
    return {x / static_cast<float>(atlas.width), y / static_cast<float>(atlas.height)};
}

}  // namespace

void UiContext::beginFrame(int width, int height, float cursorX, float cursorY, bool down) {
    Impl& impl = *impl_;
    CalyvaneFrameDesc frame{};
    frame.root = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    checkUiCalyvane(calyvaneBeginFrame(calyvane(), &frame));
    impl.atlas.beginFrame();
    // Payload ranges index this list, so it is emptied only here, before the new frame has any
    // items.
    impl.sprites.clear();
    checkUiCalyvane(calyvaneSetPointerState(calyvane(), 1, cursorX, cursorY, down));
    CalyvanePlacement placement{};
    placement.version = 1;
    placement.anchored = 1;
    calyvaneFillAnchor(&placement.rect, 0);
    calyvanePointAnchor(&placement.transform);
    const CalyvaneLayerDesc layer{};
    checkUiCalyvane(calyvanePushRootLayer(calyvane(), &placement, &layer));
}

void UiContext::drawSprites(std::span<const UiSprite> sprites) {
    if (sprites.empty()) return;
    Impl& impl = *impl_;
    // The whole batch is checked before any sprite is stored, so a throw adds neither sprites nor
    // an item. Writing the size test as !(width > 0) rejects NaN as well as zero and negative
    // sizes.
    for (const UiSprite& sprite : sprites) {
        if (!impl.atlas.touchSprite(sprite.key)) throw std::invalid_argument("Unknown UI image key");
        if (!(sprite.width > 0) || !(sprite.height > 0) || !std::isfinite(sprite.x + sprite.width) ||
            !std::isfinite(sprite.y + sprite.height)) {
            throw std::invalid_argument("Invalid UI sprite bounds");
        }
    }
    // Taken before the insert, so that the old size is the index of the first new sprite: with 3
    // stored and 2 added the payload is {3, 2}.
    const SpritePayload payload{impl.sprites.size(), sprites.size()};
    impl.sprites.insert(impl.sprites.end(), sprites.begin(), sprites.end());
    CalyvaneCustomDesc desc{};
    calyvaneFillAnchor(&desc.rect, 0);
    desc.tag = UI_SPRITE_TAG;
    desc.data = &payload;
    desc.size = sizeof payload;
    checkUiCalyvane(calyvaneAddCustom(calyvane(), &desc));
}

const UiMesh& UiContext::buildMesh() {
    Impl& impl = *impl_;
    checkUiCalyvane(calyvanePopLayer(calyvane()));
    CalyvaneFrame frame{};
    checkUiCalyvane(calyvaneEndFrame(calyvane(), &frame));
    impl.placements.clear();
    // One placement is pushed per glyph, in frame order, because text items find theirs by glyph
    // index.
    for (std::uint64_t i = 0; i < frame.glyphCount; ++i) {
        const CalyvaneGlyph& glyph = frame.glyphs[i];
        // Quarter-pixel positions, rounded half away from zero.
        const float x = std::round(glyph.box.x0 * 4) / 4;
        // Only x keeps quarter positions; y goes to a whole pixel.
        const float y = std::round(glyph.box.y0);
        // A glyph at no finite place has no quarter position: it keeps its slot, empty.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            impl.placements.push_back({GlyphTile{}, x, y});
            continue;
        }
        // floor, not truncation, keeps the quarter in 0..3 for negative positions too. An x0 of
        // 10.3 rounds to 10.25, giving base 10 and quarter 1; -0.3 rounds to -0.25, giving base -1
        // and quarter 3.
        const float base = std::floor(x);
        const int quarter = static_cast<int>((x - base) * 4);
        impl.placements.push_back({impl.atlas.glyph(impl.fontSet, glyph.fontKey, glyph.glyphId, quarter), base, y});
    }
    // Texture coordinates are divided by the atlas size, so the image is read only after all
    // glyphs have been requested from the atlas.
    const Image& atlas = impl.atlas.image();
    const UiTexel white = texelAt(atlas, 2, 2);
    UiMesh& mesh = impl.mesh;
    mesh.clear();
    for (std::uint64_t i = 0; i < frame.itemCount; ++i) {
        const CalyvaneItem& item = frame.items[i];
        const bool clipped = item.parent != 0;
        const CalyvaneRect clip = clipped ? groupClip(frame, item.parent) : CalyvaneRect{};
        if (clipped && isEmpty(clip)) continue;
        // Remembers where this item's vertices begin, so that the clip can be stamped on just
        // those at the end.
        const std::size_t start = mesh.vertices.size();
        if (item.kind == CALYVANE_ITEM_BOX) {
            mesh.roundedRect(item, white);
        } else if (item.kind == CALYVANE_ITEM_CUSTOM && item.custom.tag == UI_SPRITE_TAG) {
            SpritePayload payload{};
            // The offset is compared before it is subtracted; otherwise the unsigned difference
            // could wrap and let a bad offset through. The range check on the sprite list below
            // works the same way.
            if (frame.customData == nullptr || item.custom.size != sizeof payload ||
                item.custom.offset > frame.customBytes || frame.customBytes - item.custom.offset < sizeof payload) {
                continue;
            }
            // Copied out because the byte offset need not be aligned for the struct.
            std::memcpy(&payload, frame.customData + item.custom.offset, sizeof payload);
            if (payload.first > impl.sprites.size() || payload.count > impl.sprites.size() - payload.first) continue;
            for (std::uint64_t s = payload.first; s < payload.first + payload.count; ++s) {
                const UiSprite& sprite = impl.sprites[s];
                const SpriteEntry* entry = impl.atlas.sprite(sprite.key);
                if (entry == nullptr) throw std::out_of_range("UI sprite image is no longer in the atlas");
                mesh.quad(item.rect.x0 + sprite.x, item.rect.y0 + sprite.y, sprite.width, sprite.height,
                          uiColour(sprite.tint),
                          texelAt(atlas, static_cast<float>(entry->x), static_cast<float>(entry->y)),
                          texelAt(atlas, static_cast<float>(entry->x + entry->width),
                                  static_cast<float>(entry->y + entry->height)));
            }
        } else if (item.kind == CALYVANE_ITEM_CUSTOM) {
            const ryx::Batch batch = ryx::decodeBatch(frame, item);
            if (batch.valid) mesh.stroke(batch, white);
        } else if (item.kind == CALYVANE_ITEM_TEXT) {
            const UiColour colour = uiColour(item.text.colour);
            // The end is clamped to the placements that exist, so a range running past them draws
            // only its valid part.
            const std::uint64_t end =
                std::min<std::uint64_t>(item.text.firstGlyph + item.text.glyphCount, impl.placements.size());
            for (std::uint64_t g = item.text.firstGlyph; g < end; ++g) {
                const GlyphPlacement& placed = impl.placements[g];
                // Skips the slots that were kept only to hold the numbering.
                if (!std::isfinite(placed.x) || !std::isfinite(placed.y)) continue;
                const GlyphTile& tile = placed.tile;
                mesh.quad(
                    placed.x, placed.y, static_cast<float>(tile.width), static_cast<float>(tile.height), colour,
                    texelAt(atlas, static_cast<float>(tile.x), static_cast<float>(tile.y)),
                    texelAt(atlas, static_cast<float>(tile.x + tile.width), static_cast<float>(tile.y + tile.height)));
            }
        }
        if (clipped) {
            for (std::size_t v = start; v < mesh.vertices.size(); ++v) {
                UiVertex& vertex = mesh.vertices[v];
                vertex.clipX0 = clip.x0;
                vertex.clipY0 = clip.y0;
                vertex.clipX1 = clip.x1;
                vertex.clipY1 = clip.y1;
            }
        }
    }
    // The mesh belongs to the context and is refilled by the next call, so the reference shows
    // this frame only until then.
    return mesh;
}

}  // namespace korvel
