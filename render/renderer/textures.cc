// The renderer's texture table: full uploads into new textures and partial rectangle updates,
// each through the one command buffer and waited for before returning.
#include <cstring>
#include <stdexcept>

#include "render/renderer/impl.h"
#include "render/renderer/texture_patches.h"
#include "render/renderer/vesk_check.h"

namespace korvel {
namespace {

// Vesk's code of RGBA8 sRGB, which vesk.h does not name.
constexpr uint32_t rgba8Srgb = 33;
constexpr uint32_t formatOf(bool srgb) { return srgb ? rgba8Srgb : VESK_FORMAT_RGBA8_UNORM; }
// 8 MiB, or 8388608 bytes; a patch buffer that grew beyond this is freed after its update instead
// of being kept for the next one.
constexpr uint64_t patchesKeptUpTo = 8u << 20;

// The result points into the caller's group and barrier, so both must outlive the Vesk call that
// reads it. A second call with the same pair overwrites the first description.
VeskBarrierDesc oneBarrier(VeskBarrierGroup& group, VeskTextureBarrier& barrier, uint32_t from, uint32_t to,
                           uint32_t sourceStages, uint32_t destinationStages) {
    barrier.before = from;
    barrier.after = to;
    group = {sourceStages, destinationStages, 0, nullptr, 1, &barrier, 0, 0};
    return {1, &group};
}

}  // namespace

// Slot 0 is the white texture, hence the shift by one on return: slot 1 is public index 0. When
// the upload throws, the slot is emptied and put back on the free list, so a failed call leaves no
// half-built entry.
int32_t Renderer::createTexture(const Image& image, bool srgb) {
    Impl& impl = *impl_;
    const int32_t slot = impl.newSlot();
    try {
        impl.uploadTexture(slot, image, srgb);
    } catch (...) {
        impl.releaseSlot(slot);
        impl.freeSlots.push_back(slot);
        throw;
    }
    return slot - 1;
}

void Renderer::updateTexture(int32_t index, const Image& image, bool srgb, const AtlasRect* rects, std::size_t count) {
    Impl& impl = *impl_;
    // A negative index is refused, which keeps the white texture in slot 0 out of reach; at throws
    // std::out_of_range past the end, and a zero image handle marks a slot without a texture.
    if (index < 0 || impl.textures.at(static_cast<std::size_t>(index) + 1).tex.image == 0)
        throw std::out_of_range("Missing texture");
    impl.updateTexture(index + 1, image, srgb, std::vector<AtlasRect>(rects, rects + count));
}

// Takes the most recently released slot first. The slot it returns is empty until uploadTexture
// fills it, so a caller whose upload fails has to give it back.
int32_t Renderer::Impl::newSlot() {
    if (!freeSlots.empty()) {
        const int32_t slot = freeSlots.back();
        freeSlots.pop_back();
        return slot;
    }
    // Returning a slot must never need memory, so the free list can always hold every slot.
    if (freeSlots.capacity() <= textures.size()) freeSlots.reserve(textures.size() * 2 + 2);
    textures.emplace_back();
    return static_cast<int32_t>(textures.size() - 1);
}

// Only empties the slot; the caller must still put it on freeSlots, as createTexture does, before
// it can be used again.
void Renderer::Impl::releaseSlot(int32_t slot) {
    TextureSlot& s = textures[static_cast<std::size_t>(slot)];
    if (s.set != 0) veskFreeDescriptorSet(device, s.set);
    destroyTexture(s.tex);
    s = TextureSlot{};
}

// Builds the new texture completely and stores it in the slot only after the copy has finished, so
// an exception during the upload leaves the slot's old texture in place. It serves both empty
// slots and textures that updateTexture replaces.
void Renderer::Impl::uploadTexture(int32_t slot, const Image& image, bool srgb) {
    checkRgba8(image);
    const uint32_t fmt = formatOf(srgb);
    const auto w = static_cast<uint32_t>(image.width);
    const auto h = static_cast<uint32_t>(image.height);
    VeskBufferTextureLayout l{};
    checkVesk(veskGetBufferTextureLayout(device, fmt, 0, {w, h, 1}, 1, &l),
              "veskGetBufferTextureLayout(device, fmt, 0, {w, h, 1}, 1, &l)");
    // Rows are l.rowPitch apart in the buffer but w * 4 apart in the image. With a width of 3 and
    // a pitch of 256, row 1 goes from image byte 12 to buffer byte 256, and the gap stays zero.
    std::vector<unsigned char> host(l.totalSize, 0);
    for (uint32_t row = 0; row < h; ++row)
        std::memcpy(host.data() + static_cast<std::size_t>(row) * l.rowPitch, image.rgba.data() + row * w * 4, w * 4);
    GpuBuffer staging;
    ensureBuffer(device, staging, l.totalSize, VESK_BUFFER_USAGE_COPY_SOURCE, false, maxStorageRange);
    // Declared outside the try so that the handler can tell by the zero handle whether the image
    // was created yet.
    TextureRecord t;
    try {
        void* mapped = nullptr;
        checkVesk(veskMapBuffer(device, staging.handle, &mapped), "veskMapBuffer(device, b.handle, &mapped)");
        std::memcpy(mapped, host.data(), host.size());
        checkVesk(veskUnmapBuffer(device, staging.handle), "veskUnmapBuffer(device, b.handle)");
        t = createTexture2d(w, h, fmt, VESK_TEXTURE_USAGE_SAMPLED | VESK_TEXTURE_USAGE_COPY_DESTINATION);
        beginCommands();
        VeskBarrierGroup group{};
        VeskTextureBarrier barrier{t.image, 0, 1, 0, 1, 0, 0};
        const VeskBarrierDesc pre = oneBarrier(group, barrier, VESK_TEXTURE_STATE_UNDEFINED,
                                               VESK_TEXTURE_STATE_COPY_DESTINATION, 0, VESK_STAGE_TRANSFER);
        checkVesk(veskCmdBeginCopyPass(device, cmd, &pre), "veskCmdBeginCopyPass(device, cmd, &pre.pass)");
        checkVesk(veskCmdCopyBufferToTexture(device, cmd, {staging.handle, 0, l.sliceSize, l.rowPitch},
                                             {t.image, 0, 0, 0, 1, 0, 0, 0}, {w, h, 1}),
                  "veskCmdCopyBufferToTexture(device, cmd, {staging.handle, 0, l.slice_size, l.row_size, h}, "
                  "{t.image, 0, 0, 0, 1}, {w, h, 1})");
        const VeskBarrierDesc post =
            oneBarrier(group, barrier, VESK_TEXTURE_STATE_COPY_DESTINATION, VESK_TEXTURE_STATE_SHADER_READ,
                       VESK_STAGE_TRANSFER, VESK_STAGE_FRAGMENT);
        checkVesk(veskCmdEndCopyPass(device, cmd, &post), "veskCmdEndCopyPass(device, cmd, &post.pass)");
        // Waiting here lets the staging buffer and the slot's old texture be destroyed straight
        // afterwards.
        submit(false, true);
    } catch (...) {
        if (t.image != 0) destroyTexture(t);
        // The result is dropped so that the exception already under way is not replaced by
        // another.
        veskDestroyBuffer(device, staging.handle);
        throw;
    }
    checkVesk(veskDestroyBuffer(device, staging.handle), "veskDestroyBuffer(device, staging.handle)");
    TextureSlot& s = textures[static_cast<std::size_t>(slot)];
    destroyTexture(s.tex);
    s.tex = t;
    s.width = image.width;
    s.height = image.height;
    s.srgb = srgb;
    // The scene's sets also name its targets, so they are written once those exist.
    if (!sceneMode() || scene.targetsExist) bindTextureSet(slot);
}

// Allocates the slot's set once and rewrites it on later calls, so a replaced texture keeps its
// set while the view inside changes. It has to run again whenever the view changes, or the set
// would name a destroyed one.
void Renderer::Impl::bindTextureSet(int32_t slot) {
    TextureSlot& s = textures[static_cast<std::size_t>(slot)];
    if (s.set == 0) {
        const VeskDescriptorSetDesc desc{layout, heap, 0, nullptr};
        checkVesk(veskAllocateDescriptorSet(device, &desc, &s.set), "veskAllocateDescriptorSet(device, &desc, &s.set)");
    }
    if (sceneMode()) {
        writeSceneSet(s.set, s.tex.view, slot == 0, nullptr);
        return;
    }
    const VeskDescriptorWrite uiBindings[3] = {
        {0, 0, globals.handle, 0, {globalsBytes, 0}}, {1, 0, s.tex.view, 0, {0, 0}}, {2, 0, sampler, 0, {0, 0}}};
    checkVesk(veskUpdateDescriptorSet(device, s.set, 3, uiBindings),
              "veskUpdateDescriptorSet(device, s.set, uiBindings, e)");
}

// Takes a slot, not a public index. The rectangles are checked even when a changed size or format
// then leads to a full upload. With size and format unchanged, an empty list does nothing.
void Renderer::Impl::updateTexture(int32_t slot, const Image& image, bool srgb, std::vector<AtlasRect> rects) {
    checkRgba8(image);
    checkUpdateRects(rects, image);
    const TextureSlot& current = textures[static_cast<std::size_t>(slot)];
    if (image.width != current.width || image.height != current.height || srgb != current.srgb) {
        uploadTexture(slot, image, srgb);
        return;
    }
    if (rects.empty()) return;
    rects = patchPlan(std::move(rects), image);
    const uint32_t fmt = formatOf(srgb);
    std::vector<VeskBufferTextureLayout> layouts(rects.size());
    std::vector<uint64_t> offsets(rects.size());
    uint64_t total = 0;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const AtlasRect& r = rects[i];
        VeskBufferTextureLayout& l = layouts[i];
        checkVesk(veskGetBufferTextureLayout(device, fmt, 0, {uint32_t(r.width), uint32_t(r.height), 1}, 1, &l),
                  "veskGetBufferTextureLayout(device, fmt, 0, {uint32_t(r.width), uint32_t(r.height), 1}, 1, &l)");
        const uint64_t alignment = l.offsetAlignment < 2 ? 1 : l.offsetAlignment;
        // Rounds up to the next multiple of the alignment: after 100 bytes with an alignment of
        // 16, (100 + 15) / 16 * 16 = 112. An alignment of 0 or 1 leaves the offset as it is.
        offsets[i] = (total + alignment - 1) / alignment * alignment;
        total = offsets[i] + l.totalSize;
    }
    ensureBuffer(device, texturePatches, total, VESK_BUFFER_USAGE_COPY_SOURCE, false, maxStorageRange);
    void* mapped = nullptr;
    checkVesk(veskMapBuffer(device, texturePatches.handle, &mapped),
              "veskMapBuffer(device, texturePatches.handle, &mapped)");
    auto* bytes = static_cast<unsigned char*>(mapped);
    // Each rectangle is cut out of the full image: with an image 64 wide, one at x 10, y 5 starts
    // at byte (5 * 64 + 10) * 4 = 1320.
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const AtlasRect& r = rects[i];
        for (int32_t j = 0; j < r.height; ++j)
            std::memcpy(bytes + offsets[i] + static_cast<uint64_t>(j) * layouts[i].rowPitch,
                        image.rgba.data() + (static_cast<std::size_t>(r.y + j) * image.width + r.x) * 4,
                        static_cast<std::size_t>(r.width) * 4);
    }
    checkVesk(veskUnmapBuffer(device, texturePatches.handle), "veskUnmapBuffer(device, texturePatches.handle)");
    beginCommands();
    const VeskHandle image_ = current.tex.image;
    VeskBarrierGroup group{};
    VeskTextureBarrier barrier{image_, 0, 1, 0, 1, 0, 0};
    const VeskBarrierDesc pre =
        oneBarrier(group, barrier, VESK_TEXTURE_STATE_SHADER_READ, VESK_TEXTURE_STATE_COPY_DESTINATION,
                   VESK_STAGE_FRAGMENT, VESK_STAGE_TRANSFER);
    checkVesk(veskCmdBeginCopyPass(device, cmd, &pre), "veskCmdBeginCopyPass(device, cmd, &pre.pass)");
    // No barrier separates these copies; patchPlan has left no overlap, so no texel is written
    // twice and their order does not matter.
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const AtlasRect& r = rects[i];
        const VeskBufferTextureLayout& l = layouts[i];
        checkVesk(
            veskCmdCopyBufferToTexture(device, cmd, {texturePatches.handle, offsets[i], l.sliceSize, l.rowPitch},
                                       {image_, 0, 0, 0, 1, r.x, r.y, 0}, {uint32_t(r.width), uint32_t(r.height), 1}),
            "veskCmdCopyBufferToTexture( device, cmd, {texturePatches.handle, offset, l.slice_size, "
            "l.row_size, l.num_rows}, {s.tex.image, 0, 0, 0, 1, {r.x, r.y, 0}}, {uint32_t(r.width), "
            "uint32_t(r.height), 1})");
    }
    const VeskBarrierDesc post = oneBarrier(group, barrier, VESK_TEXTURE_STATE_COPY_DESTINATION,
                                            VESK_TEXTURE_STATE_SHADER_READ, VESK_STAGE_TRANSFER, VESK_STAGE_FRAGMENT);
    checkVesk(veskCmdEndCopyPass(device, cmd, &post), "veskCmdEndCopyPass(device, cmd, &post.pass)");
    // The next update rewrites the same patch buffer, so this copy has to finish first.
    submit(false, true);
    if (texturePatches.capacity > patchesKeptUpTo) {
        const VeskHandle old = texturePatches.handle;
        // Cleared before the destroy call, so that a throw from it does not leave a dead handle
        // for the next update.
        texturePatches = GpuBuffer{};
        checkVesk(veskDestroyBuffer(device, old), "veskDestroyBuffer(device, texturePatches.handle)");
    }
}

}  // namespace korvel
