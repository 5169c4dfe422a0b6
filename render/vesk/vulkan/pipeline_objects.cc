/*
 * Creates and destroys the objects that pipelines are built from: samplers, shader modules,
 * descriptor-set layouts and pipeline layouts. Each create method refuses a lost device, checks
 * the description, makes the Vulkan object and passes it to keepRecord with a callback that
 * destroys it again; each destroy method goes through releaseRecord on the same pool. Set layouts
 * must exist before the pipeline layouts that name them, because createPipelineLayout looks their
 * handles up in the device's pool. The closing functions walk whole pools and destroy what they
 * hold.
 */
#include "render/vesk/vulkan/pipeline_objects.h"

#include <algorithm>
#include <new>
#include <vector>

namespace vesk::vulkan {

namespace {

// The low 13 bits, 0x1fff. Stage bits above them are dropped without an error when a binding is
// translated.
constexpr uint32_t kStageBits = (1u << 13) - 1;

// Must agree with vulkanDescriptorType, which maps the same two types to storage buffers;
// otherwise push layouts would be counted against the wrong limit.
bool isStorageBufferType(uint32_t type) { return type == 1 || type == 2; }

// Integer division drops the remainder: 100 with alignment 64 gives 163 / 64 = 2, then 128, while
// 128 stays 128. Zero alignment returns the value unchanged and avoids a division by zero. The sum
// before the division has to fit in 64 bits.
uint64_t roundUp(uint64_t value, uint64_t alignment) {
    return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}

// delete[] accepts null, so this also serves a record of which only one array could be allocated.
// The record's pointers are not cleared, so it may run only once per record.
void freeLayoutArrays(const DescriptorSetLayoutRecord& record) {
    delete[] record.bindings;
    delete[] record.offsets;
}

// 0 when the push layout fits the device's limits, 1 otherwise.
VeskResult checkPushLayout(const Device& device, const VeskDescriptorSetLayoutDesc& desc) {
    // The total is checked first, then each kind against its own limit. With limits of 8 in total,
    // 4 uniform and 8 storage, five uniform buffers pass the first test and fail the last.
    if (desc.bindingCount > device.maxPushDescriptors) return VESK_ERROR_NOT_SUPPORTED;
    uint32_t uniforms = 0, storage = 0;
    for (uint32_t i = 0; i < desc.bindingCount; ++i) {
        const uint32_t type = desc.bindings[i].type;
        if (type == 0)
            ++uniforms;
        else if (isStorageBufferType(type))
            ++storage;
        else
            return VESK_ERROR_NOT_SUPPORTED;
    }
    return uniforms <= device.maxPushUniformBuffers && storage <= device.maxPushStorageBuffers
               ? VESK_SUCCESS
               : VESK_ERROR_NOT_SUPPORTED;
}

}  // namespace

// Each test relies on the ones before it having failed, so the order matters: type 7 fails the
// test for 2 and below, then meets the one for 9 and below and becomes a sampled image. On false,
// out is not written.
bool vulkanDescriptorType(uint32_t type, VkDescriptorType* out) {
    if (type == 0)
        *out = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    else if (type <= 2)
        *out = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    else if (type <= 9)
        *out = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    else if (type <= 13)
        *out = VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
    else if (type <= 15)
        *out = VK_DESCRIPTOR_TYPE_SAMPLER;
    else if (type == 16)
        *out = VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR;
    else
        return false;
    return true;
}

VeskResult createSampler(VeskDevice* object, const VeskSamplerDesc* desc, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    // The upper bounds protect the table lookups and the enum cast below. The LOD test is written
    // as a negation so that a NaN, for which every comparison is false, is refused too.
    if (desc == nullptr || out == nullptr || desc->magFilter > 1 || desc->minFilter > 1 || desc->mipmapMode > 1 ||
        desc->addressU > 2 || desc->addressV > 2 || desc->addressW > 2 || desc->compareOp > 7 ||
        !(desc->minLod <= desc->maxLod))
        return VESK_ERROR_INVALID_HANDLE;
    // 0 and 1 both mean no anisotropic filtering and pass on any device. A larger value is refused
    // in two ways: as unsupported without the feature, as invalid above the device's limit.
    if (desc->maxAnisotropy > 1 && !device.samplerAnisotropy) return VESK_ERROR_NOT_SUPPORTED;
    if (desc->maxAnisotropy > 1 && static_cast<float>(desc->maxAnisotropy) > device.maxSamplerAnisotropy)
        return VESK_ERROR_INVALID_HANDLE;
    constexpr VkSamplerAddressMode addressModes[3] = {
        VK_SAMPLER_ADDRESS_MODE_REPEAT, VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE};
    auto info = vkStruct<VkSamplerCreateInfo>(VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO);
    info.magFilter = desc->magFilter == 1 ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.minFilter = desc->minFilter == 1 ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.mipmapMode = desc->mipmapMode == 1 ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = addressModes[desc->addressU];
    info.addressModeV = addressModes[desc->addressV];
    info.addressModeW = addressModes[desc->addressW];
    info.mipLodBias = 0.0f;
    info.anisotropyEnable = desc->maxAnisotropy > 1 ? VK_TRUE : VK_FALSE;
    info.maxAnisotropy = desc->maxAnisotropy > 1 ? static_cast<float>(desc->maxAnisotropy) : 1.0f;
    info.compareEnable = desc->compareEnable ? VK_TRUE : VK_FALSE;
    // The cast works because VkCompareOp numbers its operations 0 to 7, the range checked above.
    info.compareOp = static_cast<VkCompareOp>(desc->compareOp);
    info.minLod = desc->minLod;
    info.maxLod = desc->maxLod;
    info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    info.unnormalizedCoordinates = VK_FALSE;
    VkSampler sampler = VK_NULL_HANDLE;
    if (device.vk.vkCreateSampler(device.device, &info, nullptr, &sampler) != VK_SUCCESS) return VESK_ERROR_BACKEND;
    // The callback gives keepRecord the means to destroy the new sampler, which nothing else
    // refers to yet.
    return keepRecord(device.samplers, sampler, out,
                      [&] { device.vk.vkDestroySampler(device.device, sampler, nullptr); });
}

// Does not test device.lost, unlike createSampler, so handles can still be given back after the
// device is lost.
VeskResult destroySampler(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    return releaseRecord(device.samplers, handle,
                         [&device](VkSampler record) { device.vk.vkDestroySampler(device.device, record, nullptr); });
}

VeskResult createShader(VeskDevice* object, const VeskShaderDesc* desc, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    // SPIR-V is a sequence of 32-bit words.
    if (desc == nullptr || out == nullptr || desc->code == nullptr || desc->codeSize == 0 || desc->codeSize % 4 != 0)
        return VESK_ERROR_INVALID_HANDLE;
    auto info = vkStruct<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
    // Vulkan takes this size in bytes although pCode points to words. The code itself must
    // therefore be aligned for uint32_t.
    info.codeSize = desc->codeSize;
    info.pCode = static_cast<const uint32_t*>(desc->code);
    VkShaderModule shader = VK_NULL_HANDLE;
    if (device.vk.vkCreateShaderModule(device.device, &info, nullptr, &shader) != VK_SUCCESS) return VESK_ERROR_BACKEND;
    return keepRecord(device.shaders, shader, out,
                      [&] { device.vk.vkDestroyShaderModule(device.device, shader, nullptr); });
}

VeskResult destroyShader(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    return releaseRecord(device.shaders, handle, [&device](VkShaderModule record) {
        device.vk.vkDestroyShaderModule(device.device, record, nullptr);
    });
}

VeskResult createDescriptorSetLayout(VeskDevice* object, const VeskDescriptorSetLayoutDesc* desc, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    // Null bindings are accepted only with a count of 0, and a flag bit other than the push one is
    // refused.
    if (desc == nullptr || out == nullptr || (desc->bindingCount > 0 && desc->bindings == nullptr) ||
        (desc->flags & ~VESK_DESCRIPTOR_SET_LAYOUT_PUSH))
        return VESK_ERROR_INVALID_HANDLE;
    const bool push = desc->flags & VESK_DESCRIPTOR_SET_LAYOUT_PUSH;
    if (push)
        if (const VeskResult result = checkPushLayout(device, *desc); result != VESK_SUCCESS) return result;

    std::vector<VkDescriptorSetLayoutBinding> bindings(desc->bindingCount);
    for (uint32_t i = 0; i < desc->bindingCount; ++i) {
        const VeskDescriptorBinding& binding = desc->bindings[i];
        if (!vulkanDescriptorType(binding.type, &bindings[i].descriptorType)) return VESK_ERROR_INVALID_HANDLE;
        bindings[i].binding = binding.binding;
        // A binding holds exactly one descriptor here; descriptor arrays are not expressed.
        bindings[i].descriptorCount = 1;
        bindings[i].stageFlags = binding.stages & kStageBits;
    }
    // Sorting puts equal binding numbers side by side, so comparing neighbours finds every
    // duplicate: 3, 0, 3 becomes 0, 3, 3. The stored record keeps this order too, not the
    // caller's.
    std::sort(bindings.begin(), bindings.end(), [](const auto& a, const auto& b) { return a.binding < b.binding; });
    // Vulkan refuses a layout naming one binding twice.
    for (size_t i = 1; i < bindings.size(); ++i)
        if (bindings[i].binding == bindings[i - 1].binding) return VESK_ERROR_INVALID_HANDLE;

    auto info = vkStruct<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
    // Vulkan requires this flag on layouts used with pipelines created for descriptor buffers, and
    // on layouts asked for their size and offsets.
    info.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_DESCRIPTOR_BUFFER_BIT_EXT;
    if (push) info.flags |= VK_DESCRIPTOR_SET_LAYOUT_CREATE_PUSH_DESCRIPTOR_BIT_KHR;
    info.bindingCount = desc->bindingCount;
    info.pBindings = bindings.data();
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    if (device.vk.vkCreateDescriptorSetLayout(device.device, &info, nullptr, &layout) != VK_SUCCESS)
        return VESK_ERROR_BACKEND;

    DescriptorSetLayoutRecord record{layout, 0, desc->bindingCount, nullptr, nullptr, desc->flags};
    // The extra element keeps both arrays non-empty for a layout without bindings. Allocation
    // failure shows as null, not as an exception, so the Vulkan layout made above can still be
    // destroyed.
    record.bindings = new (std::nothrow) DescriptorBindingRecord[bindings.size() + 1];
    // The trailing parentheses zero the offsets, and a push layout keeps those zeros.
    record.offsets = new (std::nothrow) uint64_t[bindings.size() + 1]();
    // Shared by the allocation failure below and by keepRecord. It captures by reference, so it
    // sees the arrays as they are when it runs.
    const auto undo = [&] {
        freeLayoutArrays(record);
        device.vk.vkDestroyDescriptorSetLayout(device.device, layout, nullptr);
    };
    if (record.bindings == nullptr || record.offsets == nullptr) {
        undo();
        return VESK_ERROR_OUT_OF_MEMORY;
    }
    for (size_t i = 0; i < bindings.size(); ++i)
        record.bindings[i] = {bindings[i].binding, bindings[i].descriptorType, 1, bindings[i].stageFlags};
    // Push descriptors are recorded into the command buffer, so only other layouts ask for a size
    // and offsets within a descriptor buffer.
    if (!push) {
        const uint64_t unit = device.descriptorBufferProperties.descriptorBufferOffsetAlignment;
        VkDeviceSize size = 0;
        device.vk.vkGetDescriptorSetLayoutSizeEXT(device.device, layout, &size);
        // offsets[i] belongs to bindings[i] in sorted order, so the two arrays must be read with
        // the same index.
        for (size_t i = 0; i < bindings.size(); ++i)
            device.vk.vkGetDescriptorSetLayoutBindingOffsetEXT(device.device, layout, bindings[i].binding,
                                                               &record.offsets[i]);
        // The size is kept in units of the offset alignment: 100 bytes with a unit of 64 round up
        // to 128, giving 2. A unit of 0 counts as 1, so the size then stays in bytes.
        record.sizeUnits = static_cast<uint32_t>(roundUp(size, unit) / std::max<uint64_t>(unit, 1));
    }
    return keepRecord(device.setLayouts, record, out, undo);
}

VeskResult destroyDescriptorSetLayout(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    return releaseRecord(device.setLayouts, handle, [&device](const DescriptorSetLayoutRecord& record) {
        device.vk.vkDestroyDescriptorSetLayout(device.device, record.layout, nullptr);
        freeLayoutArrays(record);
    });
}

VeskResult createPipelineLayout(VeskDevice* object, const VeskPipelineLayoutDesc* desc, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    if (desc == nullptr || out == nullptr || (desc->setLayoutCount > 0 && desc->setLayouts == nullptr))
        return VESK_ERROR_INVALID_HANDLE;
    std::vector<VkDescriptorSetLayout> layouts;
    // A push layout comes only through the push field: Vulkan takes one push set, and pushes aim at
    // that field's set.
    for (uint32_t i = 0; i < desc->setLayoutCount; ++i) {
        const DescriptorSetLayoutRecord* layout = device.setLayouts.lookup(desc->setLayouts[i]);
        if (layout == nullptr || (layout->flags & VESK_DESCRIPTOR_SET_LAYOUT_PUSH)) return VESK_ERROR_INVALID_HANDLE;
        // The index in this list becomes the set number shaders use, so the caller's order is
        // preserved.
        layouts.push_back(layout->layout);
    }
    uint32_t pushSet = kNoPushSet;
    // Handle 0 means no push set, and pushSet stays kNoPushSet.
    if (desc->pushDescriptorSetLayout != 0) {
        const DescriptorSetLayoutRecord* layout = device.setLayouts.lookup(desc->pushDescriptorSetLayout);
        if (layout == nullptr || !(layout->flags & VESK_DESCRIPTOR_SET_LAYOUT_PUSH)) return VESK_ERROR_INVALID_HANDLE;
        // Read before the push layout is appended, so it is that layout's own index: after two
        // ordinary layouts the push set is number 2.
        pushSet = static_cast<uint32_t>(layouts.size());
        layouts.push_back(layout->layout);
    }
    auto info = vkStruct<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
    info.setLayoutCount = static_cast<uint32_t>(layouts.size());
    info.pSetLayouts = layouts.data();
    VkPipelineLayout layout = VK_NULL_HANDLE;
    if (device.vk.vkCreatePipelineLayout(device.device, &info, nullptr, &layout) != VK_SUCCESS)
        return VESK_ERROR_BACKEND;
    // The record keeps the push layout's handle, not a pointer to its record, so a later user has
    // to look it up again.
    return keepRecord(device.pipelineLayouts, PipelineLayoutRecord{layout, pushSet, desc->pushDescriptorSetLayout}, out,
                      [&] { device.vk.vkDestroyPipelineLayout(device.device, layout, nullptr); });
}

VeskResult destroyPipelineLayout(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    return releaseRecord(device.pipelineLayouts, handle, [&device](const PipelineLayoutRecord& record) {
        device.vk.vkDestroyPipelineLayout(device.device, record.layout, nullptr);
    });
}

// Pipeline layouts go before the set layouts they were made from. The arrays of each set layout
// are freed here as well, since this path does not pass through destroyDescriptorSetLayout.
void destroyLayoutObjects(Device& device) {
    device.pipelineLayouts.forEach([&device](PipelineLayoutRecord& record) {
        device.vk.vkDestroyPipelineLayout(device.device, record.layout, nullptr);
    });
    device.setLayouts.forEach([&device](DescriptorSetLayoutRecord& record) {
        device.vk.vkDestroyDescriptorSetLayout(device.device, record.layout, nullptr);
        freeLayoutArrays(record);
    });
}

void destroyShaderObjects(Device& device) {
    device.shaders.forEach(
        [&device](VkShaderModule shader) { device.vk.vkDestroyShaderModule(device.device, shader, nullptr); });
}

void destroySamplerObjects(Device& device) {
    device.samplers.forEach(
        [&device](VkSampler sampler) { device.vk.vkDestroySampler(device.device, sampler, nullptr); });
}

}  // namespace vesk::vulkan
