// The private layout of a Calyvane instance: its 216-byte header and the arrays that follow it
// in the same block, with the resolution rules the operations share.
#pragma once

#include <cstdint>

#include "render/calyvane/calyvane.h"

namespace calyvane {

struct Header {
    CalyvaneInstance base;  // the operation table comes first
    CalyvaneDesc desc;
    uint32_t pointerId;
    uint32_t pointerState;
    float pointerX;
    float pointerY;
    uint32_t activeId;
    CalyvaneRect root;
    uint32_t frameValue;
    uint32_t ownsMemory;
    uint32_t frameOpen;
    uint32_t layerDepth;
    uint32_t pointerTaken;
    uint64_t itemCount;
    uint64_t glyphCount;
    uint64_t groupCount;
    uint64_t currentGroup;  // 1-based, 0 = none
    uint64_t customTop;     // byte offset into the scratch area; custom data lies above it
    uint8_t reserved[32];
};
static_assert(sizeof(Header) == CALYVANE_HEADER_BYTES);
static_assert(sizeof(CalyvaneRect) == 16);

inline Header* header(CalyvaneInstance* instance) { return reinterpret_cast<Header*>(instance); }

inline uint8_t* afterHeader(Header* h) { return reinterpret_cast<uint8_t*>(h) + sizeof(Header); }
inline CalyvaneItem* items(Header* h) { return reinterpret_cast<CalyvaneItem*>(afterHeader(h)); }
inline CalyvaneGroup* groups(Header* h) {
    return reinterpret_cast<CalyvaneGroup*>(afterHeader(h) + uint64_t{h->desc.capacity} * sizeof(CalyvaneItem));
}
inline CalyvaneRect* layers(Header* h) {
    return reinterpret_cast<CalyvaneRect*>(afterHeader(h) +
                                           uint64_t{h->desc.capacity} * (sizeof(CalyvaneItem) + sizeof(CalyvaneGroup)));
}
inline uint8_t* scratch(Header* h) { return afterHeader(h) + uint64_t{h->desc.capacity} * CALYVANE_BYTES_PER_CAPACITY; }
inline CalyvaneGlyph* glyphs(Header* h) { return reinterpret_cast<CalyvaneGlyph*>(scratch(h)); }

// The top layer's rectangle, or the root rectangle when no layer is open.
inline CalyvaneRect parentRect(Header* h) { return h->layerDepth > 0 ? layers(h)[h->layerDepth - 1] : h->root; }

CalyvaneRect resolveAnchor(const CalyvaneAnchor& anchor, const CalyvaneRect& parent);

// Resolves a layer's or a text's placement against the parent; fails without an open frame or
// placement, or with a scale or rotation other than the identity.
CalyvaneResult resolvePlacement(Header* h, const CalyvanePlacement* placement, CalyvaneRect* out);

// Appends an item of the kind with the rectangle, the current group as parent and an identity
// transform; the caller has checked that one is free and fills the payload.
CalyvaneItem& appendItem(Header* h, uint32_t kind, const CalyvaneRect& rect);

CalyvaneResult setPointerState(CalyvaneInstance* instance, uint32_t id, float x, float y, bool down);
CalyvaneResult cancelPointer(CalyvaneInstance* instance, uint32_t id);
CalyvaneResult beginFrame(CalyvaneInstance* instance, const CalyvaneFrameDesc* desc);
CalyvaneResult endFrame(CalyvaneInstance* instance, CalyvaneFrame* out);
CalyvaneResult pushRootLayer(CalyvaneInstance* instance, const CalyvanePlacement* placement,
                             const CalyvaneLayerDesc* desc);
CalyvaneResult pushLayer(CalyvaneInstance* instance, const CalyvanePlacement* placement);
CalyvaneResult popLayer(CalyvaneInstance* instance);
CalyvaneResult pushGroup(CalyvaneInstance* instance, const CalyvaneGroupDesc* desc);
CalyvaneResult popGroup(CalyvaneInstance* instance);
CalyvaneResult addBox(CalyvaneInstance* instance, const CalyvaneBoxDesc* desc);
CalyvaneResult addCustom(CalyvaneInstance* instance, const CalyvaneCustomDesc* desc);
CalyvaneResult addText(CalyvaneInstance* instance, const CalyvanePlacement* placement, const CalyvaneTextDesc* desc);
CalyvaneResult measureText(CalyvaneInstance* instance, const CalyvaneTextDesc* desc, float* widthAndHeight);
CalyvaneResult hitTestRect(CalyvaneInstance* instance, const CalyvaneHitDesc* desc, CalyvaneHit* out);
CalyvaneResult hitTestEllipse(CalyvaneInstance* instance, const CalyvaneHitDesc* desc, CalyvaneHit* out);

}  // namespace calyvane
