// A compute pass fills a storage buffer through a descriptor set; the bytes are copied out and
// read back on lavapipe.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/vesk/vesk_ops.h"
#include "tests/support/lavapipe.h"

namespace {

using korvel::testing::Lavapipe;
using LavapipeCompute = Lavapipe;

// SPIR-V words of the shader, passed on with their size in bytes. The check at the end expects it
// to store i * 3 + 1 in word i.
constexpr uint32_t fillCompute[] = {
#include "fill.comp.inc"
};

// Kept a multiple of 64, as the dispatch below runs kValues / 64 = 2 groups of 64 values.
constexpr uint32_t kValues = 128;

TEST_P(LavapipeCompute, ADispatchFillsAStorageBufferThatIsCopiedOut) {
    createDevice();
    // All start at 0, and the check after the two refused pipelines relies on that to show the
    // handle was not written.
    VeskHandle shader = 0, setLayout = 0, layout = 0, pipeline = 0, heap = 0, set = 0, values = 0, readback = 0;
    const VeskShaderDesc shaderDesc{0, fillCompute, sizeof fillCompute};
    ASSERT_EQ(veskCreateShader(device, &shaderDesc, &shader), VESK_SUCCESS);
    const VeskDescriptorBinding binding{0, 1, 32, 0};
    const VeskDescriptorSetLayoutDesc setLayoutDesc{1, &binding, 0};
    ASSERT_EQ(veskCreateDescriptorSetLayout(device, &setLayoutDesc, &setLayout), VESK_SUCCESS);
    const VeskPipelineLayoutDesc layoutDesc{1, &setLayout, 0};
    ASSERT_EQ(veskCreatePipelineLayout(device, &layoutDesc, &layout), VESK_SUCCESS);
    // A pipeline needs the name of its entry point. Layout and shader are valid here, so the null
    // name alone causes the refusal.
    const VeskComputePipelineDesc noEntry{layout, shader, nullptr};
    EXPECT_EQ(veskCreateComputePipeline(device, &noEntry, &pipeline), VESK_ERROR_INVALID_HANDLE);
    // Here the shader handle is the only bad part: no creation in this test returned it.
    const VeskComputePipelineDesc staleShader{layout, 0x7F01, "main"};
    EXPECT_EQ(veskCreateComputePipeline(device, &staleShader, &pipeline), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(pipeline, 0u);
    const VeskComputePipelineDesc pipelineDesc{layout, shader, "main"};
    ASSERT_EQ(veskCreateComputePipeline(device, &pipelineDesc, &pipeline), VESK_SUCCESS);

    const uint64_t size = kValues * 4;
    // Device-local memory need not be mappable, so the result travels through a second buffer of
    // the same size. That is why this one needs copy-source usage and the other copy-destination
    // usage.
    const VeskBufferDesc valuesDesc{size, VESK_MEMORY_KIND_DEVICE_LOCAL, 0,
                                    VESK_BUFFER_USAGE_STORAGE | VESK_BUFFER_USAGE_COPY_SOURCE, 0};
    const VeskBufferDesc readbackDesc{size, VESK_MEMORY_KIND_READBACK, 0, VESK_BUFFER_USAGE_COPY_DESTINATION, 0};
    ASSERT_EQ(veskCreateBuffer(device, &valuesDesc, &values), VESK_SUCCESS);
    ASSERT_EQ(veskCreateBuffer(device, &readbackDesc, &readback), VESK_SUCCESS);
    const VeskDescriptorHeapDesc heapDesc{1, 0};
    ASSERT_EQ(veskCreateDescriptorHeap(device, &heapDesc, &heap), VESK_SUCCESS);
    // Names the whole buffer: a stride of 4 bytes times 128 elements is the 512 bytes of size.
    const VeskDescriptorWrite write{0, 0, values, 0, {4, kValues}};
    const VeskDescriptorSetDesc setDesc{setLayout, heap, 1, &write};
    ASSERT_EQ(veskAllocateDescriptorSet(device, &setDesc, &set), VESK_SUCCESS);

    VeskHandle queue = 0, allocator = 0, commands = 0, timeline = 0;
    ASSERT_EQ(veskGetDeviceQueue(device, VESK_DEVICE_ENGINE_TYPE_MAIN, 0, &queue), VESK_SUCCESS);
    ASSERT_EQ(veskCreateCommandAllocator(device, queue, &allocator), VESK_SUCCESS);
    ASSERT_EQ(veskCreateCommandBuffer(device, allocator, &commands), VESK_SUCCESS);
    ASSERT_EQ(veskCreateSemaphore(device, nullptr, &timeline), VESK_SUCCESS);
    ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
    ASSERT_EQ(veskCmdBeginComputePass(device, commands, nullptr), VESK_SUCCESS);
    // The heap the set was allocated from is bound ahead of the set, and the layout ahead of the
    // pipeline and set that were made for it. The dispatch comes last because it uses whatever is
    // bound at that point.
    ASSERT_EQ(veskCmdSetDescriptorHeap(device, commands, heap), VESK_SUCCESS);
    ASSERT_EQ(veskCmdComputeSetPipelineLayout(device, commands, layout), VESK_SUCCESS);
    ASSERT_EQ(veskCmdComputeSetPipeline(device, commands, pipeline), VESK_SUCCESS);
    ASSERT_EQ(veskCmdComputeSetDescriptorSet(device, commands, 0, set), VESK_SUCCESS);
    ASSERT_EQ(veskCmdComputeDispatch(device, commands, kValues / 64, 1, 1), VESK_SUCCESS);
    // Makes the shader's writes visible to the copy. It is recorded as the compute pass ends, so
    // the copy pass can begin without a barrier of its own; without it the copy could run early
    // and read old bytes.
    const VeskBufferBarrier written{values, VESK_BUFFER_STATE_SHADER_WRITE, VESK_BUFFER_STATE_READABLE};
    const VeskBarrierGroup group{VESK_STAGE_COMPUTE, VESK_STAGE_TRANSFER, 1, &written, 0, nullptr, 0, 0};
    const VeskBarrierDesc toCopy{1, &group};
    ASSERT_EQ(veskCmdEndComputePass(device, commands, &toCopy), VESK_SUCCESS);
    ASSERT_EQ(veskCmdBeginCopyPass(device, commands, nullptr), VESK_SUCCESS);
    ASSERT_EQ(veskCmdCopyBuffer(device, commands, values, 0, readback, 0, size), VESK_SUCCESS);
    ASSERT_EQ(veskCmdEndCopyPass(device, commands, nullptr), VESK_SUCCESS);
    ASSERT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);
    // Returns after the work is done, so the map below sees the finished copy.
    submitAndWait(queue, commands, timeline);

    void* mapped = nullptr;
    ASSERT_EQ(veskMapBuffer(device, readback, &mapped), VESK_SUCCESS);
    std::vector<uint32_t> got(kValues);
    // Copied out while the buffer is mapped, as the pointer must not be used after the unmap.
    std::memcpy(got.data(), mapped, size);
    ASSERT_EQ(veskUnmapBuffer(device, readback), VESK_SUCCESS);
    // Value 0 is 1 and value 127 is 382. No expected value is zero, so a word left at zero fails.
    for (uint32_t i = 0; i < kValues; ++i) EXPECT_EQ(got[i], i * 3 + 1) << "value " << i;
    EXPECT_EQ(veskDestroyComputePipeline(device, pipeline), VESK_SUCCESS);
    // The first destroy ends the handle's life, and a second one is refused, not ignored.
    EXPECT_EQ(veskDestroyComputePipeline(device, pipeline), VESK_ERROR_INVALID_HANDLE);
}

// The suite runs once for each value of the Bool() parameter, and validationName supplies the
// suffix that tells the two runs apart.
INSTANTIATE_TEST_SUITE_P(Vulkan, LavapipeCompute, ::testing::Bool(), korvel::testing::validationName);

}  // namespace
