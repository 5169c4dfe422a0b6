/*
 * Runs one UI frame from input to triangles. beginFrame opens the Calyvane frame and a root layer,
 * drawSprites stores sprites and adds a custom item that refers to them, and buildMesh closes the
 * layer, ends the frame and turns the resulting items into one mesh, in item order. The calls must
 * come in that order, because the sprite list filled in the middle step is cleared by the first
 * and read by the last. Glyphs are resolved to atlas tiles before the items are walked, so text
 * items only index finished placements.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <stdexcept>

#include "render/ryx/batch.h"
#include "render/ui/glyph_snap.h"
#include "render/ui/ui_context.h"
#include "render/ui/ui_context_impl.h"

namespace korvel {
namespace {

// A range in Impl::sprites. It travels through Calyvane as the bytes of a custom item, and
// buildMesh checks it again before use.
struct SpritePayload {
    std::uint64_t first;
    std::uint64_t count;
};

// The negated comparisons make a rectangle with a NaN edge count as empty.
bool isEmpty(const CalyvaneRect& rect) { return !(rect.x1 > rect.x0) || !(rect.y1 > rect.y0); }

// The group's rectangle intersected with every ancestor's.
CalyvaneRect groupClip(const CalyvaneFrame& frame, std::uint64_t group) {
    // Group numbers start at 1 and 0 means no parent, so the caller must not pass 0 here.
    CalyvaneRect clip = frame.groups[group - 1].clip;
    for (std::uint64_t parent = frame.groups[group - 1].parent; parent != 0; parent = frame.groups[parent - 1].parent) {
        const CalyvaneRect& outer = frame.groups[parent - 1].clip;
        // Rectangles that do not meet leave an inverted result, which isEmpty catches: x ranges 0
        // to 10 and 20 to 30 give x0 = 20 and x1 = 10.
        clip = {std::max(clip.x0, outer.x0), std::max(clip.y0, outer.y0), std::min(clip.x1, outer.x1),
                std::min(clip.y1, outer.y1)};
    }
    return clip;
}

UiTexel texelAt(const Image& atlas, float x, float y) {
    return {x / static_cast<float>(atlas.width), y / static_cast<float>(atlas.height)};
}

// Atlas texel coordinates of pixel corners. Dividing by a power of two is exact, so its
// reciprocal gives the same floats without a division per corner.
class TexelScale {
public:
    explicit TexelScale(const Image& atlas)
        : width_(static_cast<float>(atlas.width)),
          height_(static_cast<float>(atlas.height)),
          exact_(std::has_single_bit(static_cast<unsigned>(atlas.width)) &&
                 std::has_single_bit(static_cast<unsigned>(atlas.height))),
          inverseWidth_(1 / width_),
          inverseHeight_(1 / height_) {}

    UiTexel at(int x, int y) const {
        const float fx = static_cast<float>(x);
        const float fy = static_cast<float>(y);
        return exact_ ? UiTexel{fx * inverseWidth_, fy * inverseHeight_} : UiTexel{fx / width_, fy / height_};
    }

private:
    // The sizes must stay declared ahead of the inverses, since members are initialised in
    // declaration order and the inverses are computed from them.
    float width_, height_;
    bool exact_;
    float inverseWidth_, inverseHeight_;
};

// One text item's glyph quads with their clip. They are staged a block at a time in storage that
// stays in the cache, then appended with one copy each, instead of element by element.
void addGlyphQuads(UiMesh& mesh, std::span<const GlyphPlacement> glyphs, UiColour colour, const CalyvaneRect& clip,
                   const TexelScale& texels) {
    constexpr std::size_t kBlock = 64;
    UiVertex vertices[4 * kBlock];
    std::uint32_t indices[6 * kBlock];
    for (std::size_t from = 0; from < glyphs.size(); from += kBlock) {
        const std::size_t count = std::min(kBlock, glyphs.size() - from);
        // Read again for each block, after the previous block was appended, so the indices stay
        // relative to the whole mesh.
        auto n = static_cast<std::uint32_t>(mesh.vertices.size());
        UiVertex* vertex = vertices;
        std::uint32_t* index = indices;
        for (const GlyphPlacement& placed : glyphs.subspan(from, count)) {
            // A skipped glyph leaves n and both write pointers alone, so the next one follows
            // without a gap in the numbering.
            if (!std::isfinite(placed.x) || !std::isfinite(placed.y)) continue;
            const GlyphTile& tile = placed.tile;
            const UiTexel first = texels.at(tile.x, tile.y);
            const UiTexel opposite = texels.at(tile.x + tile.width, tile.y + tile.height);
            const float x1 = placed.x + static_cast<float>(tile.width);
            const float y1 = placed.y + static_cast<float>(tile.height);
            const auto corner = [&](float x, float y, float u, float v) {
                *vertex++ = {x, y, clip.x0, clip.y0, clip.x1, clip.y1, u, v, colour.r, colour.g, colour.b, colour.a};
            };
            // The corners run top left, top right, bottom right, bottom left; the six indices
            // split them along the diagonal from the first to the third.
            corner(placed.x, placed.y, first.u, first.v);
            corner(x1, placed.y, opposite.u, first.v);
            corner(x1, y1, opposite.u, opposite.v);
            corner(placed.x, y1, first.u, opposite.v);
            *index++ = n;
            *index++ = n + 1;
            *index++ = n + 2;
            *index++ = n;
            *index++ = n + 2;
            *index++ = n + 3;
            n += 4;
        }
        mesh.vertices.insert(mesh.vertices.end(), vertices, vertex);
        mesh.indices.insert(mesh.indices.end(), indices, index);
    }
}

}  // namespace

void UiContext::beginFrame(int width, int height, float cursorX, float cursorY, bool down) {
    Impl& impl = *impl_;
    CalyvaneFrameDesc frame{};
    frame.root = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    checkUiCalyvane(calyvaneBeginFrame(calyvane(), &frame));
    impl.atlas.beginFrame();
    // Payloads hold positions in this list, so it is emptied only here and then grows until
    // buildMesh has read it.
    impl.sprites.clear();
    checkUiCalyvane(calyvaneSetPointerState(calyvane(), 1, cursorX, cursorY, down));
    CalyvanePlacement placement{};
    placement.version = 1;
    placement.anchored = 1;
    calyvaneFillAnchor(&placement.rect, 0);
    calyvanePointAnchor(&placement.transform);
    const CalyvaneLayerDesc layer{};
    // This layer stays open for the whole frame and is popped at the start of buildMesh.
    checkUiCalyvane(calyvanePushRootLayer(calyvane(), &placement, &layer));
}

void UiContext::drawSprites(std::span<const UiSprite> sprites) {
    if (sprites.empty()) return;
    Impl& impl = *impl_;
    for (const UiSprite& sprite : sprites) {
        // The whole list is checked before it is stored, so a bad sprite throws without leaving
        // part of the list behind.
        if (!impl.atlas.touchSprite(sprite.key)) throw std::invalid_argument("Unknown UI image key");
        // Testing the far edge covers the position and the size together, since an infinite or NaN
        // operand cannot give a finite sum here.
        if (!(sprite.width > 0) || !(sprite.height > 0) || !std::isfinite(sprite.x + sprite.width) ||
            !std::isfinite(sprite.y + sprite.height)) {
            throw std::invalid_argument("Invalid UI sprite bounds");
        }
    }
    // Taken before the insert: with 5 sprites stored and 3 passed in, the payload is {5, 3}.
    const SpritePayload payload{impl.sprites.size(), sprites.size()};
    impl.sprites.insert(impl.sprites.end(), sprites.begin(), sprites.end());
    CalyvaneCustomDesc desc{};
    calyvaneFillAnchor(&desc.rect, 0);
    desc.tag = UI_SPRITE_TAG;
    desc.data = &payload;
    desc.size = sizeof payload;
    checkUiCalyvane(calyvaneAddCustom(calyvane(), &desc));
}

// The returned reference is to the mesh kept in Impl, which the next call clears and refills.
const UiMesh& UiContext::buildMesh() {
    Impl& impl = *impl_;
    checkUiCalyvane(calyvanePopLayer(calyvane()));
    CalyvaneFrame frame{};
    checkUiCalyvane(calyvaneEndFrame(calyvane(), &frame));
    impl.placements.clear();
    // Each pass adds exactly one placement, so placement i belongs to frame glyph i and a text
    // item's firstGlyph can index both.
    for (std::uint64_t i = 0; i < frame.glyphCount; ++i) {
        const CalyvaneGlyph& glyph = frame.glyphs[i];
        const float y = roundHalfAway(glyph.box.y0);
        // A glyph at no finite place has no quarter position: it keeps its slot, empty.
        if (!std::isfinite(glyph.box.x0 * 4) || !std::isfinite(y)) {
            // A coordinate that failed the test is still not finite after rounding, so
            // addGlyphQuads drops the slot.
            impl.placements.push_back({GlyphTile{}, std::round(glyph.box.x0 * 4) / 4, y});
            continue;
        }
        const QuarterPosition x = quarterPosition(glyph.box.x0);
        // Vertically a glyph sits on a whole pixel; horizontally its quarter takes part in the
        // tile lookup.
        impl.placements.push_back({impl.atlas.glyph(impl.fontSet, glyph.fontKey, glyph.glyphId, x.quarter), x.base, y});
    }
    const Image& atlas = impl.atlas.image();
    // Boxes and strokes use this one texture point for their solid parts, so the atlas value does
    // not vary across them.
    const UiTexel white = texelAt(atlas, 2, 2);
    const TexelScale texels(atlas);
    UiMesh& mesh = impl.mesh;
    mesh.clear();
    for (std::uint64_t i = 0; i < frame.itemCount; ++i) {
        const CalyvaneItem& item = frame.items[i];
        const bool clipped = item.parent != 0;
        const CalyvaneRect clip = clipped ? groupClip(frame, item.parent) : CalyvaneRect{};
        // An empty clip must stop here: written to the vertices as four zeros it would mean no
        // clipping at all.
        if (clipped && isEmpty(clip)) continue;
        // Marks where this item's vertices begin, for the clip written after the branches.
        const std::size_t start = mesh.vertices.size();
        if (item.kind == CALYVANE_ITEM_BOX) {
            mesh.roundedRect(item, white);
        } else if (item.kind == CALYVANE_ITEM_CUSTOM && item.custom.tag == UI_SPRITE_TAG) {
            SpritePayload payload{};
            // The offset is compared before the subtraction, which is unsigned and would otherwise
            // wrap.
            if (frame.customData == nullptr || item.custom.size != sizeof payload ||
                item.custom.offset > frame.customBytes || frame.customBytes - item.custom.offset < sizeof payload) {
                continue;
            }
            // Copied out because a byte offset does not promise the alignment the struct needs.
            std::memcpy(&payload, frame.customData + item.custom.offset, sizeof payload);
            // Compares without adding, so huge values cannot wrap: with 10 sprites, first 8 and
            // count 3, 3 exceeds the 2 left and the item is skipped.
            if (payload.first > impl.sprites.size() || payload.count > impl.sprites.size() - payload.first) continue;
            for (std::uint64_t s = payload.first; s < payload.first + payload.count; ++s) {
                const UiSprite& sprite = impl.sprites[s];
                const SpriteEntry* entry = impl.atlas.sprite(sprite.key);
                if (entry == nullptr) throw std::out_of_range("UI sprite image is no longer in the atlas");
                // Sprite positions are relative to the top left corner of the item's rectangle.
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
            // The end is limited to the placements that exist, and the test below keeps a start
            // beyond it from reaching subspan.
            const std::uint64_t end =
                std::min<std::uint64_t>(item.text.firstGlyph + item.text.glyphCount, impl.placements.size());
            if (item.text.firstGlyph < end) {
                addGlyphQuads(mesh,
                              std::span<const GlyphPlacement>(impl.placements)
                                  .subspan(item.text.firstGlyph, end - item.text.firstGlyph),
                              uiColour(item.text.colour), clip, texels);
            }
            continue;  // the quads carry their clip already
        }
        if (clipped) {
            // The mesh methods write zero clips, so the item's own clip is filled in over the
            // vertices added since start.
            for (std::size_t v = start; v < mesh.vertices.size(); ++v) {
                UiVertex& vertex = mesh.vertices[v];
                vertex.clipX0 = clip.x0;
                vertex.clipY0 = clip.y0;
                vertex.clipX1 = clip.x1;
                vertex.clipY1 = clip.y1;
            }
        }
    }
    return mesh;
}

}  // namespace korvel
