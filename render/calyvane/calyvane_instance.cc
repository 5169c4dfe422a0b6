// Creation and destruction of Calyvane instances, the operation table and the entry points
// that forward to it.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "render/calyvane/calyvane.h"
#include "render/calyvane/calyvane_state.h"

namespace calyvane {
namespace {

// Fills the slots without an operation, so a call through one returns a code instead of jumping to
// null.
CalyvaneResult unsupported(CalyvaneInstance*) { return CALYVANE_UNSUPPORTED; }

CalyvaneResult destroy(CalyvaneInstance* instance) {
    Header* h = header(instance);
    // The header starts the block, so its address is the one malloc returned. Memory supplied by
    // the caller is left for the caller to release.
    if (h->ownsMemory) std::free(h);
    return CALYVANE_OK;
}

// The narrowing loses nothing, because the count never exceeds the 32-bit capacity.
uint32_t itemCount(CalyvaneInstance* instance) { return static_cast<uint32_t>(header(instance)->itemCount); }

// Entries go by position and must follow CalyvaneOps: beginFrame is slot 6, pushGroup 17 and
// destroy 32. popLayer, popGroup and destroy have the same type as unsupported, so swapping one of
// them with a neighbouring unsupported slot would still compile.
constexpr CalyvaneOps kOps = {
    setPointerState, unsupported,   unsupported, cancelPointer, unsupported, unsupported,    beginFrame,
    endFrame,        pushRootLayer, pushLayer,   addText,       popLayer,    unsupported,    unsupported,
    unsupported,     unsupported,   unsupported, pushGroup,     unsupported, unsupported,    unsupported,
    popGroup,        addBox,        unsupported, addCustom,     hitTestRect, hitTestEllipse, unsupported,
    unsupported,     unsupported,   unsupported, unsupported,   destroy,     itemCount,      measureText,
};

}  // namespace
}  // namespace calyvane

CalyvaneResult calyvaneCreate(const CalyvaneDesc* desc, CalyvaneInstance** out) {
    if (desc == nullptr || out == nullptr) return CALYVANE_NULL_POINTER;
    if (desc->capacity == 0) return CALYVANE_CAPACITY;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    const uint64_t arrays = uint64_t{desc->capacity} * CALYVANE_BYTES_PER_CAPACITY;
    // Compares by subtraction because the sum itself could wrap. The arrays take at most a 32-bit
    // count times 184 bytes, so the right side cannot go below zero.
    if (desc->scratchBytes > kMax - CALYVANE_HEADER_BYTES - arrays) return CALYVANE_CAPACITY;
    // A capacity of 100 with 4096 scratch bytes needs 18400 + 216 + 4096 = 22712 bytes.
    const uint64_t required = arrays + CALYVANE_HEADER_BYTES + desc->scratchBytes;

    void* block = desc->memory;
    if (block == nullptr) {
        // Where size_t is narrower than 64 bits, a size it cannot hold is treated as a failed
        // allocation rather than being truncated.
        block = required <= std::numeric_limits<std::size_t>::max() ? std::malloc(required) : nullptr;
        if (block == nullptr) return CALYVANE_INVALID;
    } else {
        if (desc->memoryBytes < required) return CALYVANE_CAPACITY;
        // The records hold 64-bit fields: a block that is not 8-byte aligned cannot carry them.
        if (reinterpret_cast<uintptr_t>(block) % alignof(uint64_t) != 0) return CALYVANE_INVALID;
    }
    auto* h = static_cast<calyvane::Header*>(block);
    // Clears the header alone, which leaves no frame open; items and groups are zeroed one by one
    // as they are appended.
    std::memset(h, 0, sizeof *h);
    h->base.ops = &calyvane::kOps;
    // The descriptor is copied, so it need not outlive this call, but the memory, callbacks and
    // user data it points to must stay valid as long as the instance uses them.
    h->desc = *desc;
    h->ownsMemory = desc->memory == nullptr ? 1 : 0;
    h->customTop = desc->scratchBytes;
    *out = &h->base;
    return CALYVANE_OK;
}

// Like the entry points below, checks for a null instance before reading its table and passes the
// operation's own result through.
CalyvaneResult calyvaneSetPointerState(CalyvaneInstance* instance, uint32_t id, float x, float y, bool down) {
    return instance == nullptr ? CALYVANE_NULL_INSTANCE : instance->ops->setPointerState(instance, id, x, y, down);
}

CalyvaneResult calyvaneBeginFrame(CalyvaneInstance* instance, const CalyvaneFrameDesc* desc) {
    return instance == nullptr ? CALYVANE_NULL_INSTANCE : instance->ops->beginFrame(instance, desc);
}

// The arrays written to out point into the instance's block, so they also end with the instance.
CalyvaneResult calyvaneEndFrame(CalyvaneInstance* instance, CalyvaneFrame* out) {
    return instance == nullptr ? CALYVANE_NULL_INSTANCE : instance->ops->endFrame(instance, out);
}

// Comes after calyvaneBeginFrame and before any group, box or custom payload, which are refused
// while no layer is open.
CalyvaneResult calyvanePushRootLayer(CalyvaneInstance* instance, const CalyvanePlacement* placement,
                                     const CalyvaneLayerDesc* desc) {
    return instance == nullptr ? CALYVANE_NULL_INSTANCE : instance->ops->pushRootLayer(instance, placement, desc);
}

CalyvaneResult calyvaneAddText(CalyvaneInstance* instance, const CalyvanePlacement* placement,
                               const CalyvaneTextDesc* desc) {
    return instance == nullptr ? CALYVANE_NULL_INSTANCE : instance->ops->addText(instance, placement, desc);
}

CalyvaneResult calyvanePopLayer(CalyvaneInstance* instance) {
    return instance == nullptr ? CALYVANE_NULL_INSTANCE : instance->ops->popLayer(instance);
}

CalyvaneResult calyvanePushGroup(CalyvaneInstance* instance, const CalyvaneGroupDesc* desc) {
    return instance == nullptr ? CALYVANE_NULL_INSTANCE : instance->ops->pushGroup(instance, desc);
}

// Closes the innermost open group; with none open the result is CALYVANE_INVALID.
CalyvaneResult calyvanePopGroup(CalyvaneInstance* instance) {
    return instance == nullptr ? CALYVANE_NULL_INSTANCE : instance->ops->popGroup(instance);
}

CalyvaneResult calyvaneAddBox(CalyvaneInstance* instance, const CalyvaneBoxDesc* desc) {
    return instance == nullptr ? CALYVANE_NULL_INSTANCE : instance->ops->addBox(instance, desc);
}

// The payload bytes are copied into the instance, so the caller may reuse its buffer after the
// call.
CalyvaneResult calyvaneAddCustom(CalyvaneInstance* instance, const CalyvaneCustomDesc* desc) {
    return instance == nullptr ? CALYVANE_NULL_INSTANCE : instance->ops->addCustom(instance, desc);
}

// The answer depends on call order, as a hot result takes the pointer for the rest of the frame.
CalyvaneResult calyvaneHitTestRect(CalyvaneInstance* instance, const CalyvaneHitDesc* desc, CalyvaneHit* out) {
    return instance == nullptr ? CALYVANE_NULL_INSTANCE : instance->ops->hitTestRect(instance, desc, out);
}

CalyvaneResult calyvaneHitTestEllipse(CalyvaneInstance* instance, const CalyvaneHitDesc* desc, CalyvaneHit* out) {
    return instance == nullptr ? CALYVANE_NULL_INSTANCE : instance->ops->hitTestEllipse(instance, desc, out);
}

// The instance must not be used afterwards when it allocated its own block, since that block is
// freed here.
CalyvaneResult calyvaneDestroy(CalyvaneInstance* instance) {
    return instance == nullptr ? CALYVANE_NULL_INSTANCE : instance->ops->destroy(instance);
}

CalyvaneResult calyvaneMeasureText(CalyvaneInstance* instance, const CalyvaneTextDesc* desc, float* widthAndHeight) {
    return instance == nullptr ? CALYVANE_NULL_INSTANCE : instance->ops->measureText(instance, desc, widthAndHeight);
}

// In a parent 200 wide, an inset of 8 resolves to 8..192; a negative inset reaches beyond the
// parent.
void calyvaneFillAnchor(CalyvaneAnchor* anchor, float inset) {
    anchor->anchor = {0.0f, 0.0f, 1.0f, 1.0f};
    anchor->offset = {inset, inset, -inset, -inset};
}

// The scale has to be 1: an all-zero transform would be refused as unsupported when the placement
// is resolved.
void calyvanePointAnchor(CalyvaneTransform* transform) {
    *transform = CalyvaneTransform{{0.0f, 0.0f}, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
}
