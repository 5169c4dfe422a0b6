// Compute passes on lavapipe beyond one dispatch: a shader-write barrier between two dispatches,
// descriptors pushed at a dynamic offset, and an event set after a dispatch and waited on (and
// unset again) before the copy that reads its result; each result is read back word for word.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/vesk/vesk_ops.h"
#include "render/vesk/vulkan/vulkan_objects.h"
#include "tests/support/lavapipe.h"

namespace {

using korvel::testing::Lavapipe;

// SPIR-V words of the shader that stores i * 3 + 1 in word i, the value the tests below expect
// from it.
constexpr uint32_t fillCompute[] = {
#include "fill.comp.inc"
};
// SPIR-V words of the shader that replaces each value v with v * 2 + 1, so its result depends on
// what was in the buffer before it ran.
constexpr uint32_t twiceCompute[] = {
#include "twice.comp.inc"
};

// A multiple of 64, because the dispatches divide it by 64 to get their group count: 128 / 64 = 2
// groups.
constexpr uint32_t kValues = 128;
constexpr uint64_t kBytes = kValues * 4;
constexpr uint32_t kStorageBinding = 1;  // read-write storage buffer
constexpr uint32_t kComputeStage = 32;

// Fixture that holds the handles one recording needs. They stay 0 until makeDevice() runs, so a
// test that records must call it first; a test that only creates objects can do with
// createDevice(). The helpers check with EXPECT and return whatever handle they got, so after a
// failed creation a test goes on with 0. The objects they make are left for the device to clean
// up.
class ComputePasses : public Lavapipe {
protected:
    // An ASSERT that fails here leaves this method but not the calling test, so the handles after
    // the failed step remain 0.
    void makeDevice() {
        createDevice();
        ASSERT_EQ(veskGetDeviceQueue(device, VESK_DEVICE_ENGINE_TYPE_MAIN, 0, &queue), VESK_SUCCESS);
        ASSERT_EQ(veskCreateCommandAllocator(device, queue, &allocator), VESK_SUCCESS);
        ASSERT_EQ(veskCreateCommandBuffer(device, allocator, &commands), VESK_SUCCESS);
        ASSERT_EQ(veskCreateSemaphore(device, nullptr, &timeline), VESK_SUCCESS);
        const VeskDescriptorHeapDesc heapDesc{4, 0};
        ASSERT_EQ(veskCreateDescriptorHeap(device, &heapDesc, &heap), VESK_SUCCESS);
        // Twice kBytes, or 1024 bytes, because the push descriptor test copies out both halves of
        // its buffer. The other tests use only the first 512 bytes.
        const VeskBufferDesc readbackDesc{2 * kBytes, VESK_MEMORY_KIND_READBACK, 0, VESK_BUFFER_USAGE_COPY_DESTINATION,
                                          0};
        ASSERT_EQ(veskCreateBuffer(device, &readbackDesc, &readback), VESK_SUCCESS);
    }

    // A set layout of one storage buffer at binding 0 for the compute stage.
    VeskHandle storageLayout(uint32_t flags) {
        const VeskDescriptorBinding binding{0, kStorageBinding, kComputeStage, 0};
        const VeskDescriptorSetLayoutDesc desc{1, &binding, flags};
        VeskHandle layout = 0;
        EXPECT_EQ(veskCreateDescriptorSetLayout(device, &desc, &layout), VESK_SUCCESS);
        return layout;
    }

    // A set layout of one uniform buffer at binding 0 for the compute stage.
    VeskHandle uniformLayout(uint32_t flags) {
        const VeskDescriptorBinding binding{0, 0, kComputeStage, 0};
        const VeskDescriptorSetLayoutDesc desc{1, &binding, flags};
        VeskHandle layout = 0;
        EXPECT_EQ(veskCreateDescriptorSetLayout(device, &desc, &layout), VESK_SUCCESS);
        return layout;
    }

    // A pipeline layout of one set layout (none for 0) and a push layout (none for 0).
    VeskHandle pipelineLayout(VeskHandle setLayout, VeskHandle pushLayout) {
        // With no ordinary set the count is 0 and the push set takes index 0, which is the index
        // the tests push to.
        const VeskPipelineLayoutDesc desc{setLayout != 0 ? 1u : 0u, &setLayout, pushLayout};
        VeskHandle layout = 0;
        EXPECT_EQ(veskCreatePipelineLayout(device, &desc, &layout), VESK_SUCCESS);
        return layout;
    }

    // Begins the recording with a compute pass that binds the heap, the layout, the pipeline and
    // set 0 and dispatches once over every value.
    void beginWithDispatch(VeskHandle layout, VeskHandle pipeline, VeskHandle set, const VeskBarrierDesc* begin) {
        // The pass is still open on return, so the caller can add barriers and further dispatches,
        // and must end the pass itself before a copy pass can begin.
        ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
        ASSERT_EQ(veskCmdBeginComputePass(device, commands, begin), VESK_SUCCESS);
        ASSERT_EQ(veskCmdSetDescriptorHeap(device, commands, heap), VESK_SUCCESS);
        ASSERT_EQ(veskCmdComputeSetPipelineLayout(device, commands, layout), VESK_SUCCESS);
        ASSERT_EQ(veskCmdComputeSetPipeline(device, commands, pipeline), VESK_SUCCESS);
        ASSERT_EQ(veskCmdComputeSetDescriptorSet(device, commands, 0, set), VESK_SUCCESS);
        // Two groups cover the 128 values, 64 for each group. A count that 64 does not divide
        // would leave the last values unwritten.
        ASSERT_EQ(veskCmdComputeDispatch(device, commands, kValues / 64, 1, 1), VESK_SUCCESS);
    }

    // The size is in bytes, as sizeof gives it for the word arrays. The shader's handle is dropped
    // on return and the shader stays alive until the device goes.
    VeskHandle pipeline(VeskHandle layout, const uint32_t* code, size_t size) {
        const VeskShaderDesc shaderDesc{0, code, size};
        VeskHandle shader = 0, made = 0;
        EXPECT_EQ(veskCreateShader(device, &shaderDesc, &shader), VESK_SUCCESS);
        const VeskComputePipelineDesc desc{layout, shader, "main"};
        EXPECT_EQ(veskCreateComputePipeline(device, &desc, &made), VESK_SUCCESS);
        return made;
    }

    // Copy-source usage is what allows copyOutAndRun() to read the buffer. The caller picks the
    // memory kind: device-local for data only shaders touch, host-visible where the test writes
    // the starting bytes itself.
    VeskHandle storageBuffer(uint64_t size, uint32_t memoryKind) {
        const VeskBufferDesc desc{size, memoryKind, 0, VESK_BUFFER_USAGE_STORAGE | VESK_BUFFER_USAGE_COPY_SOURCE, 0};
        VeskHandle buffer = 0;
        EXPECT_EQ(veskCreateBuffer(device, &desc, &buffer), VESK_SUCCESS);
        return buffer;
    }

    // Made with uniform usage alone, so that binding it as a storage buffer is an error the tests
    // can provoke.
    VeskHandle uniformBuffer(uint64_t size) {
        const VeskBufferDesc desc{size, VESK_MEMORY_KIND_DEVICE_LOCAL, 0, VESK_BUFFER_USAGE_UNIFORM, 0};
        VeskHandle buffer = 0;
        EXPECT_EQ(veskCreateBuffer(device, &desc, &buffer), VESK_SUCCESS);
        return buffer;
    }

    VeskHandle set(VeskHandle layout, VeskHandle buffer) {
        // A storage write gives a stride and a count: 4 bytes times 128 elements covers the first
        // 512 bytes. Uniform writes elsewhere in these tests give a byte length and 0 in the same
        // two fields.
        const VeskDescriptorWrite write{0, 0, buffer, 0, {4, kValues}};
        const VeskDescriptorSetDesc desc{layout, heap, 1, &write};
        VeskHandle made = 0;
        EXPECT_EQ(veskAllocateDescriptorSet(device, &desc, &made), VESK_SUCCESS);
        return made;
    }

    // Ends the recording with a copy of the buffer's first bytes into the readback buffer, runs it
    // and returns the words read back.
    std::vector<uint32_t> copyOutAndRun(VeskHandle buffer, uint64_t size, const VeskBarrierDesc* copyBegin) {
        // The recording must be open with no pass active. The barrier before the copy comes either
        // from the end of the compute pass, and then copyBegin is null, or from copyBegin itself.
        // Size must be a multiple of 4 and at most 2 * kBytes, the length of the readback buffer.
        EXPECT_EQ(veskCmdBeginCopyPass(device, commands, copyBegin), VESK_SUCCESS);
        EXPECT_EQ(veskCmdCopyBuffer(device, commands, buffer, 0, readback, 0, size), VESK_SUCCESS);
        EXPECT_EQ(veskCmdEndCopyPass(device, commands, nullptr), VESK_SUCCESS);
        EXPECT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);
        // The wait has to come before the map, or the words could be read before the copy has
        // written them.
        submitAndWait(queue, commands, timeline);
        void* mapped = nullptr;
        std::vector<uint32_t> words(size / 4);
        EXPECT_EQ(veskMapBuffer(device, readback, &mapped), VESK_SUCCESS);
        // A failed EXPECT does not stop the method, so a failed map arrives here as null. The
        // words then stay zero and the caller's comparison fails instead of the process crashing.
        if (mapped != nullptr) std::memcpy(words.data(), mapped, size);
        EXPECT_EQ(veskUnmapBuffer(device, readback), VESK_SUCCESS);
        return words;
    }

    VeskHandle queue = 0, allocator = 0, commands = 0, timeline = 0, heap = 0, readback = 0;
};

// The barrier group that hands a buffer written by compute shaders to copies.
struct ToCopy {
    // With no event this is a plain barrier. With one, operation 0 sets the event where the
    // barrier is recorded and operation 1 waits on it; the event test also passes 2, which is
    // refused.
    explicit ToCopy(VeskHandle buffer, uint32_t eventOperation = 0, VeskHandle event = 0)
        : barrier{buffer, VESK_BUFFER_STATE_SHADER_WRITE, VESK_BUFFER_STATE_READABLE},
          group{VESK_STAGE_COMPUTE, VESK_STAGE_TRANSFER, 1, &barrier, 0, nullptr, eventOperation, event},
          desc{1, &group} {}
    ToCopy(const ToCopy&) = delete;  // the group and description point into the object
    // The order of these members matters: members are initialised in the order declared, and each
    // of the later two stores the address of the one before it.
    VeskBufferBarrier barrier;
    VeskBarrierGroup group;
    VeskBarrierDesc desc;
};

// Returns the full number of mismatches but describes only the first three, so a wholly wrong
// buffer does not flood the log. The function pointer accepts lambdas that capture nothing.
int wrongWords(const std::vector<uint32_t>& words, uint32_t (*expected)(uint32_t)) {
    int wrong = 0;
    // The right side of && runs only on a mismatch, so the count grows just for wrong words and
    // goes on growing after the third message.
    for (uint32_t i = 0; i < words.size(); ++i)
        if (words[i] != expected(i) && ++wrong <= 3)
            ADD_FAILURE() << "word " << i << " is " << words[i] << ", not " << expected(i);
    return wrong;
}

TEST_P(ComputePasses, ASecondDispatchReadsWhatTheFirstWroteAcrossTheShaderWriteBarrier) {
    makeDevice();
    const VeskHandle setLayout = storageLayout(0);
    const VeskHandle layout = pipelineLayout(setLayout, 0);
    const VeskHandle fill = pipeline(layout, fillCompute, sizeof fillCompute);
    const VeskHandle twice = pipeline(layout, twiceCompute, sizeof twiceCompute);
    const VeskHandle values = storageBuffer(kBytes, VESK_MEMORY_KIND_DEVICE_LOCAL);
    const VeskHandle valueSet = set(setLayout, values);
    // A storage texture in the general layout rides along in the barrier.
    const VeskTextureDesc imageDesc{1, VESK_FORMAT_RGBA8_UNORM, 4, 4, 1, 2, 3, 0, 0, VESK_TEXTURE_USAGE_STORAGE};
    VeskHandle image = 0;
    ASSERT_EQ(veskCreateTexture(device, &imageDesc, &image), VESK_SUCCESS);

    // Puts the whole image into the general layout before the first dispatch, since the barrier
    // between the dispatches expects it there. Coming from the undefined state discards the old
    // contents, and there are none to keep.
    const VeskTextureBarrier toGeneral{image, 0, 2, 0, 3, VESK_TEXTURE_STATE_UNDEFINED, VESK_TEXTURE_STATE_GENERAL};
    const VeskBarrierGroup beginGroup{0, VESK_STAGE_COMPUTE, 0, nullptr, 1, &toGeneral, 0, 0};
    const VeskBarrierDesc begin{1, &beginGroup};
    beginWithDispatch(layout, fill, valueSet, &begin);

    // Destroyed at once to give a stale handle while the recording is open. The commands recorded
    // so far do not use it.
    const VeskHandle gone = storageBuffer(16, VESK_MEMORY_KIND_DEVICE_LOCAL);
    ASSERT_EQ(veskDestroyBuffer(device, gone), VESK_SUCCESS);
    const VeskHandle live[] = {values};
    // The live handle comes first, so a check that looked only at the first entry would miss the
    // stale one.
    const VeskHandle stale[] = {values, gone};
    const VeskHandle images[] = {image};
    // In turn: a stale buffer after a live one, a stale buffer handle given as an image, and a
    // count of 1 with a null array, once for buffers and once for images. None of the refusals may
    // spoil the recording, which goes on and is submitted below.
    const VeskPassBarrierDesc refused[] = {
        {2, stale, 0, nullptr}, {1, live, 1, stale + 1}, {1, nullptr, 0, nullptr}, {0, nullptr, 1, nullptr}};
    const VeskDeviceOps& ops = *device->ops;
    for (const VeskPassBarrierDesc& desc : refused)
        EXPECT_EQ(ops.cmdComputeShaderWriteBarrier(device, commands, &desc), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(ops.cmdComputeShaderWriteBarrier(device, commands, nullptr), VESK_ERROR_INVALID_HANDLE);
    const VeskPassBarrierDesc between{1, live, 1, images};
    EXPECT_EQ(ops.cmdComputeShaderWriteBarrier(device, 0x7F01, &between), VESK_ERROR_INVALID_HANDLE);
    ASSERT_EQ(ops.cmdComputeShaderWriteBarrier(device, commands, &between), VESK_SUCCESS);

    // Only the pipeline changes. Both pipelines were made with the same layout, so the heap, the
    // layout and set 0 stay bound for the second dispatch.
    ASSERT_EQ(veskCmdComputeSetPipeline(device, commands, twice), VESK_SUCCESS);
    ASSERT_EQ(veskCmdComputeDispatch(device, commands, kValues / 64, 1, 1), VESK_SUCCESS);
    const ToCopy toCopy(values);
    ASSERT_EQ(veskCmdEndComputePass(device, commands, &toCopy.desc), VESK_SUCCESS);
    const std::vector<uint32_t> words = copyOutAndRun(values, kBytes, nullptr);
    // Word 5 is 5 * 3 + 1 = 16 after the first dispatch and 16 * 2 + 1 = 33 after the second. A
    // second dispatch that read the buffer too early would give another number.
    EXPECT_EQ(wrongWords(words, [](uint32_t i) { return (i * 3 + 1) * 2 + 1; }), 0);
}

TEST_P(ComputePasses, PushedDescriptorsAimTheDispatchAtTheirDynamicOffset) {
    makeDevice();
    VeskDeviceInfo info{};
    ASSERT_EQ(veskGetDeviceInfo(device, &info), VESK_SUCCESS);
    ASSERT_GT(info.maxPushStorageBuffers, 0u) << "lavapipe offers push descriptors with descriptor buffers";
    const VeskHandle pushLayout = storageLayout(VESK_DESCRIPTOR_SET_LAYOUT_PUSH);
    const VeskHandle layout = pipelineLayout(0, pushLayout);
    const VeskHandle setLayout = storageLayout(0);
    const VeskHandle plainLayout = pipelineLayout(setLayout, 0);
    const VeskHandle fill = pipeline(layout, fillCompute, sizeof fillCompute);

    // The second half of a buffer whose bytes start as 0xAB; the write names its first half.
    const VeskHandle values = storageBuffer(2 * kBytes, VESK_MEMORY_KIND_HOST_VISIBLE);
    // The filler marks what the shader did not write, so a dispatch aimed at the wrong half shows
    // up in both halves.
    const std::vector<uint8_t> marked(2 * kBytes, 0xAB);
    ASSERT_EQ(device->ops->writeBuffer(device, values, 0, marked.data(), marked.size()), VESK_SUCCESS);
    const VeskHandle pushed = set(pushLayout, values);
    const VeskHandle plainSet = set(setLayout, values);
    // Described exactly like pushLayout but a separate object. Its set is refused below, so a
    // pushed set has to belong to the very layout handle the pipeline layout was made with.
    const VeskHandle otherPushLayout = storageLayout(VESK_DESCRIPTOR_SET_LAYOUT_PUSH);
    const VeskHandle otherPushed = set(otherPushLayout, values);
    // The buffer goes after its set was written, so the set itself stays valid while the buffer it
    // names does not. Only a lookup at the time of the push can notice.
    const VeskHandle doomed = storageBuffer(kBytes, VESK_MEMORY_KIND_DEVICE_LOCAL);
    const VeskHandle orphan = set(pushLayout, doomed);
    ASSERT_EQ(veskDestroyBuffer(device, doomed), VESK_SUCCESS);

    const VeskDeviceOps& ops = *device->ops;
    ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
    ASSERT_EQ(veskCmdBeginComputePass(device, commands, nullptr), VESK_SUCCESS);
    // Byte 512, where word 128 starts. Vulkan lets a device ask for at most 256 bytes of storage
    // offset alignment, and 512 is a multiple of every power of two up to that.
    const uint32_t half = kBytes;
    // No pipeline layout yet, then one without a push set.
    EXPECT_EQ(ops.cmdComputePushDescriptors(device, commands, 0, pushed, &half), VESK_ERROR_INVALID_HANDLE);
    ASSERT_EQ(veskCmdComputeSetPipelineLayout(device, commands, plainLayout), VESK_SUCCESS);
    EXPECT_EQ(ops.cmdComputePushDescriptors(device, commands, 0, pushed, &half), VESK_ERROR_INVALID_HANDLE);
    ASSERT_EQ(veskCmdComputeSetPipelineLayout(device, commands, layout), VESK_SUCCESS);
    struct Case {
        const char* what;
        VeskHandle set;
        uint32_t offset;
    };
    // One past the required alignment, such as 17 for 16. With an alignment of 1 every offset is
    // allowed, so the check below is skipped in that case.
    const uint32_t misaligned = static_cast<uint32_t>(info.minStorageBufferOffsetAlignment) + 1;
    // Apart from the first case, the offsets are ones that would fit. The set whose buffer is gone
    // uses 0, so its refusal cannot come from the offset.
    const Case refused[] = {
        {"an offset past the buffer's end", pushed, 2 * kBytes},
        {"a set of another push layout", otherPushed, half},
        {"a set that is not a push set", plainSet, half},
        {"a set whose buffer is gone", orphan, 0},
        {"a released set", 0x7F01, half},
    };
    for (const Case& c : refused)
        EXPECT_EQ(ops.cmdComputePushDescriptors(device, commands, 0, c.set, &c.offset), VESK_ERROR_INVALID_HANDLE)
            << c.what;
    if (info.minStorageBufferOffsetAlignment > 1) {
        EXPECT_EQ(ops.cmdComputePushDescriptors(device, commands, 0, pushed, &misaligned), VESK_ERROR_INVALID_HANDLE);
    }
    // The layout has a dynamic offset to fill, so a missing offset array is refused instead of
    // being read as zero.
    EXPECT_EQ(ops.cmdComputePushDescriptors(device, commands, 0, pushed, nullptr), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(ops.cmdComputePushDescriptors(device, 0x7F01, 0, pushed, &half), VESK_ERROR_INVALID_HANDLE);

    ASSERT_EQ(veskCmdComputeSetPipeline(device, commands, fill), VESK_SUCCESS);
    // The one push that succeeds. The dispatch needs it recorded first, as no other descriptor set
    // is bound in this pass.
    ASSERT_EQ(ops.cmdComputePushDescriptors(device, commands, 0, pushed, &half), VESK_SUCCESS);
    ASSERT_EQ(veskCmdComputeDispatch(device, commands, kValues / 64, 1, 1), VESK_SUCCESS);
    const ToCopy toCopy(values);
    ASSERT_EQ(veskCmdEndComputePass(device, commands, &toCopy.desc), VESK_SUCCESS);
    const std::vector<uint32_t> words = copyOutAndRun(values, 2 * kBytes, nullptr);
    // Words 0 to 127 keep the filler and the shader's values start at word 128: word 130 holds
    // (130 - 128) * 3 + 1 = 7.
    EXPECT_EQ(wrongWords(words, [](uint32_t i) { return i < kValues ? 0xABABABABu : (i - kValues) * 3 + 1; }), 0);
}

// Every stored write is checked again where it is pushed, as Vulkan takes it: a buffer made for
// its binding's kind and a range within the device's limit for that kind.
TEST_P(ComputePasses, PushedWritesOfTheWrongBufferKindOrBeyondTheRangeLimitAreRefused) {
    makeDevice();
    VeskDeviceInfo info{};
    ASSERT_EQ(veskGetDeviceInfo(device, &info), VESK_SUCCESS);
    ASSERT_GT(info.maxPushUniformBuffers, 0u) << "lavapipe offers push descriptors with descriptor buffers";
    const VeskHandle uniformPushLayout = uniformLayout(VESK_DESCRIPTOR_SET_LAYOUT_PUSH);
    const VeskHandle storagePushLayout = storageLayout(VESK_DESCRIPTOR_SET_LAYOUT_PUSH);
    const VeskHandle uniformPipelineLayout = pipelineLayout(0, uniformPushLayout);
    const VeskHandle storagePipelineLayout = pipelineLayout(0, storagePushLayout);

    // A uniform buffer longer than one uniform range may hold, and buffers of one kind only.
    const uint64_t longRange = info.maxUniformBufferRange + 256;
    // Long enough to hold the overlong range, so only the device's limit can refuse it. With a
    // limit of 65536 the range is 65792 bytes and the buffer 131584.
    const VeskHandle longUniform = uniformBuffer(2 * longRange);
    const VeskHandle storageOnly = storageBuffer(kBytes, VESK_MEMORY_KIND_DEVICE_LOCAL);
    const VeskHandle uniformOnly = uniformBuffer(kBytes);

    // Allocating from a push layout is expected to succeed even for a write that breaks the rule.
    // The set just stores the write, and the refusal comes when it is pushed.
    const auto pushSet = [&](VeskHandle layout, VeskDescriptorWrite write) {
        const VeskDescriptorSetDesc desc{layout, heap, 1, &write};
        VeskHandle made = 0;
        EXPECT_EQ(veskAllocateDescriptorSet(device, &desc, &made), VESK_SUCCESS);
        return made;
    };
    const auto range = static_cast<uint32_t>(info.maxUniformBufferRange);
    struct Case {
        const char* what;
        VeskHandle pipelineLayout;
        VeskHandle set;
    };
    const Case refused[] = {
        {"a uniform range beyond the device's limit", uniformPipelineLayout,
         pushSet(uniformPushLayout, {0, 0, longUniform, 0, {range + 256, 0}})},
        {"a storage buffer in a uniform binding", uniformPipelineLayout,
         pushSet(uniformPushLayout, {0, 0, storageOnly, 0, {16, 0}})},
        {"a uniform buffer in a storage binding", storagePipelineLayout,
         pushSet(storagePushLayout, {0, 0, uniformOnly, 0, {4, 4}})},
    };
    // The counterparts of the refused cases: the same long buffer with a range 256 bytes shorter,
    // and the same storage buffer in a binding of its own kind. They show that the checks do not
    // refuse too much.
    const Case accepted[] = {
        {"a uniform range at the device's limit", uniformPipelineLayout,
         pushSet(uniformPushLayout, {0, 0, longUniform, 0, {range, 0}})},
        {"a storage buffer in a storage binding", storagePipelineLayout,
         pushSet(storagePushLayout, {0, 0, storageOnly, 0, {4, 4}})},
    };

    // Zero meets any alignment and adds nothing to the range, so the offset cannot be the cause of
    // a refusal.
    const uint32_t noOffset = 0;
    ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
    ASSERT_EQ(veskCmdBeginComputePass(device, commands, nullptr), VESK_SUCCESS);
    for (const Case& c : refused) {
        // Set again for each case, because the cases switch between two pipeline layouts and a
        // push is checked against the one currently set.
        ASSERT_EQ(veskCmdComputeSetPipelineLayout(device, commands, c.pipelineLayout), VESK_SUCCESS);
        EXPECT_EQ(device->ops->cmdComputePushDescriptors(device, commands, 0, c.set, &noOffset),
                  VESK_ERROR_INVALID_HANDLE)
            << c.what;
    }
    for (const Case& c : accepted) {
        ASSERT_EQ(veskCmdComputeSetPipelineLayout(device, commands, c.pipelineLayout), VESK_SUCCESS);
        EXPECT_EQ(device->ops->cmdComputePushDescriptors(device, commands, 0, c.set, &noOffset), VESK_SUCCESS)
            << c.what;
    }
    // The recording is closed but not submitted: this test is about what the push accepts, and no
    // dispatch follows.
    ASSERT_EQ(veskCmdEndComputePass(device, commands, nullptr), VESK_SUCCESS);
    ASSERT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);
}

// Writes into a heap's sets answer to the same rule as pushed ones, and a refused write leaves the
// heap's bytes as they were.
TEST_P(ComputePasses, HeapWritesOfTheWrongBufferKindOrBeyondTheRangeLimitAreRefused) {
    makeDevice();
    VeskDeviceInfo info{};
    ASSERT_EQ(veskGetDeviceInfo(device, &info), VESK_SUCCESS);
    const VeskHandle uniformSetLayout = uniformLayout(0);
    const VeskHandle storageSetLayout = storageLayout(0);

    const uint64_t longRange = info.maxUniformBufferRange + 256;
    const VeskHandle longUniform = uniformBuffer(2 * longRange);
    const VeskHandle storageOnly = storageBuffer(kBytes, VESK_MEMORY_KIND_DEVICE_LOCAL);
    const VeskHandle uniformOnly = uniformBuffer(kBytes);

    const auto range = static_cast<uint32_t>(info.maxUniformBufferRange);
    struct Case {
        const char* what;
        VeskHandle layout;
        VeskDescriptorWrite write;
    };
    const Case refused[] = {
        {"a uniform range beyond the device's limit", uniformSetLayout, {0, 0, longUniform, 0, {range + 256, 0}}},
        {"a storage buffer in a uniform binding", uniformSetLayout, {0, 0, storageOnly, 0, {16, 0}}},
        {"a uniform buffer in a storage binding", storageSetLayout, {0, 0, uniformOnly, 0, {4, 4}}},
    };
    for (const Case& c : refused) {
        const VeskDescriptorSetDesc desc{c.layout, heap, 1, &c.write};
        // An ordinary set is checked when it is allocated, unlike the push sets above, and the 5
        // shows that a refusal leaves the caller's handle alone.
        VeskHandle made = 5;
        EXPECT_EQ(veskAllocateDescriptorSet(device, &desc, &made), VESK_ERROR_INVALID_HANDLE) << c.what;
        EXPECT_EQ(made, 5u) << c.what;
    }

    // Sets written within the rule, then refused writes over them, which change no byte.
    const VeskDescriptorWrite atLimit{0, 0, longUniform, 0, {range, 0}};
    const VeskDescriptorSetDesc uniformSetDesc{uniformSetLayout, heap, 1, &atLimit};
    VeskHandle uniformSet = 0;
    ASSERT_EQ(veskAllocateDescriptorSet(device, &uniformSetDesc, &uniformSet), VESK_SUCCESS);
    const VeskHandle storageSet = set(storageSetLayout, storageOnly);
    auto& vulkan = *static_cast<vesk::vulkan::Device*>(device);
    // Points into the heap's mapped memory, so reading it again later sees any bytes an update has
    // changed; the vector below is a copy that does not follow.
    const uint8_t* heapBytes = vulkan.heaps.lookup(heap)->mapped;
    // Four descriptors of the largest size, matching the 4 that makeDevice() passes for the heap,
    // so a stray write next to the two sets would be seen too.
    const std::vector<uint8_t> before(heapBytes, heapBytes + 4 * vulkan.largestDescriptorSize);
    // Each write goes to the set whose layout it was meant for, so the binding exists and only the
    // buffer's kind or range is wrong.
    for (const Case& c : refused)
        EXPECT_EQ(veskUpdateDescriptorSet(device, c.layout == uniformSetLayout ? uniformSet : storageSet, 1, &c.write),
                  VESK_ERROR_INVALID_HANDLE)
            << c.what;
    EXPECT_EQ(std::vector<uint8_t>(heapBytes, heapBytes + before.size()), before);
}

// A pipeline layout takes its one push set through its push field only: a push layout among its
// ordinary sets would be a second push set, or one that no push reaches.
TEST_P(ComputePasses, PushLayoutsAmongAPipelineLayoutsOrdinarySetsAreRefused) {
    createDevice();
    const VeskHandle pushLayout = storageLayout(VESK_DESCRIPTOR_SET_LAYOUT_PUSH);
    const VeskHandle plainLayout = storageLayout(0);
    // The ordinary layout comes first, so the accepted description below can reuse this array with
    // a count of 1 and leave the push layout out of it.
    const VeskHandle withPush[] = {plainLayout, pushLayout};
    // Refused both with an empty push field and with that same layout in it, so filling the field
    // does not excuse the entry among the ordinary sets.
    const VeskPipelineLayoutDesc refused[] = {{2, withPush, 0}, {2, withPush, pushLayout}};
    for (const VeskPipelineLayoutDesc& desc : refused) {
        VeskHandle layout = 5;
        EXPECT_EQ(veskCreatePipelineLayout(device, &desc, &layout), VESK_ERROR_INVALID_HANDLE);
        EXPECT_EQ(layout, 5u);
    }
    const VeskPipelineLayoutDesc accepted{1, withPush, pushLayout};
    VeskHandle layout = 0;
    EXPECT_EQ(veskCreatePipelineLayout(device, &accepted, &layout), VESK_SUCCESS);
}

TEST_P(ComputePasses, ACopyWaitsOnTheEventTheComputePassSet) {
    makeDevice();
    const VeskHandle setLayout = storageLayout(0);
    const VeskHandle layout = pipelineLayout(setLayout, 0);
    const VeskHandle fill = pipeline(layout, fillCompute, sizeof fillCompute);
    const VeskHandle values = storageBuffer(kBytes, VESK_MEMORY_KIND_DEVICE_LOCAL);
    const VeskHandle valueSet = set(setLayout, values);
    const VeskDeviceOps& ops = *device->ops;
    // Three events with different ends: one is set and waited on, one is destroyed early to give a
    // stale handle, and one is left for the device to destroy.
    VeskHandle event = 0, gone = 0, left = 0;
    ASSERT_EQ(ops.createEvent(device, &event), VESK_SUCCESS);
    EXPECT_LT(event, uint64_t{1} << 32);
    EXPECT_NE(event & 0xFF, 0u);
    ASSERT_EQ(ops.createEvent(device, &gone), VESK_SUCCESS);
    ASSERT_EQ(ops.destroyEvent(device, gone), VESK_SUCCESS);
    EXPECT_EQ(ops.destroyEvent(device, gone), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(ops.createEvent(device, nullptr), VESK_ERROR_INVALID_HANDLE);
    // An event still live goes with the device; the validation layer reports any it leaves.
    ASSERT_EQ(ops.createEvent(device, &left), VESK_SUCCESS);

    beginWithDispatch(layout, fill, valueSet, nullptr);
    const ToCopy staleEvent(values, 0, gone), unknownOperation(values, 2, event), setting(values, 0, event);
    // A refused end must leave the pass open and record nothing, since the third call ends the
    // same pass and has to succeed.
    EXPECT_EQ(veskCmdEndComputePass(device, commands, &staleEvent.desc), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(veskCmdEndComputePass(device, commands, &unknownOperation.desc), VESK_ERROR_INVALID_HANDLE);
    ASSERT_EQ(veskCmdEndComputePass(device, commands, &setting.desc), VESK_SUCCESS);
    // Describes the same buffer transition as the set, so both halves of the dependency agree. It
    // runs at the start of the copy pass, ahead of the copy; the compute pass ended with the set
    // alone.
    const ToCopy wait(values, 1, event);
    const std::vector<uint32_t> words = copyOutAndRun(values, kBytes, &wait.desc);
    EXPECT_EQ(wrongWords(words, [](uint32_t i) { return i * 3 + 1; }), 0);
    // The wait leaves the event unset, so the next recording of the same set and wait synchronises
    // again instead of finding it still set.
    auto& vulkan = *static_cast<vesk::vulkan::Device*>(device);
    // Asks Vulkan for the state of the raw event, which is settled because the submission has
    // finished. Vulkan allows this query only on events made without the device-only flag, so
    // createEvent has to leave that flag off.
    EXPECT_EQ(vulkan.vk.vkGetEventStatus(vulkan.device, *vulkan.events.lookup(event)), VK_EVENT_RESET);
}

TEST_P(ComputePasses, ALostDeviceMakesNoEvent) {
    createDevice();
    // Only the flag changes; the Vulkan device still works, so the refusal has to come from a
    // check of the flag.
    static_cast<vesk::vulkan::Device*>(device)->lost = true;
    VeskHandle event = 5;
    EXPECT_EQ(device->ops->createEvent(device, &event), VESK_ERROR_DEVICE_LOST);
    EXPECT_EQ(event, 5u);
}

INSTANTIATE_TEST_SUITE_P(Vulkan, ComputePasses, ::testing::Bool(), korvel::testing::validationName);

}  // namespace
