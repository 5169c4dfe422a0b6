// Calyvane: the immediate-mode 2D frame builder, a flat interface of result codes over one
// instance built in one block; a frame collects boxes, shaped text, custom payloads and clip
// groups into flat arrays for the mesh builder.
#pragma once

#include <cstddef>
#include <cstdint>

using CalyvaneResult = uint32_t;

inline constexpr CalyvaneResult CALYVANE_OK = 0;
inline constexpr CalyvaneResult CALYVANE_UNSUPPORTED = 2;
inline constexpr CalyvaneResult CALYVANE_NULL_INSTANCE = 3;
inline constexpr CalyvaneResult CALYVANE_NULL_POINTER = 4;
inline constexpr CalyvaneResult CALYVANE_CAPACITY = 5;
inline constexpr CalyvaneResult CALYVANE_INVALID = 6;

inline constexpr uint32_t CALYVANE_POINTER_UP = 0;
inline constexpr uint32_t CALYVANE_POINTER_PRESSED = 1;
inline constexpr uint32_t CALYVANE_POINTER_HELD = 2;
inline constexpr uint32_t CALYVANE_POINTER_RELEASED = 3;
inline constexpr uint32_t CALYVANE_POINTER_CANCELLED = 4;

inline constexpr uint32_t CALYVANE_ITEM_BOX = 0;
inline constexpr uint32_t CALYVANE_ITEM_TEXT = 2;
inline constexpr uint32_t CALYVANE_ITEM_CUSTOM = 3;

// Bytes of instance memory per unit of capacity (item, group and layer) and of the header.
inline constexpr uint64_t CALYVANE_BYTES_PER_CAPACITY = 184;
inline constexpr uint64_t CALYVANE_HEADER_BYTES = 216;

// Rectangles are x0, y0, x1, y1 in pixels, y down.
struct CalyvaneRect {
    float x0, y0, x1, y1;
};

// Anchors are fractions of the parent rectangle, offsets pixels added to them.
struct CalyvaneAnchor {
    CalyvaneRect anchor;
    CalyvaneRect offset;
};

// Only the identity scale and rotation 0 are supported; the first pair is not read.
struct CalyvaneTransform {
    float reserved[2];
    float translateX, translateY;
    float scaleX, scaleY;
    float rotation;
};

// Where a layer or text goes: with `anchored` zero the first four floats are offsets from the
// parent's top-left corner.
struct CalyvanePlacement {
    uint32_t version;  // not read; callers write 1
    uint32_t anchored;
    CalyvaneAnchor rect;
    CalyvaneTransform transform;
};

struct CalyvaneLayerDesc {
    uint32_t words[9];  // the first, second and ninth must be 0
};

struct CalyvaneGroupDesc {
    CalyvaneAnchor rect;
    float reserved[8];  // must be 0
};

struct CalyvaneBoxDesc {
    CalyvaneAnchor rect;
    float radii[4];
    uint32_t colour;
};

struct CalyvaneCustomDesc {
    CalyvaneAnchor rect;
    uint32_t tag;
    const void* data;
    uint64_t size;
};

struct CalyvaneTextDesc {
    const char* utf8;
    uint64_t length;
    uint32_t fontKey;
    float alignX;
    float alignY;
    uint32_t reserved;  // must be 0
    float spacing;
    uint32_t tightBounds;
    uint32_t colour;
};

struct CalyvaneHitDesc {
    uint32_t id;
    uint32_t unused;
    CalyvaneAnchor rect;
};

struct CalyvaneFrameDesc {
    CalyvaneRect root;
    uint32_t value;  // kept, not used
};

struct CalyvaneMetrics {
    float ascent;
    float descent;  // positive, below the baseline
    float unused;
};

struct CalyvaneTextSpan {
    const char* utf8;
    uint64_t length;
};

inline constexpr uint32_t CALYVANE_GLYPH_NO_PIXELS = 1;

// One glyph as the shaping callback writes it; bounds are relative to pen plus offset.
struct CalyvaneShapedGlyph {
    uint32_t fontKey;
    uint32_t flags;
    uint32_t glyphId;
    uint32_t cluster;  // byte offset into the text
    float advanceX, advanceY;
    float offsetX, offsetY;
    CalyvaneRect bounds;
};

using CalyvaneMetricsFn = CalyvaneResult (*)(void* userData, uint32_t fontKey, CalyvaneMetrics* out);
using CalyvaneShapeFn = CalyvaneResult (*)(void* userData, CalyvaneTextSpan text, uint32_t fontKey, uint32_t maxGlyphs,
                                           CalyvaneShapedGlyph* out, uint32_t* count);

struct CalyvaneDesc {
    uint32_t capacity;
    uint32_t unused;
    uint64_t scratchBytes;
    void* memory;  // null: the instance allocates its block
    uint64_t memoryBytes;
    CalyvaneMetricsFn metrics;
    CalyvaneShapeFn shape;
    void* reserved;
    void* userData;
    uint64_t reservedWords[2];
};

struct CalyvaneBoxPayload {
    float radii[4];
    uint32_t colour;
};

struct CalyvaneTextPayload {
    uint64_t firstGlyph;
    uint64_t glyphCount;
    uint32_t colour;
};

struct CalyvaneCustomPayload {
    uint32_t tag;
    uint32_t unused;
    uint64_t offset;  // into the frame's custom data once the frame has ended
    uint64_t size;
};

struct CalyvaneItem {
    uint32_t kind;
    uint32_t unused;
    union {
        CalyvaneBoxPayload box;
        CalyvaneTextPayload text;
        CalyvaneCustomPayload custom;
    };
    uint64_t parent;  // 1-based group index, 0 = none
    CalyvaneRect rect;
    float transform[4];  // always the identity 1, 0, 0, 1
    uint8_t reserved[8];
};

struct CalyvaneGroup {
    uint64_t parent;  // 1-based group index, 0 = none
    CalyvaneRect clip;
    float transform[4];  // always the identity
    uint8_t reserved[48];
};

struct CalyvaneGlyph {
    uint32_t fontKey;
    uint32_t glyphId;
    CalyvaneRect box;
};

struct CalyvaneHit {
    uint32_t hot;
    uint32_t pointerId;
    uint32_t pointerState;
    float pointerX, pointerY;
    uint32_t activeId;
    float localX, localY;
    CalyvaneRect rect;
};

// The arrays of an ended frame, valid until the next frame begins.
struct CalyvaneFrame {
    uint64_t groupCount;
    const CalyvaneGroup* groups;
    uint64_t itemCount;
    const CalyvaneItem* items;
    uint64_t glyphCount;
    const CalyvaneGlyph* glyphs;
    uint64_t customBytes;
    const uint8_t* customData;  // null when the frame holds no custom bytes
};

struct CalyvaneInstance;
using CalyvaneUnsupportedFn = CalyvaneResult (*)(CalyvaneInstance*);

// The 35 operations, in slot order.
struct CalyvaneOps {
    CalyvaneResult (*setPointerState)(CalyvaneInstance*, uint32_t id, float x, float y, bool down);
    CalyvaneUnsupportedFn slot1, slot2;
    CalyvaneResult (*cancelPointer)(CalyvaneInstance*, uint32_t id);
    CalyvaneUnsupportedFn slot4, slot5;
    CalyvaneResult (*beginFrame)(CalyvaneInstance*, const CalyvaneFrameDesc*);
    CalyvaneResult (*endFrame)(CalyvaneInstance*, CalyvaneFrame*);
    CalyvaneResult (*pushRootLayer)(CalyvaneInstance*, const CalyvanePlacement*, const CalyvaneLayerDesc*);
    CalyvaneResult (*pushLayer)(CalyvaneInstance*, const CalyvanePlacement*);
    CalyvaneResult (*addText)(CalyvaneInstance*, const CalyvanePlacement*, const CalyvaneTextDesc*);
    CalyvaneResult (*popLayer)(CalyvaneInstance*);
    CalyvaneUnsupportedFn slot12, slot13, slot14, slot15, slot16;
    CalyvaneResult (*pushGroup)(CalyvaneInstance*, const CalyvaneGroupDesc*);
    CalyvaneUnsupportedFn slot18, slot19, slot20;
    CalyvaneResult (*popGroup)(CalyvaneInstance*);
    CalyvaneResult (*addBox)(CalyvaneInstance*, const CalyvaneBoxDesc*);
    CalyvaneUnsupportedFn slot23;
    CalyvaneResult (*addCustom)(CalyvaneInstance*, const CalyvaneCustomDesc*);
    CalyvaneResult (*hitTestRect)(CalyvaneInstance*, const CalyvaneHitDesc*, CalyvaneHit*);
    CalyvaneResult (*hitTestEllipse)(CalyvaneInstance*, const CalyvaneHitDesc*, CalyvaneHit*);
    CalyvaneUnsupportedFn slot27, slot28, slot29, slot30, slot31;
    CalyvaneResult (*destroy)(CalyvaneInstance*);
    uint32_t (*itemCount)(CalyvaneInstance*);
    CalyvaneResult (*measureText)(CalyvaneInstance*, const CalyvaneTextDesc*, float* widthAndHeight);
};

// The visible start of every instance; the rest of its header is private.
struct CalyvaneInstance {
    const CalyvaneOps* ops;
};

static_assert(sizeof(CalyvaneOps) == 35 * sizeof(void*));
static_assert(sizeof(CalyvaneDesc) == 80);
static_assert(sizeof(CalyvaneItem) == 80);
static_assert(sizeof(CalyvaneGroup) == 88);
static_assert(sizeof(CalyvaneGlyph) == 24);
static_assert(sizeof(CalyvaneShapedGlyph) == 48);
static_assert(sizeof(CalyvanePlacement) == 68);
static_assert(sizeof(CalyvaneLayerDesc) == 36);

// Builds an instance in desc->memory, or in a block of its own when that is null.
CalyvaneResult calyvaneCreate(const CalyvaneDesc* desc, CalyvaneInstance** out);

CalyvaneResult calyvaneSetPointerState(CalyvaneInstance* instance, uint32_t id, float x, float y, bool down);
CalyvaneResult calyvaneBeginFrame(CalyvaneInstance* instance, const CalyvaneFrameDesc* desc);
CalyvaneResult calyvaneEndFrame(CalyvaneInstance* instance, CalyvaneFrame* out);
CalyvaneResult calyvanePushRootLayer(CalyvaneInstance* instance, const CalyvanePlacement* placement,
                                     const CalyvaneLayerDesc* desc);
CalyvaneResult calyvaneAddText(CalyvaneInstance* instance, const CalyvanePlacement* placement,
                               const CalyvaneTextDesc* desc);
CalyvaneResult calyvanePopLayer(CalyvaneInstance* instance);
CalyvaneResult calyvanePushGroup(CalyvaneInstance* instance, const CalyvaneGroupDesc* desc);
CalyvaneResult calyvanePopGroup(CalyvaneInstance* instance);
CalyvaneResult calyvaneAddBox(CalyvaneInstance* instance, const CalyvaneBoxDesc* desc);
CalyvaneResult calyvaneAddCustom(CalyvaneInstance* instance, const CalyvaneCustomDesc* desc);
CalyvaneResult calyvaneHitTestRect(CalyvaneInstance* instance, const CalyvaneHitDesc* desc, CalyvaneHit* out);
CalyvaneResult calyvaneHitTestEllipse(CalyvaneInstance* instance, const CalyvaneHitDesc* desc, CalyvaneHit* out);
CalyvaneResult calyvaneDestroy(CalyvaneInstance* instance);
// Writes the run's width and line height (ascent + descent) to widthAndHeight[0] and [1].
CalyvaneResult calyvaneMeasureText(CalyvaneInstance* instance, const CalyvaneTextDesc* desc, float* widthAndHeight);

// Anchors (0, 0, 1, 1) with offsets (inset, inset, -inset, -inset): the parent less the inset.
void calyvaneFillAnchor(CalyvaneAnchor* anchor, float inset);
// The identity transform.
void calyvanePointAnchor(CalyvaneTransform* transform);
