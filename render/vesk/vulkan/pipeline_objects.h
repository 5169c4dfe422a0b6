// Samplers, shader modules, descriptor-set layouts and pipeline layouts of the Vulkan backend.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

VeskResult createSampler(VeskDevice* device, const VeskSamplerDesc* desc, VeskHandle* sampler);
VeskResult destroySampler(VeskDevice* device, VeskHandle sampler);
VeskResult createShader(VeskDevice* device, const VeskShaderDesc* desc, VeskHandle* shader);
VeskResult destroyShader(VeskDevice* device, VeskHandle shader);
VeskResult createDescriptorSetLayout(VeskDevice* device, const VeskDescriptorSetLayoutDesc* desc, VeskHandle* layout);
VeskResult destroyDescriptorSetLayout(VeskDevice* device, VeskHandle layout);
VeskResult createPipelineLayout(VeskDevice* device, const VeskPipelineLayoutDesc* desc, VeskHandle* layout);
VeskResult destroyPipelineLayout(VeskDevice* device, VeskHandle layout);

// The Vulkan descriptor type of a Vesk one; false outside the table.
bool vulkanDescriptorType(uint32_t type, VkDescriptorType* out);

// Destroy what is still live, in the device's destruction order: pipeline layouts and set layouts,
// then shaders, then samplers.
void destroyLayoutObjects(Device& device);
void destroyShaderObjects(Device& device);
void destroySamplerObjects(Device& device);

}  // namespace vesk::vulkan
