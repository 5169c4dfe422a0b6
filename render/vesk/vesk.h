// Vesk: the flat graphics interface the renderer calls; entry points, result codes and the records
// they pass. Every entry point returns a VeskResult, 0 on success, and never throws.
#pragma once

#include <cstddef>
#include <cstdint>

using VeskResult = int32_t;
using VeskHandle = uint64_t;

// The codes are written out and have gaps, so a new one can be added without renumbering the rest.
// Code that compares numbers, such as the allocator's 11, relies on these values staying put.
inline constexpr VeskResult VESK_SUCCESS = 0;
inline constexpr VeskResult VESK_ERROR_NOT_SUPPORTED = 1;
// Codes 3 and 4 are what the entry points themselves return for a null instance or device, before
// any backend code runs.
inline constexpr VeskResult VESK_ERROR_INVALID_INSTANCE = 3;
inline constexpr VeskResult VESK_ERROR_INVALID_DEVICE = 4;
inline constexpr VeskResult VESK_ERROR_INVALID_DEVICE_INDEX = 6;
inline constexpr VeskResult VESK_ERROR_INVALID_QUEUE_INDEX = 7;
inline constexpr VeskResult VESK_ERROR_OUT_OF_MEMORY = 11;
// Not named an error, yet not zero either: a plain test against VESK_SUCCESS treats a timeout as a
// failure.
inline constexpr VeskResult VESK_TIMEOUT = 12;
inline constexpr VeskResult VESK_ERROR_SURFACE_UNAVAILABLE = 13;
inline constexpr VeskResult VESK_ERROR_NO_PRESENT_MODE = 14;
inline constexpr VeskResult VESK_ERROR_PRESENT_NOT_SUPPORTED = 15;
inline constexpr VeskResult VESK_ERROR_PRESENT_MODE_NOT_SUPPORTED = 16;
inline constexpr VeskResult VESK_ERROR_FORMAT_NOT_SUPPORTED = 17;
inline constexpr VeskResult VESK_ERROR_COLOR_SPACE_NOT_SUPPORTED = 18;
inline constexpr VeskResult VESK_ERROR_OUT_OF_DATE = 19;
inline constexpr VeskResult VESK_ERROR_INVALID_FORMAT = 22;
inline constexpr VeskResult VESK_ERROR_INVALID_HANDLE = 24;
inline constexpr VeskResult VESK_ERROR_BACKEND = 27;
inline constexpr VeskResult VESK_ERROR_DEVICE_LOST = 29;

// The two values veskCreateInstance has a case for. Others get VESK_ERROR_NOT_SUPPORTED.
inline constexpr uint32_t VESK_API_VULKAN = 2;
inline constexpr uint32_t VESK_API_NULL = 4;

// The engine types run from 0 without gaps, so they can index queueCount in VeskDeviceInfo. COUNT
// is the length of that array and not a type; a new type goes before it and changes the record's
// size.
inline constexpr uint32_t VESK_DEVICE_ENGINE_TYPE_MAIN = 0;
inline constexpr uint32_t VESK_DEVICE_ENGINE_TYPE_COMPUTE = 1;
inline constexpr uint32_t VESK_DEVICE_ENGINE_TYPE_COPY = 2;
inline constexpr uint32_t VESK_DEVICE_ENGINE_TYPE_COUNT = 3;

inline constexpr uint32_t VESK_DEVICE_PREFERENCE_DEFAULT = 0;
inline constexpr uint32_t VESK_DEVICE_PREFERENCE_HIGH_PERFORMANCE = 1;
inline constexpr uint32_t VESK_DEVICE_PREFERENCE_LOW_POWER = 2;

// The numbers skip 3 and are not those of VkPhysicalDeviceType, where 1 is integrated and 2 is
// discrete, so a Vulkan value needs mapping and not a cast.
inline constexpr uint32_t VESK_DEVICE_TYPE_DISCRETE = 0;
inline constexpr uint32_t VESK_DEVICE_TYPE_INTEGRATED = 1;
inline constexpr uint32_t VESK_DEVICE_TYPE_CPU = 2;
inline constexpr uint32_t VESK_DEVICE_TYPE_OTHER = 4;

// A bit to test with &, since flags may carry others beside it.
inline constexpr uint32_t VESK_INSTANCE_FLAG_DEBUG = 2;

// With 64-bit pointers the four 32-bit fields fill 16 bytes, so reserved keeps the first pointer
// aligned without hidden padding.
struct VeskMessage {
    uint32_t isError;
    uint32_t kind;  // 1 validation, 2 performance, 0 general
    int32_t id;
    uint32_t reserved;
    const char* idName;
    const char* text;
};

using VeskMessageCallback = void (*)(const VeskMessage* message, void* userData);

// The callback and its userData sit side by side because the callback type takes that pointer as
// its second argument. The type is void*, so only the callback's author knows what it points to.
struct VeskInstanceInfo {
    const char* applicationName;
    const char* engineName;
    uint32_t applicationVersion;
    uint32_t engineVersion;
    uint32_t memoryBlockSize;
    uint32_t maxAllocationsPerBlock;
    uint32_t maxMemoryBlocks;
    uint32_t flags;
    VeskMessageCallback callback;
    void* userData;
};

// The window a surface is made for: an X display connection and one of its windows.
struct VeskNativeWindow {
    void* display;
    uint64_t window;
};

// A flat record without pointers: the name is stored inline, so a copy of the record stands on its
// own. The field order is fixed by the two assertions below it.
struct VeskDeviceInfo {
    char name[256];
    uint32_t api;
    uint32_t type;
    uint64_t driverVersion;
    uint32_t vendorId;
    uint32_t deviceId;
    // Indexed by engine type: element 1 is the number of compute queues.
    uint32_t queueCount[VESK_DEVICE_ENGINE_TYPE_COUNT];
    // Eight one-byte flags fill bytes 292 to 299. Adding or removing one shifts the limits that
    // follow.
    uint8_t tessellationShader;
    uint8_t geometryShader;
    uint8_t baselineFeature;
    uint8_t meshShader;
    uint8_t rayTracing;
    uint8_t textureCompressionEtc2;
    uint8_t textureCompressionAstcLdr;
    uint8_t textureCompressionBc;
    uint32_t maxImageDimension1D;
    uint32_t maxImageDimension2D;
    uint32_t maxImageDimension3D;
    uint32_t maxImageArrayLayers;
    // A 64-bit field after four 32-bit ones that start at 300: they end at 316, so four bytes of
    // padding bring this one to 320.
    uint64_t maxMemoryAllocationSize;
    uint64_t minUniformBufferOffsetAlignment;
    uint64_t minStorageBufferOffsetAlignment;
    uint32_t maxBoundDescriptorSets;
    uint32_t maxPushUniformBuffers;
    uint32_t maxPushStorageBuffers;
    uint32_t maxPushDescriptors;
    uint64_t maxUniformBufferRange;
    uint64_t maxStorageBufferRange;
    uint32_t maxVertexInputBindings;
    uint32_t maxVertexInputAttributes;
    uint32_t maxVertexInputBindingStride;
    uint32_t maxFragmentOutputAttachments;
    uint32_t maxComputeSharedMemorySize;
    uint32_t maxComputeWorkGroupCount[3];
    uint32_t maxComputeWorkGroupInvocations;
    uint32_t maxComputeWorkGroupSize[3];
    uint32_t maxRayRecursionDepth;
    uint32_t maxRayHitAttributeSize;
};
// Adding, dropping or widening a field usually breaks the build here, before a caller with the old
// layout can read wrong bytes.
static_assert(sizeof(VeskDeviceInfo) == 432);
// The part in front adds up to 256 for the name, 8 for api and type, 8 for the driver version, 8
// for the two ids, 12 for the queue counts and 8 for the flags, which makes 300.
static_assert(offsetof(VeskDeviceInfo, maxImageDimension1D) == 300);

struct VeskExtent3D {
    uint32_t width;
    uint32_t height;
    uint32_t depth;
};
static_assert(sizeof(VeskExtent3D) == 12);

// The fields take 28 bytes. The 8-byte alignment of the handle rounds the record up to 32, the
// size asserted below.
struct VeskBufferRegion {
    VeskHandle buffer;
    uint64_t offset;
    uint64_t sliceSize;
    uint32_t rowPitch;
};
static_assert(sizeof(VeskBufferRegion) == 32);

// The origin is signed, unlike the extent that goes with it. Eight bytes of handle and seven
// 32-bit fields make 36, rounded up to 40.
struct VeskTextureRegion {
    VeskHandle texture;
    uint32_t mipLevel;
    uint32_t aspect;  // 0 depth, 1 stencil; read only for combined depth-stencil formats
    uint32_t baseArrayLayer;
    uint32_t arrayLayerCount;
    int32_t x;
    int32_t y;
    int32_t z;
};
static_assert(sizeof(VeskTextureRegion) == 40);

// Needs no padding: two 64-bit fields and two 32-bit ones make exactly 24 bytes. The size belongs
// to the bound range, while indexType gives the width of one index.
struct VeskIndexBufferBinding {
    VeskHandle buffer;
    uint64_t offset;
    uint32_t size;
    uint32_t indexType;  // 0 none, 1 16-bit, 2 32-bit
};
static_assert(sizeof(VeskIndexBufferBinding) == 24);

// Six floats, passed by value to the entry point and by pointer to the backend.
struct VeskViewport {
    float x;
    float y;
    float width;
    float height;
    float minDepth;
    float maxDepth;
};
static_assert(sizeof(VeskViewport) == 24);

// Used as an array element: the fields take 20 bytes, but 8-byte alignment puts successive
// elements 24 apart.
struct VeskVertexBufferBinding {
    VeskHandle buffer;
    uint64_t offset;
    uint32_t stride;
};

// One record serves different kinds of descriptor, so the meaning of object and range depends on
// the type the layout gives the binding.
struct VeskDescriptorWrite {
    uint32_t binding;
    // Fills the gap that would otherwise be padding and puts object at byte 8.
    uint32_t reserved;
    VeskHandle object;
    uint64_t offset;
    // For a uniform buffer {256, 0} means 256 bytes. For a storage buffer {16, 256} means 16 x 256
    // = 4096 bytes, so a 0 in the second element makes the range empty.
    uint32_t range[2];  // uniform buffers: byte size in [0]; storage buffers: [0] x [1] bytes
};
static_assert(sizeof(VeskDescriptorWrite) == 32);

// The answer of veskGetBufferTextureLayout. rowPitch and sliceSize have the same names and types
// as in VeskBufferRegion, so they can be carried over to a copy.
struct VeskBufferTextureLayout {
    uint64_t offsetAlignment;
    uint64_t totalSize;
    uint64_t sliceSize;
    uint32_t rowPitch;
    uint32_t rowCount;
};

// Separate bits, joined with |: a vertex buffer that is filled by a copy has 1 | 128 = 129.
inline constexpr uint32_t VESK_BUFFER_USAGE_VERTEX = 1;
inline constexpr uint32_t VESK_BUFFER_USAGE_INDEX = 2;
inline constexpr uint32_t VESK_BUFFER_USAGE_UNIFORM = 4;
inline constexpr uint32_t VESK_BUFFER_USAGE_STORAGE = 8;
inline constexpr uint32_t VESK_BUFFER_USAGE_INDIRECT = 16;
inline constexpr uint32_t VESK_BUFFER_USAGE_ACCELERATION_STRUCTURE_INPUT = 32;
inline constexpr uint32_t VESK_BUFFER_USAGE_COPY_SOURCE = 64;
inline constexpr uint32_t VESK_BUFFER_USAGE_COPY_DESTINATION = 128;

// Plain values, not bits: a buffer has one kind. Zero is device local, which is therefore what a
// zeroed description asks for.
inline constexpr uint32_t VESK_MEMORY_KIND_DEVICE_LOCAL = 0;
inline constexpr uint32_t VESK_MEMORY_KIND_HOST_VISIBLE = 1;
inline constexpr uint32_t VESK_MEMORY_KIND_UPLOAD = 2;
inline constexpr uint32_t VESK_MEMORY_KIND_READBACK = 3;

// The four 32-bit fields follow the 64-bit size and bring the record to 24 bytes with no hidden
// padding.
struct VeskBufferDesc {
    uint64_t size;
    uint32_t memoryKind;
    uint32_t allocationMode;  // 0 automatic, 1 dedicated, 2 dedicated only when large or required
    uint32_t usage;
    uint32_t reserved;
};

// Pipeline stage set bits of barrier groups; an empty set is the top of the pipe as a source and
// its bottom as a destination.
inline constexpr uint32_t VESK_STAGE_VERTEX = 1;
inline constexpr uint32_t VESK_STAGE_MESH = 2;
inline constexpr uint32_t VESK_STAGE_TASK = 4;
inline constexpr uint32_t VESK_STAGE_FRAGMENT = 8;
// Stages combine into sets: work read by both fragment and compute shaders has 8 | 16 = 24.
inline constexpr uint32_t VESK_STAGE_COMPUTE = 16;
inline constexpr uint32_t VESK_STAGE_RAY_TRACING = 32;
inline constexpr uint32_t VESK_STAGE_ACCELERATION_STRUCTURE_BUILD = 64;
inline constexpr uint32_t VESK_STAGE_TRANSFER = 128;

// States are single values, unlike the stage bits above, so they are compared with == and never
// joined. Zero means readable here.
inline constexpr uint32_t VESK_BUFFER_STATE_READABLE = 0;
inline constexpr uint32_t VESK_BUFFER_STATE_SHADER_WRITE = 1;
inline constexpr uint32_t VESK_BUFFER_STATE_COPY_DESTINATION = 2;

// Names no offset or size, so the barrier speaks of the buffer as a whole.
struct VeskBufferBarrier {
    VeskHandle buffer;
    uint32_t before;
    uint32_t after;
};

// Covers a block of mip levels and layers: base level 1 with a count of 3 means levels 1, 2 and 3.
// Before and after use the texture states, whose numbers differ from the buffer states.
struct VeskTextureBarrier {
    VeskHandle texture;
    uint32_t baseMipLevel;
    uint32_t mipLevelCount;
    uint32_t baseArrayLayer;
    uint32_t arrayLayerCount;
    uint32_t before;
    uint32_t after;
};

// One pair of stage sets covers all barriers in the group, so barriers that need different stages
// belong in separate groups. Each pointer is paired with the count just before it.
struct VeskBarrierGroup {
    uint32_t sourceStages;
    uint32_t destinationStages;
    uint32_t bufferBarrierCount;
    const VeskBufferBarrier* bufferBarriers;
    uint32_t textureBarrierCount;
    const VeskTextureBarrier* textureBarriers;
    uint32_t eventOperation;  // 0 set, 1 wait
    VeskHandle event;         // 0 for none
};

// The record taken by the begin and end calls of passes. It points to its groups, and these point
// to their barriers, so all three levels must be alive during the call.
struct VeskBarrierDesc {
    uint32_t groupCount;
    const VeskBarrierGroup* groups;
};

// The buffers and textures a shader-write barrier inside a compute or ray-tracing pass hands from
// one dispatch to the next.
struct VeskPassBarrierDesc {
    // Only handles are listed, with no before and after states as in VeskBufferBarrier, because
    // both sides of this barrier are shader access.
    uint32_t bufferCount;
    const VeskHandle* buffers;
    uint32_t textureCount;
    const VeskHandle* textures;
};

// A semaphore count covers two arrays, handles and values: with waitSemaphoreCount 2,
// waitValues[1] belongs to waitSemaphores[1]. The swapchain lists are kept apart because they
// carry no values.
struct VeskSubmitDesc {
    uint32_t waitSemaphoreCount;
    const VeskHandle* waitSemaphores;
    const uint64_t* waitValues;
    uint32_t swapchainWaitCount;
    const VeskHandle* swapchainWaits;
    uint32_t commandBufferCount;
    const VeskHandle* commandBuffers;
    uint32_t signalSemaphoreCount;
    const VeskHandle* signalSemaphores;
    const uint64_t* signalValues;
    uint32_t swapchainSignalCount;
    const VeskHandle* swapchainSignals;
};

// Bits, but numbered differently from the buffer usages: copy source is 16 here and 64 there, so a
// mask made for one kind of resource is wrong for the other.
inline constexpr uint32_t VESK_TEXTURE_USAGE_STORAGE = 1;
inline constexpr uint32_t VESK_TEXTURE_USAGE_RENDER_TARGET = 2;
inline constexpr uint32_t VESK_TEXTURE_USAGE_SAMPLED = 4;
inline constexpr uint32_t VESK_TEXTURE_USAGE_SAMPLED_ALSO = 8;
inline constexpr uint32_t VESK_TEXTURE_USAGE_COPY_SOURCE = 16;
inline constexpr uint32_t VESK_TEXTURE_USAGE_COPY_DESTINATION = 32;

// Zero is undefined, whereas a zero buffer state means readable. Copy destination is 5 here and 2
// for buffers, so the two sets must not be mixed.
inline constexpr uint32_t VESK_TEXTURE_STATE_UNDEFINED = 0;
inline constexpr uint32_t VESK_TEXTURE_STATE_RENDER_TARGET = 1;
inline constexpr uint32_t VESK_TEXTURE_STATE_GENERAL = 2;
inline constexpr uint32_t VESK_TEXTURE_STATE_SHADER_READ = 3;
inline constexpr uint32_t VESK_TEXTURE_STATE_COPY_SOURCE = 4;
inline constexpr uint32_t VESK_TEXTURE_STATE_COPY_DESTINATION = 5;
inline constexpr uint32_t VESK_TEXTURE_STATE_COLOR_ATTACHMENT = 6;
inline constexpr uint32_t VESK_TEXTURE_STATE_PRESENT = 7;

// Both formats take four bytes per texel and differ in channel order, so treating one as the other
// swaps red and blue.
inline constexpr uint32_t VESK_FORMAT_RGBA8_UNORM = 9;
inline constexpr uint32_t VESK_FORMAT_BGRA8_UNORM = 31;

struct VeskTextureDesc {
    uint32_t dimension;  // 0 1D, 1 2D, 2 3D
    uint32_t format;
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    uint32_t mipLevelCount;
    uint32_t arrayLayerCount;
    // An exponent and not a count: 2 stands for 1 << 2 = 4 samples, and passing 4 would ask for
    // sixteen.
    uint32_t sampleCountLog2;  // 0 one sample ... 6 sixty-four
    uint32_t allocationMode;
    uint32_t usage;
};

// Selects part of a texture: base level 2 with a count of 3 shows levels 2, 3 and 4. The view type
// is stated separately from the texture's dimension and uses its own numbering, with 3D as 5 and
// not 2.
struct VeskTextureViewDesc {
    VeskHandle texture;
    uint32_t viewType;  // 0 1D, 1 2D, 2 2D array, 3 cube, 4 cube array, 5 3D
    uint32_t baseMipLevel;
    uint32_t mipLevelCount;
    uint32_t baseArrayLayer;
    uint32_t arrayLayerCount;
    uint32_t aspect;  // 1 stencil, otherwise depth
    uint32_t planeCount;
};

// Serves colour and depth alike. The clear values share storage, so only the member that fits the
// attachment may be set: writing stencil overwrites the bytes of color[1].
struct VeskRenderAttachment {
    VeskHandle view;
    VeskHandle resolveView;  // 0 for none; colour attachments only
    uint32_t loadOp;         // 0 don't care, 1 clear, 2 load
    uint32_t storeOp;        // 0 don't care, 1 store
    union {
        float color[4];
        struct {
            float depth;
            uint32_t stencil;
        } depthStencil;
    } clear;
};

// Colour attachments are absent when the count is 0, the depth attachment when its pointer is
// null.
struct VeskFramebufferDesc {
    uint32_t colorAttachmentCount;
    const VeskRenderAttachment* colorAttachments;
    const VeskRenderAttachment* depthAttachment;  // null for none
};

// FIFO is 1 and mailbox 2, the other way round from VkPresentModeKHR, so these values have to be
// translated and not cast. A zeroed description asks for immediate.
inline constexpr uint32_t VESK_PRESENT_MODE_IMMEDIATE = 0;
inline constexpr uint32_t VESK_PRESENT_MODE_FIFO = 1;
inline constexpr uint32_t VESK_PRESENT_MODE_MAILBOX = 2;
inline constexpr uint32_t VESK_COLOR_SPACE_SRGB_NONLINEAR = 0;

// Carries no width or height, so the size of the images has to come from elsewhere, such as the
// surface.
struct VeskSwapchainDesc {
    uint32_t presentMode;
    uint32_t format;
    uint32_t colorSpace;
    uint32_t usage;  // texture usage bits
    VeskHandle surface;
    VeskHandle queue;
    VeskHandle oldSwapchain;  // 0 for none
};

struct VeskSamplerDesc {
    uint32_t magFilter;   // 0 nearest, 1 linear
    uint32_t minFilter;   // 0 nearest, 1 linear
    uint32_t mipmapMode;  // 0 nearest, 1 linear
    uint32_t addressU;    // 0 repeat, 1 mirrored repeat, 2 clamp to edge
    uint32_t addressV;
    uint32_t addressW;
    float minLod;
    float maxLod;
    // A value of 0 or 1 leaves anisotropy off, and 16 turns it on with that limit.
    uint32_t maxAnisotropy;  // above 1 turns anisotropy on
    uint32_t compareEnable;
    uint32_t compareOp;
};

// SPIR-V is made of four-byte words while the size is in bytes, so a module of 100 words has
// codeSize 400.
struct VeskShaderDesc {
    uint32_t kind;  // not read: SPIR-V is the only code form
    const void* code;
    uint64_t codeSize;  // bytes
};

// Descriptor types: 0 uniform buffer; 1 and 2 storage buffer; 3-9 sampled image; 10-13 storage
// image; 14 and 15 sampler; 16 acceleration structure.
struct VeskDescriptorBinding {
    uint32_t binding;
    uint32_t type;
    // Keeping the low 13 bits is a mask of 0x1FFF; higher stage bits are dropped.
    uint32_t stages;      // Vulkan shader stage bits; the low 13 are kept
    uint32_t formatHint;  // not read by this backend
};

inline constexpr uint32_t VESK_DESCRIPTOR_SET_LAYOUT_PUSH = 1;

// The push flag belongs to the whole layout, so push and ordinary descriptors need separate
// layouts.
struct VeskDescriptorSetLayoutDesc {
    uint32_t bindingCount;
    const VeskDescriptorBinding* bindings;
    uint32_t flags;  // bit 0: push-descriptor layout
};

// Samplers are counted apart from other resources, so a heap can run out of one while the other
// still has room.
struct VeskDescriptorHeapDesc {
    uint32_t resourceCount;
    uint32_t samplerCount;
};

// The initial writes use the same record as veskUpdateDescriptorSet, so a set can be filled when
// it is allocated or later.
struct VeskDescriptorSetDesc {
    VeskHandle layout;
    VeskHandle heap;
    uint32_t writeCount;
    const VeskDescriptorWrite* writes;  // may be null when the count is 0
};

// The push layout has its own field and is not counted in setLayoutCount.
struct VeskPipelineLayoutDesc {
    uint32_t setLayoutCount;
    const VeskHandle* setLayouts;
    VeskHandle pushDescriptorSetLayout;  // 0 for none
};

// Holds no stream number: an attribute belongs to the stream whose array contains it.
struct VeskVertexAttribute {
    uint32_t format;
    uint32_t offset;
};

// The stride separates one element from the next, and inputRate says whether that step is taken
// per vertex or per instance.
struct VeskVertexStream {
    uint32_t stride;
    uint32_t attributeCount;
    const VeskVertexAttribute* attributes;
    uint32_t inputRate;  // 0 vertex, 1 instance
};

// Colour and alpha each have their own factors and operation, so both triples need filling even
// when they are alike.
struct VeskBlendTarget {
    uint32_t blendEnable;
    uint32_t sourceColorFactor;
    uint32_t destinationColorFactor;
    uint32_t colorOp;
    uint32_t sourceAlphaFactor;
    uint32_t destinationAlphaFactor;
    uint32_t alphaOp;
};

// The order differs from VkStencilOpState, which starts with the fail operation, so copy it field
// by field and not as a block.
struct VeskStencilSide {
    uint32_t passOp;
    uint32_t depthFailOp;
    uint32_t failOp;
    uint32_t compareOp;
};

// The length of both per-target arrays in VeskGraphicsPipelineDesc; changing it changes that
// record's layout.
inline constexpr uint32_t VESK_MAX_COLOR_TARGETS = 8;

// Each shader stage is a handle followed by its entry name, so one module can serve several stages
// under different names.
struct VeskGraphicsPipelineDesc {
    VeskHandle layout;
    VeskHandle vertexShader;
    const char* vertexEntry;
    VeskHandle tessellationControlShader;
    const char* tessellationControlEntry;
    VeskHandle tessellationEvaluationShader;
    const char* tessellationEvaluationEntry;
    VeskHandle geometryShader;
    const char* geometryEntry;
    VeskHandle fragmentShader;
    const char* fragmentEntry;
    uint32_t vertexStreamCount;
    const VeskVertexStream* vertexStreams;
    uint32_t topology;
    uint32_t cullMode;
    uint32_t frontFace;
    uint32_t sampleCountLog2;
    uint32_t depthTestEnable;
    uint32_t depthWriteEnable;
    uint32_t depthCompareOp;
    uint32_t stencilTestEnable;
    VeskStencilSide stencilFront;
    VeskStencilSide stencilBack;
    // The two masks stand outside VeskStencilSide, so front and back share them.
    uint32_t stencilCompareMask;
    uint32_t stencilWriteMask;
    // Must not exceed 8, the length of the arrays that follow. Element i of the formats goes with
    // element i of the blend targets.
    uint32_t colorTargetCount;
    uint32_t colorTargetFormats[VESK_MAX_COLOR_TARGETS];
    VeskBlendTarget blendTargets[VESK_MAX_COLOR_TARGETS];
    // A pointer, so that having no depth target is distinct from every format number.
    const uint32_t* depthStencilFormat;  // null for no depth target
};

struct VeskComputePipelineDesc {
    VeskHandle layout;
    VeskHandle shader;
    const char* entry;
};

// Only declared here, so users of this header can hold the objects but cannot reach into the
// tables.
struct VeskInstanceOps;
struct VeskDeviceOps;

// The two objects of the interface: each begins with the table its backend fills.
struct VeskInstance {
    const VeskInstanceOps* ops;
};

// Has the same shape as VeskInstance but is a separate type, so the compiler rejects one where the
// other is expected.
struct VeskDevice {
    const VeskDeviceOps* ops;
};

// Needed before the rest: the instance gives surfaces and a device, and the device gives
// everything else.
VeskResult veskCreateInstance(uint32_t api, const VeskInstanceInfo* info, VeskInstance** instance);
VeskResult veskCreateSurface(VeskInstance* instance, const VeskNativeWindow* window, VeskHandle* surface);
VeskResult veskCreateDefaultDevice(VeskInstance* instance, uint32_t preference, VeskDevice** device);
VeskResult veskDestroySurface(VeskInstance* instance, VeskHandle surface);
VeskResult veskDestroyInstance(VeskInstance* instance);

// From here on the first parameter is the device, and other objects are named by 64-bit handles
// that have no type of their own.
VeskResult veskAcquire(VeskDevice* device, VeskHandle swapchain, VeskHandle* texture, VeskHandle* view);
VeskResult veskAllocateDescriptorSet(VeskDevice* device, const VeskDescriptorSetDesc* desc, VeskHandle* set);
VeskResult veskBeginCommandBuffer(VeskDevice* device, VeskHandle commandBuffer);
// Each kind of pass has its own begin and end call, and the end call must be of the same kind as
// the begin.
VeskResult veskCmdBeginComputePass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers);
VeskResult veskCmdBeginCopyPass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers);
VeskResult veskCmdBeginGraphicsPass(VeskDevice* device, VeskHandle commandBuffer,
                                    const VeskFramebufferDesc* framebuffer, const VeskBarrierDesc* barriers);
VeskResult veskCmdComputeDispatch(VeskDevice* device, VeskHandle commandBuffer, uint32_t x, uint32_t y, uint32_t z);
VeskResult veskCmdComputeSetDescriptorSet(VeskDevice* device, VeskHandle commandBuffer, uint32_t index, VeskHandle set);
VeskResult veskCmdComputeSetPipeline(VeskDevice* device, VeskHandle commandBuffer, VeskHandle pipeline);
VeskResult veskCmdComputeSetPipelineLayout(VeskDevice* device, VeskHandle commandBuffer, VeskHandle layout);
VeskResult veskCmdCopyBuffer(VeskDevice* device, VeskHandle commandBuffer, VeskHandle source, uint64_t sourceOffset,
                             VeskHandle destination, uint64_t destinationOffset, uint64_t size);
// The two regions and the extent are passed by value, so they may be temporaries of the caller.
VeskResult veskCmdCopyBufferToTexture(VeskDevice* device, VeskHandle commandBuffer, VeskBufferRegion buffer,
                                      VeskTextureRegion texture, VeskExtent3D extent);
VeskResult veskCmdCopyTextureToBuffer(VeskDevice* device, VeskHandle commandBuffer, VeskTextureRegion texture,
                                      VeskBufferRegion buffer, VeskExtent3D extent);
VeskResult veskCmdEndComputePass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers);
VeskResult veskCmdEndCopyPass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers);
VeskResult veskCmdEndGraphicsPass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers);
VeskResult veskCmdGraphicsDraw(VeskDevice* device, VeskHandle commandBuffer, uint32_t vertexCount,
                               uint32_t instanceCount, uint32_t firstVertex, uint32_t firstInstance);
VeskResult veskCmdGraphicsDrawIndexed(VeskDevice* device, VeskHandle commandBuffer, uint32_t indexCount,
                                      uint32_t instanceCount, uint32_t firstIndex, int32_t vertexOffset,
                                      uint32_t firstInstance);
VeskResult veskCmdGraphicsSetDescriptorSet(VeskDevice* device, VeskHandle commandBuffer, uint32_t index,
                                           VeskHandle set);
VeskResult veskCmdGraphicsSetIndexBuffer(VeskDevice* device, VeskHandle commandBuffer, VeskIndexBufferBinding binding);
VeskResult veskCmdGraphicsSetPipeline(VeskDevice* device, VeskHandle commandBuffer, VeskHandle pipeline);
VeskResult veskCmdGraphicsSetPipelineLayout(VeskDevice* device, VeskHandle commandBuffer, VeskHandle layout);
VeskResult veskCmdGraphicsSetScissor(VeskDevice* device, VeskHandle commandBuffer, int32_t x, int32_t y, uint32_t width,
                                     uint32_t height);
VeskResult veskCmdGraphicsSetVertexBuffers(VeskDevice* device, VeskHandle commandBuffer, uint32_t firstBinding,
                                           uint32_t bindingCount, const VeskVertexBufferBinding* bindings);
VeskResult veskCmdGraphicsSetViewport(VeskDevice* device, VeskHandle commandBuffer, VeskViewport viewport);
VeskResult veskCmdSetDescriptorHeap(VeskDevice* device, VeskHandle commandBuffer, VeskHandle heap);
VeskResult veskCreateBuffer(VeskDevice* device, const VeskBufferDesc* desc, VeskHandle* buffer);
VeskResult veskCreateCommandAllocator(VeskDevice* device, VeskHandle queue, VeskHandle* allocator);
VeskResult veskCreateCommandBuffer(VeskDevice* device, VeskHandle allocator, VeskHandle* commandBuffer);
VeskResult veskCreateComputePipeline(VeskDevice* device, const VeskComputePipelineDesc* desc, VeskHandle* pipeline);
VeskResult veskCreateDescriptorHeap(VeskDevice* device, const VeskDescriptorHeapDesc* desc, VeskHandle* heap);
VeskResult veskCreateDescriptorSetLayout(VeskDevice* device, const VeskDescriptorSetLayoutDesc* desc,
                                         VeskHandle* layout);
VeskResult veskCreateGraphicsPipeline(VeskDevice* device, const VeskGraphicsPipelineDesc* desc, VeskHandle* pipeline);
VeskResult veskCreatePipelineLayout(VeskDevice* device, const VeskPipelineLayoutDesc* desc, VeskHandle* layout);
VeskResult veskCreateSampler(VeskDevice* device, const VeskSamplerDesc* desc, VeskHandle* sampler);
// The value is 64-bit, like the arrays in VeskSubmitDesc and the argument of veskWaitSemaphore.
VeskResult veskCreateSemaphore(VeskDevice* device, const uint64_t* initialValue, VeskHandle* semaphore);
VeskResult veskCreateShader(VeskDevice* device, const VeskShaderDesc* desc, VeskHandle* shader);
VeskResult veskCreateSwapchain(VeskDevice* device, const VeskSwapchainDesc* desc, VeskHandle* swapchain);
VeskResult veskCreateTexture(VeskDevice* device, const VeskTextureDesc* desc, VeskHandle* texture);
VeskResult veskCreateTextureView(VeskDevice* device, const VeskTextureViewDesc* desc, VeskHandle* view);
VeskResult veskDestroyBuffer(VeskDevice* device, VeskHandle buffer);
VeskResult veskDestroyComputePipeline(VeskDevice* device, VeskHandle pipeline);
VeskResult veskDestroyDevice(VeskDevice* device);
VeskResult veskDestroyGraphicsPipeline(VeskDevice* device, VeskHandle pipeline);
VeskResult veskDestroyDescriptorHeap(VeskDevice* device, VeskHandle heap);
VeskResult veskDestroyDescriptorSetLayout(VeskDevice* device, VeskHandle layout);
VeskResult veskDestroyPipelineLayout(VeskDevice* device, VeskHandle layout);
VeskResult veskDestroySampler(VeskDevice* device, VeskHandle sampler);
VeskResult veskDestroyShader(VeskDevice* device, VeskHandle shader);
VeskResult veskDestroySwapchain(VeskDevice* device, VeskHandle swapchain);
VeskResult veskDestroyTexture(VeskDevice* device, VeskHandle texture);
VeskResult veskDestroyTextureView(VeskDevice* device, VeskHandle view);
VeskResult veskEndCommandBuffer(VeskDevice* device, VeskHandle commandBuffer);
VeskResult veskFreeDescriptorSet(VeskDevice* device, VeskHandle set);
// The extent comes by value, and the format is a plain number, as in VeskTextureDesc.
VeskResult veskGetBufferTextureLayout(VeskDevice* device, uint32_t format, uint32_t aspect, VeskExtent3D extent,
                                      uint32_t layerCount, VeskBufferTextureLayout* layout);
VeskResult veskGetDeviceInfo(VeskDevice* device, VeskDeviceInfo* info);
VeskResult veskGetDeviceQueue(VeskDevice* device, uint32_t engineType, uint32_t index, VeskHandle* queue);
VeskResult veskGetPreferredSurfaceFormat(VeskDevice* device, VeskHandle surface, uint32_t* format);
// Writes a host address through data. veskUnmapBuffer takes the buffer's handle and not this
// address.
VeskResult veskMapBuffer(VeskDevice* device, VeskHandle buffer, void** data);
VeskResult veskPresent(VeskDevice* device, VeskHandle swapchain);
VeskResult veskResetCommandAllocator(VeskDevice* device, VeskHandle allocator);
VeskResult veskSubmit(VeskDevice* device, VeskHandle queue, const VeskSubmitDesc* desc);
VeskResult veskUnmapBuffer(VeskDevice* device, VeskHandle buffer);
VeskResult veskUpdateDescriptorSet(VeskDevice* device, VeskHandle set, uint32_t writeCount,
                                   const VeskDescriptorWrite* writes);
VeskResult veskWaitIdle(VeskDevice* device);
// The timeout is in milliseconds, whereas Vulkan's own waits count nanoseconds.
VeskResult veskWaitSemaphore(VeskDevice* device, VeskHandle semaphore, uint64_t value, uint64_t timeoutMs);
