// The barriers that compute passes and events record, as the device's Vulkan table receives them:
// lavapipe runs dispatches and copies one after another, so a missing or weaker barrier would
// still read back right there.
#include <gtest/gtest.h>

#include <vector>

#include "render/vesk/vesk_ops.h"
#include "render/vesk/vulkan/vulkan_objects.h"
#include "tests/support/lavapipe.h"

namespace {

using korvel::testing::Lavapipe;

// The barrier and event commands in the device's Vulkan table are swapped for spies that note
// their arguments in one shared list and then forward to the real commands. A test makes its
// device, records up to the point of interest, calls spy(), and only then makes the calls it
// checks, so the list holds just what those calls recorded. The list and the saved real commands
// sit at namespace scope because plain function pointers carry no state of their own.
struct Recorded {
    // The kind tells which fields mean something: kSet fills source alone, kReset fills
    // destination alone, and the two barrier-carrying kinds fill everything.
    enum Kind { kBarrier, kSet, kWait, kReset } kind;
    VkPipelineStageFlags source;
    VkPipelineStageFlags destination;
    // The barriers are copied out of the caller's arrays, which need not outlive the Vulkan call,
    // while the test looks at them later.
    std::vector<VkBufferMemoryBarrier> buffers;
    std::vector<VkImageMemoryBarrier> images;
};

// One list for all four commands, so an index also gives the order between different kinds, such
// as a wait before its reset.
std::vector<Recorded> recorded;
// The real commands are filled in by spy(), which has to run before any spy function is called
// through the table.
PFN_vkCmdPipelineBarrier realBarrier;
PFN_vkCmdSetEvent realSet;
PFN_vkCmdWaitEvents realWait;
PFN_vkCmdResetEvent realReset;

// The signature has to match PFN_vkCmdPipelineBarrier exactly to fit the table. Global memory
// barriers and dependency flags are passed on but not noted, so a test cannot see them in the
// list.
void VKAPI_PTR spyBarrier(VkCommandBuffer commands, VkPipelineStageFlags source, VkPipelineStageFlags destination,
                          VkDependencyFlags flags, uint32_t memoryCount, const VkMemoryBarrier* memory,
                          uint32_t bufferCount, const VkBufferMemoryBarrier* buffers, uint32_t imageCount,
                          const VkImageMemoryBarrier* images) {
    // Each inner pair is an iterator range over the caller's array; a count of 0 gives an empty
    // vector.
    recorded.push_back(
        {Recorded::kBarrier, source, destination, {buffers, buffers + bufferCount}, {images, images + imageCount}});
    realBarrier(commands, source, destination, flags, memoryCount, memory, bufferCount, buffers, imageCount, images);
}

void VKAPI_PTR spySet(VkCommandBuffer commands, VkEvent event, VkPipelineStageFlags stages) {
    // The stages of a set are the first half of the dependency, so they go into source, where they
    // compare directly with the source of the wait.
    recorded.push_back({Recorded::kSet, stages, 0, {}, {}});
    realSet(commands, event, stages);
}

void VKAPI_PTR spyWait(VkCommandBuffer commands, uint32_t eventCount, const VkEvent* events,
                       VkPipelineStageFlags source, VkPipelineStageFlags destination, uint32_t memoryCount,
                       const VkMemoryBarrier* memory, uint32_t bufferCount, const VkBufferMemoryBarrier* buffers,
                       uint32_t imageCount, const VkImageMemoryBarrier* images) {
    recorded.push_back(
        {Recorded::kWait, source, destination, {buffers, buffers + bufferCount}, {images, images + imageCount}});
    realWait(commands, eventCount, events, source, destination, memoryCount, memory, bufferCount, buffers, imageCount,
             images);
}

void VKAPI_PTR spyReset(VkCommandBuffer commands, VkEvent event, VkPipelineStageFlags stages) {
    // A reset has a single stage mask, kept as destination because the test expects it to equal
    // the destination stages of the wait before it.
    recorded.push_back({Recorded::kReset, 0, stages, {}, {}});
    realReset(commands, event, stages);
}

class LavapipeRecordedBarriers : public Lavapipe {
protected:
    // Call this once per device, after createDevice(). A second call on the same device would save
    // the spies as the real commands, and each spy would then call itself without end.
    void spy() {
        // The reference matters: changes to a copy of the table would never reach the device.
        auto& vk = static_cast<vesk::vulkan::Device*>(device)->vk;
        realBarrier = vk.vkCmdPipelineBarrier;
        realSet = vk.vkCmdSetEvent;
        realWait = vk.vkCmdWaitEvents;
        realReset = vk.vkCmdResetEvent;
        vk.vkCmdPipelineBarrier = &spyBarrier;
        vk.vkCmdSetEvent = &spySet;
        vk.vkCmdWaitEvents = &spyWait;
        vk.vkCmdResetEvent = &spyReset;
        // The list outlives each fixture, so entries from an earlier test are dropped here.
        recorded.clear();
    }

    // Leaves the command buffer begun but outside any pass, so each test opens the kind of pass it
    // needs. The allocator needs the queue and the command buffer needs the allocator, which fixes
    // the order.
    void makeCommands() {
        ASSERT_EQ(veskGetDeviceQueue(device, VESK_DEVICE_ENGINE_TYPE_MAIN, 0, &queue), VESK_SUCCESS);
        ASSERT_EQ(veskCreateCommandAllocator(device, queue, &allocator), VESK_SUCCESS);
        ASSERT_EQ(veskCreateCommandBuffer(device, allocator, &commands), VESK_SUCCESS);
        // The copy-source usage is what lets the event test expect a transfer read when the buffer
        // becomes readable at the transfer stage.
        const VeskBufferDesc bufferDesc{256, VESK_MEMORY_KIND_DEVICE_LOCAL, 0,
                                        VESK_BUFFER_USAGE_STORAGE | VESK_BUFFER_USAGE_COPY_SOURCE, 0};
        ASSERT_EQ(veskCreateBuffer(device, &bufferDesc, &buffer), VESK_SUCCESS);
        ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
    }

    // The result of the lookup is dereferenced at once, so the buffer handle must still be live.
    VkBuffer vulkanBuffer() { return static_cast<vesk::vulkan::Device*>(device)->buffers.lookup(buffer)->buffer; }

    VeskHandle queue = 0, allocator = 0, commands = 0, buffer = 0;
};

// Ignored queue families on both sides mean that the barrier orders memory access without handing
// the buffer to another queue family.
void expectWholeBuffer(const VkBufferMemoryBarrier& barrier, VkBuffer buffer, VkAccessFlags source,
                       VkAccessFlags destination) {
    EXPECT_EQ(barrier.buffer, buffer);
    EXPECT_EQ(barrier.offset, 0u);
    EXPECT_EQ(barrier.size, VK_WHOLE_SIZE);
    EXPECT_EQ(barrier.srcAccessMask, source);
    EXPECT_EQ(barrier.dstAccessMask, destination);
    EXPECT_EQ(barrier.srcQueueFamilyIndex, VK_QUEUE_FAMILY_IGNORED);
    EXPECT_EQ(barrier.dstQueueFamilyIndex, VK_QUEUE_FAMILY_IGNORED);
}

TEST_P(LavapipeRecordedBarriers,
       AComputeShaderWriteBarrierHandsWholeBuffersAndGeneralTexturesFromWritesToReadsAndWrites) {
    createDevice();
    makeCommands();
    // Two mip levels and three layers: the barrier covers every one of them.
    const VeskTextureDesc imageDesc{1, VESK_FORMAT_RGBA8_UNORM, 4, 4, 1, 2, 3, 0, 0, VESK_TEXTURE_USAGE_STORAGE};
    VeskHandle image = 0;
    ASSERT_EQ(veskCreateTexture(device, &imageDesc, &image), VESK_SUCCESS);
    // The pass begins before spy(), so anything its beginning records stays out of the list.
    ASSERT_EQ(veskCmdBeginComputePass(device, commands, nullptr), VESK_SUCCESS);
    spy();
    const VeskPassBarrierDesc between{1, &buffer, 1, &image};
    ASSERT_EQ(device->ops->cmdComputeShaderWriteBarrier(device, commands, &between), VESK_SUCCESS);

    ASSERT_EQ(recorded.size(), 1u);
    const Recorded& barrier = recorded[0];
    EXPECT_EQ(barrier.kind, Recorded::kBarrier);
    EXPECT_EQ(barrier.source, VkPipelineStageFlags{VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT});
    EXPECT_EQ(barrier.destination, VkPipelineStageFlags{VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT});
    // The next dispatch may overwrite the results as well as read them, so the destination needs
    // both kinds of access.
    constexpr VkAccessFlags readWrite = VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT;
    ASSERT_EQ(barrier.buffers.size(), 1u);
    expectWholeBuffer(barrier.buffers[0], vulkanBuffer(), VK_ACCESS_SHADER_WRITE_BIT, readWrite);
    ASSERT_EQ(barrier.images.size(), 1u);
    const VkImageMemoryBarrier& texture = barrier.images[0];
    EXPECT_EQ(texture.image, static_cast<vesk::vulkan::Device*>(device)->textures.lookup(image)->image);
    // Equal layouts mean no transition: the texture stays in the general layout and the barrier is
    // purely a memory dependency.
    EXPECT_EQ(texture.oldLayout, VK_IMAGE_LAYOUT_GENERAL);
    EXPECT_EQ(texture.newLayout, VK_IMAGE_LAYOUT_GENERAL);
    EXPECT_EQ(texture.srcAccessMask, VkAccessFlags{VK_ACCESS_SHADER_WRITE_BIT});
    EXPECT_EQ(texture.dstAccessMask, readWrite);
    EXPECT_EQ(texture.srcQueueFamilyIndex, VK_QUEUE_FAMILY_IGNORED);
    EXPECT_EQ(texture.dstQueueFamilyIndex, VK_QUEUE_FAMILY_IGNORED);
    EXPECT_EQ(texture.subresourceRange.aspectMask, VkImageAspectFlags{VK_IMAGE_ASPECT_COLOR_BIT});
    EXPECT_EQ(texture.subresourceRange.baseMipLevel, 0u);
    EXPECT_EQ(texture.subresourceRange.levelCount, 2u);
    EXPECT_EQ(texture.subresourceRange.baseArrayLayer, 0u);
    EXPECT_EQ(texture.subresourceRange.layerCount, 3u);
}

TEST_P(LavapipeRecordedBarriers, AnEventIsSetAtTheSourceStagesAndItsWaitCarriesTheBarriersThenUnsetsIt) {
    createDevice();
    makeCommands();
    VeskHandle event = 0;
    ASSERT_EQ(device->ops->createEvent(device, &event), VESK_SUCCESS);
    ASSERT_EQ(veskCmdBeginComputePass(device, commands, nullptr), VESK_SUCCESS);
    spy();
    const VeskBufferBarrier written{buffer, VESK_BUFFER_STATE_SHADER_WRITE, VESK_BUFFER_STATE_READABLE};
    const VeskBarrierGroup setting{VESK_STAGE_COMPUTE, VESK_STAGE_TRANSFER, 1, &written, 0, nullptr, 0, event};
    const VeskBarrierDesc set{1, &setting};
    ASSERT_EQ(veskCmdEndComputePass(device, commands, &set), VESK_SUCCESS);
    // Both halves use the same group and differ only in eventOperation, so the stages, the buffer
    // and the event are bound to agree.
    VeskBarrierGroup waiting = setting;
    waiting.eventOperation = 1;
    const VeskBarrierDesc wait{1, &waiting};
    ASSERT_EQ(veskCmdBeginCopyPass(device, commands, &wait), VESK_SUCCESS);

    ASSERT_EQ(recorded.size(), 3u);
    // The set records no barriers: its stages are the wait's source stages.
    EXPECT_EQ(recorded[0].kind, Recorded::kSet);
    // The single Vesk compute stage is expected to become two Vulkan stages. Set and wait are
    // checked against the same mask, since Vulkan requires the source stages of a wait to match
    // those its events were set with.
    constexpr VkPipelineStageFlags compute = VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT | VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT;
    EXPECT_EQ(recorded[0].source, compute);
    EXPECT_EQ(recorded[1].kind, Recorded::kWait);
    EXPECT_EQ(recorded[1].source, compute);
    EXPECT_EQ(recorded[1].destination, VkPipelineStageFlags{VK_PIPELINE_STAGE_TRANSFER_BIT});
    ASSERT_EQ(recorded[1].buffers.size(), 1u);
    // Readable after the wait means what its usage reads at the transfer stage: a copy's read.
    expectWholeBuffer(recorded[1].buffers[0], vulkanBuffer(), VK_ACCESS_SHADER_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT);
    EXPECT_EQ(recorded[2].kind, Recorded::kReset);
    EXPECT_EQ(recorded[2].destination, VkPipelineStageFlags{VK_PIPELINE_STAGE_TRANSFER_BIT});
}

TEST_P(LavapipeRecordedBarriers, ARefusedEndOfACopyPassRecordsNothing) {
    createDevice();
    makeCommands();
    ASSERT_EQ(veskCmdBeginCopyPass(device, commands, nullptr), VESK_SUCCESS);
    spy();
    // A released buffer in the caller's barriers refuses the end before anything is recorded.
    VeskHandle released = 0;
    const VeskBufferDesc bufferDesc{64, VESK_MEMORY_KIND_DEVICE_LOCAL, 0, VESK_BUFFER_USAGE_STORAGE, 0};
    ASSERT_EQ(veskCreateBuffer(device, &bufferDesc, &released), VESK_SUCCESS);
    // Creating and destroying the buffer gives a handle that was once valid, which is what a
    // caller holding on to it too long would pass.
    ASSERT_EQ(veskDestroyBuffer(device, released), VESK_SUCCESS);
    const VeskBufferBarrier stale{released, VESK_BUFFER_STATE_COPY_DESTINATION, VESK_BUFFER_STATE_READABLE};
    const VeskBarrierGroup group{VESK_STAGE_TRANSFER, VESK_STAGE_COMPUTE, 1, &stale, 0, nullptr, 0, 0};
    const VeskBarrierDesc barriers{1, &group};
    EXPECT_EQ(veskCmdEndCopyPass(device, commands, &barriers), VESK_ERROR_INVALID_HANDLE);
    EXPECT_TRUE(recorded.empty());
}

// Bool() runs every test twice, with the parameter false and then true, and validationName
// supplies the name of each run.
INSTANTIATE_TEST_SUITE_P(Vulkan, LavapipeRecordedBarriers, ::testing::Bool(), korvel::testing::validationName);

}  // namespace
