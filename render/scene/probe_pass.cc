// The depth probe of a scene frame: a rectangle of the frame's depth copied to its read-back
// buffer once the scene is drawn, and read at the next scene frame's wait.
#include <cstring>

#include "render/renderer/impl.h"
#include "render/scene/plan.h"
#include "render/renderer/vesk_check.h"

namespace korvel {

// Only records the copy; the values can be read once the GPU has run these commands, which is what
// readDepthProbe relies on. Testing the width is enough for a rectangle from clippedRect, which
// returns 0 x 0 when nothing is left.
void Renderer::Impl::probeDepth(const ScenePlan& plan) {
    const PixelRect& r = plan.probe;
    if (r.width == 0) return;
    const VeskHandle depth = scene.targets.depth.image;
    VeskBufferTextureLayout l{};
    checkVesk(veskGetBufferTextureLayout(device, d32Float, 0, {r.width, r.height, 1}, 1, &l),
              "veskGetBufferTextureLayout(device, d32Float, 0, {w, h, 1}, 1, &l)");
    ensureBuffer(device, scene.probeReadback, l.totalSize, VESK_BUFFER_USAGE_COPY_DESTINATION, false, maxStorageRange);
    // The later passes sample the depth again, so it goes back to shader reads after the copy.
    const VeskTextureBarrier toCopy{depth, 0, 1, 0, 1, VESK_TEXTURE_STATE_SHADER_READ, VESK_TEXTURE_STATE_COPY_SOURCE};
    // The depth image must already be in the shader-read state when this pass begins, as the
    // barrier names that as its old state.
    const VeskBarrierGroup beforeGroup{0, VESK_STAGE_TRANSFER, 0, nullptr, 1, &toCopy, 0, 0};
    const VeskBarrierDesc before{1, &beforeGroup};
    const VeskTextureBarrier toRead{depth, 0, 1, 0, 1, VESK_TEXTURE_STATE_COPY_SOURCE, VESK_TEXTURE_STATE_SHADER_READ};
    const VeskBarrierGroup afterGroup{VESK_STAGE_TRANSFER, VESK_STAGE_FRAGMENT, 0, nullptr, 1, &toRead, 0, 0};
    const VeskBarrierDesc after{1, &afterGroup};
    checkVesk(veskCmdBeginCopyPass(device, cmd, &before), "veskCmdBeginCopyPass(device, cmd, &before)");
    checkVesk(
        veskCmdCopyTextureToBuffer(device, cmd, {depth, 0, 0, 0, 1, r.x, r.y, 0},
                                   {scene.probeReadback.handle, 0, l.sliceSize, l.rowPitch}, {r.width, r.height, 1}),
        "veskCmdCopyTextureToBuffer(device, cmd, depth, probeReadback)");
    checkVesk(veskCmdEndCopyPass(device, cmd, &after), "veskCmdEndCopyPass(device, cmd, &after)");
    // The pitch and rectangle are kept because the read happens in a later frame, whose own plan
    // may ask for another rectangle.
    scene.probeRowPitch = l.rowPitch;
    scene.probeRect = r;
    scene.probePending = true;
}

// Call it after the wait for the frame that recorded the copy, and before probeDepth overwrites
// the saved rectangle and pitch.
void Renderer::Impl::readDepthProbe() {
    if (!scene.probePending) return;
    // Cleared before mapping, so a probe whose mapping fails is dropped rather than tried again.
    scene.probePending = false;
    const auto w = static_cast<std::size_t>(scene.probeRect.width),
               h = static_cast<std::size_t>(scene.probeRect.height);
    void* mapped = nullptr;
    checkVesk(veskMapBuffer(device, scene.probeReadback.handle, &mapped),
              "veskMapBuffer(device, probeReadback.handle, &mapped)");
    scene.probe.resize(w * h);
    // Buffer rows may be padded while the result is packed, so rows are copied one at a time. At
    // width 100 and a pitch of 512 bytes, row 2 is read from byte 1024 and stored from element
    // 200.
    for (std::size_t row = 0; row < h; ++row)
        std::memcpy(scene.probe.data() + row * w, static_cast<const unsigned char*>(mapped) + row * scene.probeRowPitch,
                    w * sizeof(float));
    checkVesk(veskUnmapBuffer(device, scene.probeReadback.handle), "veskUnmapBuffer(device, probeReadback.handle)");
}

}  // namespace korvel
