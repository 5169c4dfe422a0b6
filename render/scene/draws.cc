/*
 * Turns a frame's draw items into sorted, instanced batches plus the arrays those batches index.
 * prepareDraws validates each item, culls it against the main, sun and capture views, packs its
 * palette and adds an entry for each pass that sees it; the entries are then sorted by key and
 * written out as instances. The smaller functions each settle one data layout or one limit, and
 * rejected input leaves through an exception before any result is returned. Nothing is kept
 * between calls.
 */
#include "render/scene/draws.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace korvel {
namespace {

// The shifted base has bits 2 to 30 to itself, which is 29 bits, because captureInstanceIndex uses
// the remaining three for the view slot.
constexpr uint32_t largestCapturePaletteBase = (1u << 29) - 1;

// One visible draw in one pass, before sorting.
struct PassDraw {
    BatchKey key;
    // Position in the items span, from which the instance is built after sorting.
    uint32_t item = 0;
    // The palette base, or for a capture draw the base packed together with the view slot.
    uint32_t index = 0;
};

float distance(Vec3 a, Vec3 b) {
    const Vec3 d = a - b;
    return std::sqrt(dot(d, d));
}

// The item's transform is folded into the matrix, so the box is tested as stored, in the mesh's
// own space.
bool seenBy(const Mat4& viewProjection, const DrawItem& item, const MeshBounds& mesh) {
    return boxInFrustum(multiply(viewProjection, item.transform), mesh.centre, mesh.halfExtent);
}

// Packs each distinct palette once (the same joints in the same memory) and returns its base.
struct PalettePacker {
    std::vector<Joint>& joints;
    std::vector<std::pair<const Joint*, uint32_t>> packed;
    std::vector<uint32_t> bases;

    // Sharing goes by address and length, not by content: equal palettes in different memory are
    // stored twice. packed and bases run in parallel, so both must grow together.
    uint32_t add(std::span<const Joint> palette) {
        for (std::size_t i = 0; i < packed.size(); ++i)
            if (packed[i].first == palette.data() && packed[i].second == palette.size()) return bases[i];
        // Clamped, since a wrapped base would point at some other item's joints.
        const auto base = static_cast<uint32_t>(std::min<std::size_t>(joints.size(), UINT32_MAX));
        packed.emplace_back(palette.data(), static_cast<uint32_t>(palette.size()));
        bases.push_back(base);
        joints.insert(joints.end(), palette.begin(), palette.end());
        return base;
    }
};

// Indices follow first appearance and later select the colour's descriptor set. A repeated colour
// gives the same index, so its draws can share a batch.
uint32_t outlineIndex(std::vector<uint32_t>& colours, uint32_t colour) {
    const auto found = std::find(colours.begin(), colours.end(), colour);
    if (found != colours.end()) return static_cast<uint32_t>(found - colours.begin());
    colours.push_back(colour);
    return static_cast<uint32_t>(colours.size() - 1);
}

}  // namespace

void checkSkinPalette(const DrawItem& item, const MeshBounds& mesh) {
    const bool hasPalette = !item.palette.empty();
    if (mesh.skinned != hasPalette || item.palette.size() < mesh.jointCount)
        throw std::invalid_argument("Mesh and skin palette are incompatible");
}

void checkPaletteJoints(uint64_t joints, const SceneLimits& limits) {
    // Dividing the range avoids the overflow that multiplying a huge joint count could cause.
    if (joints > limits.maxStorageBufferRange / sizeof(Joint))
        throw std::length_error("Visible skin palettes exceed the GPU storage binding size");
}

uint32_t captureInstanceIndex(uint32_t viewSlot, uint32_t paletteBase) {
    if (paletteBase > largestCapturePaletteBase) throw std::length_error("Capture palette index overflow");
    // View slot 5 with base 3 gives 1 | 1 << 31 | 12, which is 0x8000000D.
    return (viewSlot & 3u) | ((viewSlot >> 2 & 1u) << 31) | (paletteBase << 2);
}

bool isMirrored(const Mat4& m) {
    // Expanded along the first row. A determinant of zero, as from a flattened item, counts as not
    // mirrored.
    const float determinant = m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
                              m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
                              m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
    return determinant < 0;
}

Instance drawInstance(const DrawItem& item, uint32_t index) {
    Instance instance;
    Vec4* columns[4] = {&instance.c0, &instance.c1, &instance.c2, &instance.c3};
    for (int c = 0; c < 4; ++c)
        *columns[c] = {item.transform.at(0, c), item.transform.at(1, c), item.transform.at(2, c),
                       item.transform.at(3, c)};
    instance.tint = item.tint;
    instance.glow = item.glow;
    instance.params = item.params;
    instance.layer = item.layerMask;
    instance.index = index;
    return instance;
}

uint64_t outlineStride(const SceneLimits& limits) {
    // A reported alignment of 0 becomes 1, which avoids a division by zero. With 64 the result is
    // (16 + 63) / 64 * 64 = 64.
    const uint64_t alignment = std::max<uint64_t>(1, limits.minUniformBufferOffsetAlignment);
    return (16 + alignment - 1) / alignment * alignment;
}

std::vector<std::byte> outlineColourBlock(std::span<const uint32_t> colours, uint64_t stride) {
    // The padding between colours stays zero. The stride must be at least 16, or neighbouring
    // colours would overlap and the last copy would run past the block.
    std::vector<std::byte> block(colours.size() * stride);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        float rgba[4];
        // The lowest byte comes first: 0xff0000ff becomes 1, 0, 0, 1.
        for (int c = 0; c < 4; ++c) rgba[c] = float(colours[i] >> (8 * c) & 0xffu) / 255;
        std::memcpy(block.data() + i * stride, rgba, sizeof rgba);
    }
    return block;
}

PreparedDraws prepareDraws(std::span<const DrawItem> items, std::span<const MeshBounds> meshes,
                           const CameraMatrices& matrices, Vec3 eye, std::span<const Mat4> captureViews,
                           const SceneLimits& limits) {
    if (captureViews.size() > maxWorldViews) throw std::invalid_argument("Too many world views");
    PreparedDraws out;
    PalettePacker palettes{out.palettes, {}, {}};
    std::vector<PassDraw> draws;
    for (uint32_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        if (item.mesh >= meshes.size()) throw std::out_of_range("Draw item names a mesh that is not registered");
        const MeshBounds& mesh = meshes[item.mesh];
        checkSkinPalette(item, mesh);
        const Vec4 centre = transform(item.transform, {mesh.centre.x, mesh.centre.y, mesh.centre.z, 1});
        // The distance runs from the eye to the centre of the transformed box, and an item exactly
        // at maxDistance is kept.
        const bool main =
            !(distance({centre.x, centre.y, centre.z}, eye) > item.maxDistance) && seenBy(matrices.vp, item, mesh);
        // Distance plays no part here, so an item too far away to be drawn can still cast a
        // shadow.
        const bool shadow = (item.flags & drawCastsShadow) && seenBy(matrices.sunVP, item, mesh);
        uint32_t captures = 0;
        for (uint32_t v = 0; v < captureViews.size(); ++v)
            if ((item.captureViews >> v & 1u) && seenBy(captureViews[v], item, mesh)) captures |= 1u << v;
        if (!main && !shadow && captures == 0) continue;

        // Packing after the cull keeps the palettes of unseen items out of the buffer. Rigid
        // meshes use base 0.
        const uint32_t base = mesh.skinned ? palettes.add(item.palette) : 0;
        BatchKey key;
        key.skinned = mesh.skinned ? 1 : 0;
        key.mirrored = isMirrored(item.transform) ? 1 : 0;
        key.effectMaterial = item.effectMaterial;
        key.texture = item.texture;
        key.mesh = item.mesh;
        // Pass, view and outline are filled in per entry, while the rest of the key is shared by
        // all passes of the item.
        const auto add = [&](uint32_t pass, uint32_t view, uint32_t outline, uint32_t index) {
            BatchKey k = key;
            k.pass = pass;
            k.view = view;
            k.outline = outline;
            draws.push_back({k, i, index});
        };
        if (shadow) add(passShadow, 0, 0, base);
        for (uint32_t v = 0; v < captureViews.size(); ++v)
            if (captures >> v & 1u) add(passCapture, v, 0, captureInstanceIndex(v, base));
        if (main) {
            add(item.params.z > 1.5f ? passBlended : passOpaque, 0, 0, base);
            if (item.flags & drawOutlined)
                add(passSilhouette, 0, outlineIndex(out.outlineColours, item.outlineColour), base);
        }
    }
    checkPaletteJoints(out.palettes.size(), limits);

    // Draws with equal keys stay in the order they were added, which keeps the instance order
    // repeatable.
    std::stable_sort(draws.begin(), draws.end(), [](const PassDraw& a, const PassDraw& b) { return a.key < b.key; });
    out.instances.reserve(draws.size());
    for (const PassDraw& d : draws) {
        // A new key opens a batch at the current end of the instances: keys A, A, B give A first 0
        // and count 2, then B first 2 and count 1.
        if (out.batches.empty() || out.batches.back().key != d.key)
            out.batches.push_back({d.key, static_cast<uint32_t>(out.instances.size()), 0});
        out.instances.push_back(drawInstance(items[d.item], d.index));
        ++out.batches.back().instanceCount;
    }
    return out;
}

}  // namespace korvel
