// Every entry point: null objects, the slot it reaches, and what the null backend answers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "render/vesk/vesk.h"
#include "render/vesk/vesk_ops.h"

namespace {

// Arguments no backend may read: the null backend and the null-object checks never touch them.
template <class T>
T* bogus() {
    // The value is not null, so a null check on the argument would let it through, while a read
    // near address zero normally crashes the test at once instead of passing unnoticed.
    return reinterpret_cast<T*>(uintptr_t{0x10});
}

// One row per entry point: its name for failure messages, the slot it must reach, and a closure
// that fills in all arguments but the device. Leaving the device open lets the same rows run
// against a null device, the recording table and the null backend.
struct DeviceCall {
    const char* name;
    unsigned slot;
    std::function<VeskResult(VeskDevice*)> call;
};

// The field values differ within each record, so a field that is swapped or lost on the way to the
// slot shows up when the copies are compared.
const VeskBufferRegion kBufferRegion{0x101, 64, 4096, 256};
const VeskTextureRegion kTextureRegion{0x201, 1, 0, 2, 3, 4, 5, 6};
const VeskExtent3D kExtent{7, 8, 9};

// A new device entry point needs a row here with its slot number, and the expected total in the
// null-device test has to rise with it. Each slot number is checked against the slot the call
// really reaches, so a wrong one fails by name.
std::vector<DeviceCall> deviceCalls() {
    // The closures capture this pointer by value with [=]. Capturing by reference would leave them
    // pointing at a local that is gone once the table is returned.
    VeskHandle* handle = bogus<VeskHandle>();
    return {
        {"veskAcquire", 63, [=](VeskDevice* d) { return veskAcquire(d, 1, handle, handle); }},
        {"veskAllocateDescriptorSet", 49,
         [=](VeskDevice* d) { return veskAllocateDescriptorSet(d, bogus<VeskDescriptorSetDesc>(), handle); }},
        {"veskBeginCommandBuffer", 55, [](VeskDevice* d) { return veskBeginCommandBuffer(d, 1); }},
        {"veskCmdBeginComputePass", 79,
         [](VeskDevice* d) { return veskCmdBeginComputePass(d, 1, bogus<VeskBarrierDesc>()); }},
        {"veskCmdBeginCopyPass", 96,
         [](VeskDevice* d) { return veskCmdBeginCopyPass(d, 1, bogus<VeskBarrierDesc>()); }},
        {"veskCmdBeginGraphicsPass", 66,
         [](VeskDevice* d) {
             return veskCmdBeginGraphicsPass(d, 1, bogus<VeskFramebufferDesc>(), bogus<VeskBarrierDesc>());
         }},
        {"veskCmdComputeDispatch", 85, [](VeskDevice* d) { return veskCmdComputeDispatch(d, 1, 2, 3, 4); }},
        {"veskCmdComputeSetDescriptorSet", 82,
         [](VeskDevice* d) { return veskCmdComputeSetDescriptorSet(d, 1, 0, 2); }},
        {"veskCmdComputeSetPipeline", 81, [](VeskDevice* d) { return veskCmdComputeSetPipeline(d, 1, 2); }},
        {"veskCmdComputeSetPipelineLayout", 80, [](VeskDevice* d) { return veskCmdComputeSetPipelineLayout(d, 1, 2); }},
        {"veskCmdCopyBuffer", 97, [](VeskDevice* d) { return veskCmdCopyBuffer(d, 1, 2, 3, 4, 5, 6); }},
        {"veskCmdCopyBufferToTexture", 98,
         [](VeskDevice* d) { return veskCmdCopyBufferToTexture(d, 1, kBufferRegion, kTextureRegion, kExtent); }},
        {"veskCmdCopyTextureToBuffer", 99,
         [](VeskDevice* d) { return veskCmdCopyTextureToBuffer(d, 1, kTextureRegion, kBufferRegion, kExtent); }},
        {"veskCmdEndComputePass", 86, [](VeskDevice* d) { return veskCmdEndComputePass(d, 1, nullptr); }},
        {"veskCmdEndCopyPass", 101, [](VeskDevice* d) { return veskCmdEndCopyPass(d, 1, nullptr); }},
        {"veskCmdEndGraphicsPass", 78, [](VeskDevice* d) { return veskCmdEndGraphicsPass(d, 1, nullptr); }},
        {"veskCmdGraphicsDraw", 75, [](VeskDevice* d) { return veskCmdGraphicsDraw(d, 1, 3, 1, 0, 0); }},
        {"veskCmdGraphicsDrawIndexed", 76,
         [](VeskDevice* d) { return veskCmdGraphicsDrawIndexed(d, 1, 6, 1, 0, -2, 0); }},
        {"veskCmdGraphicsSetDescriptorSet", 69,
         [](VeskDevice* d) { return veskCmdGraphicsSetDescriptorSet(d, 1, 0, 2); }},
        {"veskCmdGraphicsSetIndexBuffer", 72,
         [](VeskDevice* d) {
             // The binding is passed by value, so this row needs a real record where others use a
             // bogus pointer. Its numbers are not compared, since the recording slot ignores its
             // arguments.
             return veskCmdGraphicsSetIndexBuffer(d, 1, VeskIndexBufferBinding{2, 16, 64, 1});
         }},
        {"veskCmdGraphicsSetPipeline", 68, [](VeskDevice* d) { return veskCmdGraphicsSetPipeline(d, 1, 2); }},
        {"veskCmdGraphicsSetPipelineLayout", 67,
         [](VeskDevice* d) { return veskCmdGraphicsSetPipelineLayout(d, 1, 2); }},
        {"veskCmdGraphicsSetScissor", 74, [](VeskDevice* d) { return veskCmdGraphicsSetScissor(d, 1, -1, 2, 3, 4); }},
        {"veskCmdGraphicsSetVertexBuffers", 71,
         [](VeskDevice* d) { return veskCmdGraphicsSetVertexBuffers(d, 1, 0, 1, bogus<VeskVertexBufferBinding>()); }},
        {"veskCmdGraphicsSetViewport", 73,
         [](VeskDevice* d) {
             return veskCmdGraphicsSetViewport(d, 1, VeskViewport{1, 2, 3, 4, 0, 1});
         }},
        {"veskCmdSetDescriptorHeap", 65, [](VeskDevice* d) { return veskCmdSetDescriptorHeap(d, 1, 2); }},
        {"veskCreateBuffer", 10, [=](VeskDevice* d) { return veskCreateBuffer(d, bogus<VeskBufferDesc>(), handle); }},
        {"veskCreateCommandAllocator", 16, [=](VeskDevice* d) { return veskCreateCommandAllocator(d, 1, handle); }},
        {"veskCreateCommandBuffer", 17, [=](VeskDevice* d) { return veskCreateCommandBuffer(d, 1, handle); }},
        {"veskCreateComputePipeline", 24,
         [=](VeskDevice* d) { return veskCreateComputePipeline(d, bogus<VeskComputePipelineDesc>(), handle); }},
        {"veskCreateDescriptorHeap", 19,
         [=](VeskDevice* d) { return veskCreateDescriptorHeap(d, bogus<VeskDescriptorHeapDesc>(), handle); }},
        {"veskCreateDescriptorSetLayout", 20,
         [=](VeskDevice* d) { return veskCreateDescriptorSetLayout(d, bogus<VeskDescriptorSetLayoutDesc>(), handle); }},
        {"veskCreateGraphicsPipeline", 22,
         [=](VeskDevice* d) { return veskCreateGraphicsPipeline(d, bogus<VeskGraphicsPipelineDesc>(), handle); }},
        {"veskCreatePipelineLayout", 21,
         [=](VeskDevice* d) { return veskCreatePipelineLayout(d, bogus<VeskPipelineLayoutDesc>(), handle); }},
        {"veskCreateSampler", 13,
         [=](VeskDevice* d) { return veskCreateSampler(d, bogus<VeskSamplerDesc>(), handle); }},
        {"veskCreateSemaphore", 8, [=](VeskDevice* d) { return veskCreateSemaphore(d, bogus<uint64_t>(), handle); }},
        {"veskCreateShader", 18, [=](VeskDevice* d) { return veskCreateShader(d, bogus<VeskShaderDesc>(), handle); }},
        {"veskCreateSwapchain", 26,
         [=](VeskDevice* d) { return veskCreateSwapchain(d, bogus<VeskSwapchainDesc>(), handle); }},
        {"veskCreateTexture", 11,
         [=](VeskDevice* d) { return veskCreateTexture(d, bogus<VeskTextureDesc>(), handle); }},
        {"veskCreateTextureView", 12,
         [=](VeskDevice* d) { return veskCreateTextureView(d, bogus<VeskTextureViewDesc>(), handle); }},
        {"veskDestroyBuffer", 29, [](VeskDevice* d) { return veskDestroyBuffer(d, 1); }},
        {"veskDestroyComputePipeline", 42, [](VeskDevice* d) { return veskDestroyComputePipeline(d, 1); }},
        {"veskDestroyGraphicsPipeline", 41, [](VeskDevice* d) { return veskDestroyGraphicsPipeline(d, 1); }},
        {"veskDestroyShader", 37, [](VeskDevice* d) { return veskDestroyShader(d, 1); }},
        {"veskDestroySwapchain", 44, [](VeskDevice* d) { return veskDestroySwapchain(d, 1); }},
        {"veskDestroyTexture", 30, [](VeskDevice* d) { return veskDestroyTexture(d, 1); }},
        {"veskDestroyTextureView", 31, [](VeskDevice* d) { return veskDestroyTextureView(d, 1); }},
        {"veskEndCommandBuffer", 56, [](VeskDevice* d) { return veskEndCommandBuffer(d, 1); }},
        {"veskFreeDescriptorSet", 50, [](VeskDevice* d) { return veskFreeDescriptorSet(d, 1); }},
        {"veskGetBufferTextureLayout", 3,
         [](VeskDevice* d) {
             return veskGetBufferTextureLayout(d, 9, 0, kExtent, 2, bogus<VeskBufferTextureLayout>());
         }},
        {"veskGetDeviceQueue", 1, [=](VeskDevice* d) { return veskGetDeviceQueue(d, 0, 0, handle); }},
        {"veskGetPreferredSurfaceFormat", 6,
         [](VeskDevice* d) { return veskGetPreferredSurfaceFormat(d, 1, bogus<uint32_t>()); }},
        {"veskMapBuffer", 51, [](VeskDevice* d) { return veskMapBuffer(d, 1, bogus<void*>()); }},
        {"veskPresent", 64, [](VeskDevice* d) { return veskPresent(d, 1); }},
        {"veskResetCommandAllocator", 48, [](VeskDevice* d) { return veskResetCommandAllocator(d, 1); }},
        {"veskSubmit", 62, [](VeskDevice* d) { return veskSubmit(d, 1, bogus<VeskSubmitDesc>()); }},
        {"veskUnmapBuffer", 52, [](VeskDevice* d) { return veskUnmapBuffer(d, 1); }},
        {"veskUpdateDescriptorSet", 54,
         [](VeskDevice* d) { return veskUpdateDescriptorSet(d, 1, 1, bogus<VeskDescriptorWrite>()); }},
        {"veskWaitIdle", 61, [](VeskDevice* d) { return veskWaitIdle(d); }},
        {"veskWaitSemaphore", 59, [](VeskDevice* d) { return veskWaitSemaphore(d, 1, 2, 0); }},
    };
}

// The two device entry points the null backend answers itself.
std::vector<DeviceCall> answeredCalls() {
    // These rows stay out of deviceCalls() because the null backend really carries them out: the
    // first would write through the bogus pointer, and the second would destroy the fixture's
    // device before TearDown does. They run only against a null device or the recording table.
    return {
        {"veskGetDeviceInfo", 0, [](VeskDevice* d) { return veskGetDeviceInfo(d, bogus<VeskDeviceInfo>()); }},
        {"veskDestroyDevice", 45, [](VeskDevice* d) { return veskDestroyDevice(d); }},
    };
}

// The bogus pointers also show the order of work: the device has to be refused before an argument
// is read.
TEST(VeskEntryPoints, EveryDeviceEntryPointGivesFourForANullDevice) {
    std::vector<DeviceCall> calls = deviceCalls();
    for (DeviceCall& call : answeredCalls()) calls.push_back(call);
    // The loop below would pass over a row that is missing, so the total is fixed here: the rows
    // of deviceCalls() plus the two answered ones.
    EXPECT_EQ(calls.size(), 62u);
    for (const DeviceCall& call : calls) EXPECT_EQ(call.call(nullptr), VESK_ERROR_INVALID_DEVICE) << call.name;
}

TEST(VeskEntryPoints, EveryInstanceEntryPointGivesThreeForANullInstance) {
    // Both outputs start with recognisable values, 0x10 and 77. The checks at the end compare
    // against them, so a failing call that cleared or overwrote its output would be noticed.
    VeskDevice* device = bogus<VeskDevice>();
    VeskHandle surface = 77;
    EXPECT_EQ(veskCreateSurface(nullptr, bogus<VeskNativeWindow>(), &surface), VESK_ERROR_INVALID_INSTANCE);
    EXPECT_EQ(veskCreateDefaultDevice(nullptr, 0, &device), VESK_ERROR_INVALID_INSTANCE);
    EXPECT_EQ(veskDestroySurface(nullptr, 1), VESK_ERROR_INVALID_INSTANCE);
    EXPECT_EQ(veskDestroyInstance(nullptr), VESK_ERROR_INVALID_INSTANCE);
    EXPECT_EQ(surface, 77u);
    EXPECT_EQ(device, bogus<VeskDevice>());
}

TEST(VeskEntryPoints, UnknownApiIdsGiveOneAndLeaveTheOutputAlone) {
    const VeskInstanceInfo info{};
    // The ids cover zero, values close to the known ones and the largest uint32_t, which would run
    // far out of bounds if an id were used as an index without a range check.
    for (uint32_t api : {0u, 1u, 3u, 5u, 4294967295u}) {
        VeskInstance* instance = bogus<VeskInstance>();
        EXPECT_EQ(veskCreateInstance(api, &info, &instance), VESK_ERROR_NOT_SUPPORTED) << api;
        EXPECT_EQ(instance, bogus<VeskInstance>()) << api;
    }
}

// A backend whose every slot reports its own number, and keeps the arguments it was given.
unsigned reached = ~0u;
// recordCopy() fills these. They are held by value because the pointers it receives need not
// outlive the call, while the comparison happens after it has returned.
VeskBufferRegion seenBuffer;
VeskTextureRegion seenTexture;
VeskExtent3D seenExtent;

// The primary template has no body, so a slot whose type does not return VeskResult and take the
// device first fails to compile instead of going unrecorded.
template <unsigned Slot, class Op>
struct Recorder;

// The specialization takes the argument types out of the slot's pointer type, so call() has
// exactly the signature the slot needs and is assigned without a cast. A plain function pointer
// carries no state, so the slot number is a template argument and each slot gets a function of its
// own.
template <unsigned Slot, class... Args>
struct Recorder<Slot, VeskResult (*)(VeskDevice*, Args...)> {
    // Returns 1000 plus the slot, for example 1062 for veskSubmit in slot 62. That lies far from
    // the small result codes, so an entry point that replaced the result with one of its own would
    // be caught.
    static VeskResult call(VeskDevice*, Args...) {
        reached = Slot;
        return static_cast<VeskResult>(1000 + Slot);
    }
};

// The slot takes pointers where the public call takes records by value, so this function reads
// through them and stores what they point to. 1098 follows the same pattern as the recorder: 1000
// plus slot 98.
VeskResult recordCopy(VeskDevice*, VeskHandle, const VeskBufferRegion* buffer, const VeskTextureRegion* texture,
                      const VeskExtent3D* extent) {
    seenBuffer = *buffer;
    seenTexture = *texture;
    seenExtent = *extent;
    return 1098;
}

TEST(VeskEntryPoints, EachDeviceEntryPointCallsItsSlotAndReturnsItsResultUnchanged) {
    // The table starts out zeroed and the macro below then fills every slot in VESK_DEVICE_SLOTS.
    // Listing the slots through the macro keeps the test in step when one is added.
    VeskDeviceOps ops{};
// decltype of the member gives the exact function pointer type, from which Recorder derives its
// parameters.
#define RECORD_SLOT(slot, member, ...) ops.member = &Recorder<slot, decltype(ops.member)>::call;
    VESK_DEVICE_SLOTS(RECORD_SLOT)
#undef RECORD_SLOT
    VeskDevice device{&ops};
    std::vector<DeviceCall> calls = deviceCalls();
    for (DeviceCall& call : answeredCalls()) calls.push_back(call);
    for (const DeviceCall& call : calls) {
        // Reset before each call to a number no slot has. Otherwise an entry point that called
        // nothing could pass on what the previous row left behind.
        reached = ~0u;
        // Two separate checks: the returned number shows that the slot's result came back
        // unchanged, and the recorded one that this very slot was run.
        EXPECT_EQ(call.call(&device), static_cast<VeskResult>(1000 + call.slot)) << call.name;
        EXPECT_EQ(reached, call.slot) << call.name;
    }
}

// Follows three by-value records through the public call. Starting from the unsupported table and
// replacing one slot means that a call sent to a wrong slot gives an error code rather than 1098.
TEST(VeskEntryPoints, RecordsPassedByValueReachTheSlotAsCopies) {
    VeskDeviceOps ops = vesk::unsupportedDeviceOps();
    ops.cmdCopyBufferToTexture = &recordCopy;
    VeskDevice device{&ops};
    // An assertion that stops the test, because the recorded copies mean nothing unless
    // recordCopy() has run.
    ASSERT_EQ(veskCmdCopyBufferToTexture(&device, 1, kBufferRegion, kTextureRegion, kExtent), 1098);
    // Comparing the whole record covers each field at once, and a field added later is included
    // without a change here.
    EXPECT_EQ(std::memcmp(&seenBuffer, &kBufferRegion, sizeof seenBuffer), 0);
    EXPECT_EQ(std::memcmp(&seenTexture, &kTextureRegion, sizeof seenTexture), 0);
    EXPECT_EQ(std::memcmp(&seenExtent, &kExtent, sizeof seenExtent), 0);
}

// Gives each test a null-backend instance and a device made from it. The device is destroyed
// before its instance, and both results are checked, so each test also covers an orderly shutdown.
class NullBackend : public ::testing::Test {
protected:
    void SetUp() override {
        const VeskInstanceInfo info{"Korvel", "Korvel", 1, 1, 0, 0, 0, 0, nullptr, nullptr};
        // A failed assertion in SetUp() skips the test body, but TearDown() still runs. That is
        // why both pointers start as null.
        ASSERT_EQ(veskCreateInstance(VESK_API_NULL, &info, &instance), VESK_SUCCESS);
        ASSERT_EQ(veskCreateDefaultDevice(instance, VESK_DEVICE_PREFERENCE_DEFAULT, &device), VESK_SUCCESS);
    }
    void TearDown() override {
        // The device is still null when SetUp() stopped early. Destroying it then would report a
        // second failure that only hides the first.
        if (device != nullptr) {
            EXPECT_EQ(veskDestroyDevice(device), VESK_SUCCESS);
        }
        EXPECT_EQ(veskDestroyInstance(instance), VESK_SUCCESS);
    }
    VeskInstance* instance = nullptr;
    VeskDevice* device = nullptr;
};

// Uses deviceCalls() alone, since the other two rows would succeed or crash instead of giving this
// answer. The device must stay usable throughout the loop.
TEST_F(NullBackend, EveryOtherDeviceEntryPointAnswersOneWithoutReadingItsArguments) {
    for (const DeviceCall& call : deviceCalls()) EXPECT_EQ(call.call(device), VESK_ERROR_NOT_SUPPORTED) << call.name;
}

// Calls a slot with arguments no backend may read: pointers that point nowhere, counts of 1.
template <class Op>
struct BogusCall;

// Builds a call from the slot's type alone, so it needs no table row. It goes straight to the
// function in the slot, past the public entry point, and so covers whatever VESK_DEVICE_SLOTS
// lists.
template <class... Args>
struct BogusCall<VeskResult (*)(VeskDevice*, Args...)> {
    template <class T>
    static T argument() {
        // if constexpr drops the branch that does not fit: a record cannot be made by
        // reinterpret_cast from an integer, nor a pointer from 1. A count becomes 1, so a backend
        // that trusted it would read its array at 0x10 and crash. An aggregate gets 1 in its first
        // field and zeros after it.
        if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<T>(uintptr_t{0x10});
        else
            return T{1};
    }
    static VeskResult call(VeskResult (*op)(VeskDevice*, Args...), VeskDevice* device) {
        // The pack expands to one made-up value per parameter after the device.
        return op(device, argument<Args>()...);
    }
};

TEST_F(NullBackend, EverySlotButTheInfoAndDestroySlotsAnswersOneWithoutReadingItsArguments) {
    const VeskDeviceOps& ops = *device->ops;
    // Counts the slots really called, and the final check wants all but two. Without it an empty
    // or shortened slot list would pass.
    unsigned checked = 0;
// Slots 0 and 45 are left out because they act: 0 would write through the bogus pointer and 45
// would destroy the device still in use. decltype(ops.member) must stay without extra parentheses,
// which would make it a const reference that matches no specialization of BogusCall.
#define CHECK_SLOT(slot, member, ...)                                                                  \
    if ((slot) != 0 && (slot) != 45) {                                                                 \
        EXPECT_EQ(BogusCall<decltype(ops.member)>::call(ops.member, device), VESK_ERROR_NOT_SUPPORTED) \
            << "slot " << (slot) << " " #member;                                                       \
        ++checked;                                                                                     \
    }
    VESK_DEVICE_SLOTS(CHECK_SLOT)
#undef CHECK_SLOT
    EXPECT_EQ(checked, VESK_DEVICE_SLOT_COUNT - 2);
}

TEST_F(NullBackend, CreateBufferWritesNoHandle) {
    // The starting value shows whether the refused call touched its output.
    VeskHandle buffer = 1234;
    EXPECT_EQ(veskCreateBuffer(device, bogus<VeskBufferDesc>(), &buffer), VESK_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(buffer, 1234u);
}

TEST_F(NullBackend, ReportsTheNullDeviceWithItsFixedLimits) {
    // Starts zeroed, so the checks for zero further down cannot tell a field the backend set to
    // zero from one it left alone. The nonzero limits do prove a write.
    VeskDeviceInfo info{};
    ASSERT_EQ(veskGetDeviceInfo(device, &info), VESK_SUCCESS);
    EXPECT_STREQ(info.name, "Null Device");
    EXPECT_EQ(info.api, VESK_API_NULL);
    EXPECT_EQ(info.type, 4u);
    EXPECT_EQ(info.queueCount[0], 1u);
    EXPECT_EQ(info.queueCount[1], 0u);
    EXPECT_EQ(info.queueCount[2], 0u);
    EXPECT_EQ(info.maxImageDimension1D, 16384u);
    EXPECT_EQ(info.maxImageDimension2D, 16384u);
    EXPECT_EQ(info.maxImageDimension3D, 2048u);
    EXPECT_EQ(info.maxImageArrayLayers, 2048u);
    EXPECT_EQ(info.maxMemoryAllocationSize, 4294967295u);
    EXPECT_EQ(info.minUniformBufferOffsetAlignment, 16u);
    EXPECT_EQ(info.minStorageBufferOffsetAlignment, 4u);
    EXPECT_EQ(info.maxBoundDescriptorSets, 8u);
    EXPECT_EQ(info.maxUniformBufferRange, 65535u);
    EXPECT_EQ(info.maxStorageBufferRange, 4294967295u);
    EXPECT_EQ(info.maxVertexInputBindings, 32u);
    EXPECT_EQ(info.maxVertexInputAttributes, 64u);
    EXPECT_EQ(info.maxVertexInputBindingStride, 16383u);
    EXPECT_EQ(info.maxFragmentOutputAttachments, 8u);
    // Flags cannot be negative, so a sum of zero means that each of the four is zero.
    EXPECT_EQ(info.baselineFeature + info.geometryShader + info.meshShader + info.rayTracing, 0);
    EXPECT_EQ(info.maxPushDescriptors + info.maxComputeSharedMemorySize + info.maxRayRecursionDepth, 0u);
}

// Goes through the instance's own table, because listing devices and creating one by index are
// called there directly.
TEST_F(NullBackend, InstanceListsOneDeviceAndRefusesSurfacesAndOtherIndexes) {
    const VeskInstanceOps& ops = *instance->ops;
    uint32_t count = 0;
    // A null record pointer asks only for the count. The second call passes the same variable,
    // which then holds 1, together with room for one record.
    EXPECT_EQ(ops.enumerateDevices(instance, &count, nullptr), VESK_SUCCESS);
    EXPECT_EQ(count, 1u);
    VeskDeviceInfo info{};
    EXPECT_EQ(ops.enumerateDevices(instance, &count, &info), VESK_SUCCESS);
    EXPECT_STREQ(info.name, "Null Device");

    // With one device, 0 is the only index in range. Index 1 must fail and leave the pointer as it
    // was.
    VeskDevice* other = bogus<VeskDevice>();
    EXPECT_EQ(ops.createDeviceAt(instance, 1, &other), VESK_ERROR_INVALID_DEVICE_INDEX);
    EXPECT_EQ(other, bogus<VeskDevice>());
    // Makes a second device next to the fixture's. TearDown() does not know about it, so it has to
    // be destroyed here.
    ASSERT_EQ(ops.createDeviceAt(instance, 0, &other), VESK_SUCCESS);
    EXPECT_EQ(veskDestroyDevice(other), VESK_SUCCESS);

    VeskHandle surface = 5;
    EXPECT_EQ(veskCreateSurface(instance, bogus<VeskNativeWindow>(), &surface), VESK_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(surface, 5u);
    EXPECT_EQ(veskDestroySurface(instance, 1), VESK_ERROR_NOT_SUPPORTED);
}

}  // namespace
