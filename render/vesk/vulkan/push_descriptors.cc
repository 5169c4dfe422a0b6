/*
 * Records the buffer writes stored in a push set into a command buffer. One shared routine
 * resolves the handles, checks that the command buffer's pipeline layout pushes the set's own
 * layout, packs the written bindings into scratch arrays and hands them to Vulkan in one call. The
 * graphics and compute entry points add only their bind point. The command buffer needs a live
 * pipeline layout beforehand, because the push set index comes from it.
 */
#include "render/vesk/vulkan/push_descriptors.h"

#include "render/vesk/vulkan/descriptors.h"
#include "render/vesk/vulkan/scratch.h"

namespace vesk::vulkan {

VeskResult pushDescriptors(Device& device, VeskHandle handle, VkPipelineBindPoint bindPoint, VeskHandle setHandle,
                           const uint32_t* dynamicOffsets) {
    const CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    const DescriptorSetRecord* set = device.descriptorSets.lookup(setHandle);
    if (record == nullptr || set == nullptr || set->pushWrites == nullptr) return VESK_ERROR_INVALID_HANDLE;
    const PipelineLayoutRecord* pipelineLayout = device.pipelineLayouts.lookup(record->pipelineLayout);
    const DescriptorSetLayoutRecord* layout = device.setLayouts.lookup(set->layout);
    // Layouts are compared by handle, not by content. Null offsets pass only for a layout without
    // bindings, since the loop below would read none.
    if (pipelineLayout == nullptr || layout == nullptr || pipelineLayout->pushDescriptorSet == kNoPushSet ||
        pipelineLayout->pushSetLayout != set->layout || (layout->bindingCount > 0 && dynamicOffsets == nullptr))
        return VESK_ERROR_INVALID_HANDLE;

    ScratchArrays scratch(device.scratch);
    // Both arrays are sized for the case that every binding was written; count tells how many
    // entries are really used.
    const uint32_t writes = scratch.take<VkWriteDescriptorSet>(layout->bindingCount);
    const uint32_t infos = scratch.take<VkDescriptorBufferInfo>(layout->bindingCount);
    if (scratch.refused()) return VESK_ERROR_INVALID_HANDLE;
    uint32_t count = 0;
    // Stored writes, bindings and offsets are indexed by i, the output by count. With three
    // bindings and the second never written, the third still takes dynamicOffsets[2] but lands in
    // output entry 1.
    for (uint32_t i = 0; i < layout->bindingCount; ++i) {
        const VeskDescriptorWrite& stored = set->pushWrites[i];
        if (stored.object == 0) continue;  // a binding never written
        const DescriptorBindingRecord& binding = layout->bindings[i];
        VkDescriptorBufferInfo& info = scratch.at<VkDescriptorBufferInfo>(infos)[count];
        // Leaving here records nothing, as the push comes only after every write has passed.
        if (!bufferDescriptorRange(device, binding.type, stored, dynamicOffsets[i], &info))
            return VESK_ERROR_INVALID_HANDLE;
        auto& write = scratch.at<VkWriteDescriptorSet>(writes)[count];
        write = vkStruct<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
        // The layout's binding number goes in, not i, so gaps in the numbering are kept. Vulkan
        // ignores dstSet for pushed writes.
        write.dstBinding = binding.binding;
        write.descriptorCount = 1;
        write.descriptorType = binding.type;
        ++count;
    }
    // Vulkan takes no empty push; the pointers are set once every array is taken.
    if (count == 0) return VESK_SUCCESS;
    // Tested after the empty case, so an empty push succeeds even where the device lacks this
    // function.
    if (device.vk.vkCmdPushDescriptorSetKHR == nullptr) return VESK_ERROR_NOT_SUPPORTED;
    for (uint32_t i = 0; i < count; ++i)
        scratch.at<VkWriteDescriptorSet>(writes)[i].pBufferInfo = &scratch.at<VkDescriptorBufferInfo>(infos)[i];
    device.vk.vkCmdPushDescriptorSetKHR(record->buffer, bindPoint, pipelineLayout->layout,
                                        pipelineLayout->pushDescriptorSet, count,
                                        scratch.at<VkWriteDescriptorSet>(writes));
    return VESK_SUCCESS;
}

VeskResult cmdGraphicsPushDescriptors(VeskDevice* device, VeskHandle commandBuffer, uint32_t, VeskHandle set,
                                      const uint32_t* dynamicOffsets) {
    return pushDescriptors(*static_cast<Device*>(device), commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, set,
                           dynamicOffsets);
}

VeskResult cmdComputePushDescriptors(VeskDevice* device, VeskHandle commandBuffer, uint32_t, VeskHandle set,
                                     const uint32_t* dynamicOffsets) {
    return pushDescriptors(*static_cast<Device*>(device), commandBuffer, VK_PIPELINE_BIND_POINT_COMPUTE, set,
                           dynamicOffsets);
}

}  // namespace vesk::vulkan
