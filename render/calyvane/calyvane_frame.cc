// Calyvane's pointer, frames, layers, clip groups, boxes and custom payloads.
#include <cstring>

#include "render/calyvane/calyvane_state.h"

namespace calyvane {

// Places each edge at a fraction of the parent's extent plus a pixel offset. With a parent from x
// 100 to 300, anchor 0.5 and offset -10 give 100 + 200 * 0.5 - 10 = 190. Edges are not sorted, so
// the result can be empty or inverted.
CalyvaneRect resolveAnchor(const CalyvaneAnchor& a, const CalyvaneRect& p) {
    const float width = p.x1 - p.x0;
    const float height = p.y1 - p.y0;
    return {p.x0 + width * a.anchor.x0 + a.offset.x0, p.y0 + height * a.anchor.y0 + a.offset.y0,
            p.x0 + width * a.anchor.x1 + a.offset.x1, p.y0 + height * a.anchor.y1 + a.offset.y1};
}

// Writes out only on success, so callers resolve into a local and store it afterwards.
CalyvaneResult resolvePlacement(Header* h, const CalyvanePlacement* placement, CalyvaneRect* out) {
    if (!h->frameOpen || placement == nullptr) return CALYVANE_INVALID;
    const CalyvaneTransform& t = placement->transform;
    // Written so that NaN fails too.
    if (!(t.rotation == 0.0f && t.scaleX == 1.0f && t.scaleY == 1.0f)) return CALYVANE_UNSUPPORTED;
    const CalyvaneRect parent = parentRect(h);
    CalyvaneRect r;
    if (placement->anchored != 0) {
        r = resolveAnchor(placement->rect, parent);
    } else {
        // Here the anchor floats are pixels and rect.offset is not read. A parent at (10, 20) with
        // (5, 5, 50, 30) gives (15, 25, 60, 50).
        const CalyvaneRect& o = placement->rect.anchor;
        r = {parent.x0 + o.x0, parent.y0 + o.y0, parent.x0 + o.x1, parent.y0 + o.y1};
    }
    *out = {r.x0 + t.translateX, r.y0 + t.translateY, r.x1 + t.translateX, r.y1 + t.translateY};
    return CALYVANE_OK;
}

CalyvaneItem& appendItem(Header* h, uint32_t kind, const CalyvaneRect& rect) {
    CalyvaneItem& item = items(h)[h->itemCount++];
    // The arrays are not cleared between frames, so this removes what an earlier frame left in the
    // payload and the reserved bytes.
    std::memset(&item, 0, sizeof item);
    item.kind = kind;
    item.parent = h->currentGroup;
    item.rect = rect;
    item.transform[0] = 1.0f;
    item.transform[3] = 1.0f;
    return item;
}

// Derives the state from the previous report: down, down, up, up for one id gives PRESSED, HELD,
// RELEASED, UP. A different id counts as not having been down, so its first down is a new press.
CalyvaneResult setPointerState(CalyvaneInstance* instance, uint32_t id, float x, float y, bool down) {
    Header* h = header(instance);
    const bool wasDown =
        id == h->pointerId && (h->pointerState == CALYVANE_POINTER_PRESSED || h->pointerState == CALYVANE_POINTER_HELD);
    // The active id survives the release report, so the pressed target can still be hot while the
    // state is RELEASED. The next report clears it.
    if (!wasDown) h->activeId = 0;
    if (down) {
        h->pointerState = wasDown ? CALYVANE_POINTER_HELD : CALYVANE_POINTER_PRESSED;
    } else {
        h->pointerState = wasDown ? CALYVANE_POINTER_RELEASED : CALYVANE_POINTER_UP;
    }
    h->pointerX = x;
    h->pointerY = y;
    h->pointerId = id;
    return CALYVANE_OK;
}

CalyvaneResult cancelPointer(CalyvaneInstance* instance, uint32_t id) {
    Header* h = header(instance);
    // Cancelling an id other than the current one changes nothing. After a cancel, the next down
    // report counts as a new press.
    if (id == h->pointerId) {
        h->pointerState = CALYVANE_POINTER_CANCELLED;
        h->activeId = 0;
    }
    return CALYVANE_OK;
}

// Resets the counts but leaves the pointer state and active id alone, so that a press can span
// several frames.
CalyvaneResult beginFrame(CalyvaneInstance* instance, const CalyvaneFrameDesc* desc) {
    Header* h = header(instance);
    if (desc == nullptr || h->frameOpen) return CALYVANE_INVALID;
    h->root = desc->root;
    h->frameValue = desc->value;
    h->pointerTaken = 0;
    h->itemCount = 0;
    h->glyphCount = 0;
    h->groupCount = 0;
    h->layerDepth = 0;
    h->currentGroup = 0;
    // Custom data grows down from the end of the scratch area while glyphs grow up from its start;
    // the two share the free space between them.
    h->customTop = h->desc.scratchBytes;
    h->frameOpen = 1;
    return CALYVANE_OK;
}

CalyvaneResult endFrame(CalyvaneInstance* instance, CalyvaneFrame* out) {
    Header* h = header(instance);
    // Every layer and group must have been popped. A refused call leaves the frame open, so the
    // caller can pop the rest and try again.
    if (!h->frameOpen || h->layerDepth != 0 || h->currentGroup != 0) return CALYVANE_INVALID;
    if (out == nullptr) return CALYVANE_NULL_POINTER;
    h->frameOpen = 0;
    CalyvaneItem* all = items(h);
    for (uint64_t i = 0; i < h->itemCount; ++i) {
        // Turns offsets from the start of the scratch area into offsets from the start of the
        // custom data. With 1024 scratch bytes, payloads of 20 and then 8 bytes lie at 1000 and
        // 992; customTop is 992, so they become 8 and 0. Empty payloads keep offset 0, which the
        // subtraction would wrap.
        if (all[i].kind == CALYVANE_ITEM_CUSTOM && all[i].custom.size > 0) all[i].custom.offset -= h->customTop;
    }
    const uint64_t customBytes = h->desc.scratchBytes - h->customTop;
    *out = CalyvaneFrame{h->groupCount, groups(h), h->itemCount, all,
                         h->glyphCount, glyphs(h), customBytes,  customBytes > 0 ? scratch(h) + h->customTop : nullptr};
    return CALYVANE_OK;
}

CalyvaneResult pushRootLayer(CalyvaneInstance* instance, const CalyvanePlacement* placement,
                             const CalyvaneLayerDesc* desc) {
    Header* h = header(instance);
    // One root layer can be open at a time. The open frame is checked in resolvePlacement, and
    // endFrame refuses open layers, so a nonzero depth implies an open frame; the other operations
    // rely on this.
    if (h->layerDepth != 0 || desc == nullptr) return CALYVANE_INVALID;
    if (desc->words[0] != 0 || desc->words[1] != 0 || desc->words[8] != 0) return CALYVANE_UNSUPPORTED;
    CalyvaneRect rect;
    if (CalyvaneResult result = resolvePlacement(h, placement, &rect); result != CALYVANE_OK) return result;
    layers(h)[0] = rect;
    h->layerDepth = 1;
    return CALYVANE_OK;
}

CalyvaneResult pushLayer(CalyvaneInstance* instance, const CalyvanePlacement* placement) {
    Header* h = header(instance);
    if (h->layerDepth == 0) return CALYVANE_INVALID;
    if (h->layerDepth >= h->desc.capacity) return CALYVANE_CAPACITY;
    CalyvaneRect rect;
    if (CalyvaneResult result = resolvePlacement(h, placement, &rect); result != CALYVANE_OK) return result;
    // The placement was resolved before the depth grows, so it is relative to the layer below and
    // not to this slot.
    layers(h)[h->layerDepth++] = rect;
    return CALYVANE_OK;
}

CalyvaneResult popLayer(CalyvaneInstance* instance) {
    Header* h = header(instance);
    if (h->layerDepth == 0) return CALYVANE_INVALID;
    --h->layerDepth;
    return CALYVANE_OK;
}

CalyvaneResult pushGroup(CalyvaneInstance* instance, const CalyvaneGroupDesc* desc) {
    Header* h = header(instance);
    if (h->layerDepth == 0 || desc == nullptr) return CALYVANE_INVALID;
    // Popping does not lower groupCount, so the capacity limits the groups of the whole frame, not
    // their nesting depth.
    if (h->groupCount >= h->desc.capacity) return CALYVANE_CAPACITY;
    for (float value : desc->reserved) {
        if (value != 0.0f) return CALYVANE_UNSUPPORTED;
    }
    CalyvaneGroup& group = groups(h)[h->groupCount++];
    std::memset(&group, 0, sizeof group);
    group.parent = h->currentGroup;
    // The clip is stored as resolved, without intersecting it with the enclosing group's; a reader
    // must follow the parent links to get the full clip.
    group.clip = resolveAnchor(desc->rect, parentRect(h));
    group.transform[0] = 1.0f;
    group.transform[3] = 1.0f;
    // After the increment the count is the 1-based index of the new group.
    h->currentGroup = h->groupCount;
    return CALYVANE_OK;
}

CalyvaneResult popGroup(CalyvaneInstance* instance) {
    Header* h = header(instance);
    if (h->currentGroup == 0) return CALYVANE_INVALID;
    // The record stays in the array because items and inner groups refer to it by index. With
    // group 2 inside group 1, a pop returns to 1 and the next push creates group 3 with parent 1.
    h->currentGroup = groups(h)[h->currentGroup - 1].parent;
    return CALYVANE_OK;
}

CalyvaneResult addBox(CalyvaneInstance* instance, const CalyvaneBoxDesc* desc) {
    Header* h = header(instance);
    if (h->layerDepth == 0 || desc == nullptr) return CALYVANE_INVALID;
    // appendItem does not check for room, so this must come before it.
    if (h->itemCount >= h->desc.capacity) return CALYVANE_CAPACITY;
    CalyvaneItem& item = appendItem(h, CALYVANE_ITEM_BOX, resolveAnchor(desc->rect, parentRect(h)));
    std::memcpy(item.box.radii, desc->radii, sizeof desc->radii);
    item.box.colour = desc->colour;
    return CALYVANE_OK;
}

CalyvaneResult addCustom(CalyvaneInstance* instance, const CalyvaneCustomDesc* desc) {
    Header* h = header(instance);
    if (h->layerDepth == 0 || desc == nullptr) return CALYVANE_INVALID;
    if (desc->size > 0 && desc->data == nullptr) return CALYVANE_NULL_POINTER;
    // Bounding the size by customTop also keeps the subtraction below from wrapping.
    if (h->itemCount >= h->desc.capacity || desc->size > h->customTop) return CALYVANE_CAPACITY;
    uint64_t offset = 0;
    if (desc->size > 0) {
        // Rounds down to a multiple of 8, which also keeps the offsets handed out by endFrame
        // multiples of 8.
        offset = (h->customTop - desc->size) & ~uint64_t{7};
        // The payload must not reach down into the glyphs already stored at the start of the area.
        if (offset < h->glyphCount * sizeof(CalyvaneGlyph)) return CALYVANE_CAPACITY;
        uint8_t* area = scratch(h);
        std::memcpy(area + offset, desc->data, desc->size);
        // Clears the padding that rounding left above the payload: 20 bytes at 1000 below a top of
        // 1024 leave 4 bytes to zero.
        std::memset(area + offset + desc->size, 0, h->customTop - offset - desc->size);
        h->customTop = offset;
    }
    CalyvaneItem& item = appendItem(h, CALYVANE_ITEM_CUSTOM, resolveAnchor(desc->rect, parentRect(h)));
    item.custom.tag = desc->tag;
    item.custom.offset = offset;
    item.custom.size = desc->size;
    return CALYVANE_OK;
}

}  // namespace calyvane
