/*
 * Creates timeline semaphores, lets the host read, signal and wait on them, and submits command
 * buffers to queues. A submit merges two kinds of semaphore into one list: timeline semaphores
 * with their values, and the binary ones that swapchains keep for acquiring and presenting. It
 * fills temporary arrays from the device's scratch storage and reaches Vulkan only once every
 * handle has been resolved. Submits carry no fence, so completion is seen through timeline values
 * or the idle waits.
 */
#include "render/vesk/vulkan/synchronization.h"

#include <limits>

#include "render/vesk/vulkan/results.h"
#include "render/vesk/vulkan/scratch.h"

namespace vesk::vulkan {

// Clamps instead of wrapping, since a wrapped product could turn a very long wait into a short
// one. 5 ms gives 5,000,000 ns; 18,446,744,073,709 ms is the largest value still multiplied, and
// one more gives the 64-bit maximum.
uint64_t timeoutNanoseconds(uint64_t milliseconds) {
    constexpr uint64_t perMillisecond = 1'000'000;
    constexpr uint64_t forever = std::numeric_limits<uint64_t>::max();
    return milliseconds > forever / perMillisecond ? forever : milliseconds * perMillisecond;
}

VeskResult createSemaphore(VeskDevice* object, const uint64_t* initialValue, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    if (out == nullptr) return VESK_ERROR_INVALID_HANDLE;
    auto type = vkStruct<VkSemaphoreTypeCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO);
    // Every semaphore in this table is a timeline one, which the value calls below and the values
    // in submit rely on. Swapchains keep their binary semaphores in their own records.
    type.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
    // A null pointer starts the counter at 0.
    type.initialValue = initialValue != nullptr ? *initialValue : 0;
    auto info = vkStruct<VkSemaphoreCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO, &type);
    VkSemaphore semaphore = VK_NULL_HANDLE;
    if (device.vk.vkCreateSemaphore(device.device, &info, nullptr, &semaphore) != VK_SUCCESS) return VESK_ERROR_BACKEND;
    return keepRecord(device.semaphores, semaphore, out,
                      [&] { device.vk.vkDestroySemaphore(device.device, semaphore, nullptr); });
}

// Works on a lost device too, so its objects can still be given back. Vulkan requires that no
// pending submit still uses the semaphore.
VeskResult destroySemaphore(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    return releaseRecord(device.semaphores, handle, [&device](VkSemaphore record) {
        device.vk.vkDestroySemaphore(device.device, record, nullptr);
    });
}

VeskResult getSemaphoreValue(VeskDevice* object, VeskHandle handle, uint64_t* value) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    VkSemaphore* semaphore = device.semaphores.lookup(handle);
    if (semaphore == nullptr || value == nullptr) return VESK_ERROR_INVALID_HANDLE;
    return translateResult(device, device.vk.vkGetSemaphoreCounterValue(device.device, *semaphore, value));
}

// Signals from the host. Vulkan requires a value above the current one, because a timeline only
// moves forward.
VeskResult signalSemaphore(VeskDevice* object, VeskHandle handle, uint64_t value) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    VkSemaphore* semaphore = device.semaphores.lookup(handle);
    if (semaphore == nullptr) return VESK_ERROR_INVALID_HANDLE;
    auto info = vkStruct<VkSemaphoreSignalInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_SIGNAL_INFO);
    info.semaphore = *semaphore;
    info.value = value;
    return translateResult(device, device.vk.vkSignalSemaphore(device.device, &info));
}

// Returns once the counter has reached value or gone past it, so waiting for 3 succeeds at 5. A
// time-out of 0 only polls.
VeskResult waitSemaphore(VeskDevice* object, VeskHandle handle, uint64_t value, uint64_t timeoutMs) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    VkSemaphore* semaphore = device.semaphores.lookup(handle);
    if (semaphore == nullptr) return VESK_ERROR_INVALID_HANDLE;
    auto info = vkStruct<VkSemaphoreWaitInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO);
    info.semaphoreCount = 1;
    info.pSemaphores = semaphore;
    info.pValues = &value;
    return translateResult(device, device.vk.vkWaitSemaphores(device.device, &info, timeoutNanoseconds(timeoutMs)));
}

// Skips the lost check that other calls make first; a loss is then reported by Vulkan's own
// result.
VeskResult waitQueueIdle(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    QueueRecord* queue = device.queues.lookup(handle);
    if (queue == nullptr) return VESK_ERROR_INVALID_HANDLE;
    return translateResult(device, device.vk.vkQueueWaitIdle(queue->queue));
}

// Covers all queues of the device, where waitQueueIdle covers one.
VeskResult waitIdle(VeskDevice* object) {
    Device& device = *static_cast<Device*>(object);
    return translateResult(device, device.vk.vkDeviceWaitIdle(device.device));
}

// An unknown handle anywhere returns before vkQueueSubmit, so no part of a batch runs. The arrays
// in desc must hold as many entries as their counts say, and each value array must match its
// semaphore array.
VeskResult submit(VeskDevice* object, VeskHandle queueHandle, const VeskSubmitDesc* desc) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    QueueRecord* queue = device.queues.lookup(queueHandle);
    if (queue == nullptr || desc == nullptr) return VESK_ERROR_INVALID_HANDLE;

    // Summed without wrapping: Vulkan takes each list's length in 32 bits.
    const uint64_t waitSum = uint64_t{desc->waitSemaphoreCount} + desc->swapchainWaitCount;
    const uint64_t signalSum = uint64_t{desc->signalSemaphoreCount} + desc->swapchainSignalCount;
    if (waitSum > UINT32_MAX || signalSum > UINT32_MAX) return VESK_ERROR_INVALID_HANDLE;
    const auto waitCount = static_cast<uint32_t>(waitSum);
    const auto signalCount = static_cast<uint32_t>(signalSum);
    // The arrays are named by the numbers that take returns and reached through at on each use.
    // One check of refused after the last take covers them all.
    ScratchArrays scratch(device.scratch);
    const uint32_t waits = scratch.take<VkSemaphore>(waitCount);
    const uint32_t waitValues = scratch.take<uint64_t>(waitCount);
    const uint32_t waitStages = scratch.take<VkPipelineStageFlags>(waitCount);
    const uint32_t buffers = scratch.take<VkCommandBuffer>(desc->commandBufferCount);
    const uint32_t signals = scratch.take<VkSemaphore>(signalCount);
    const uint32_t signalValues = scratch.take<uint64_t>(signalCount);
    if (scratch.refused()) return VESK_ERROR_INVALID_HANDLE;
    // Timeline semaphores first, then the swapchains' binary semaphores with value 0.
    const auto timeline = [&](VeskHandle handle, uint32_t array, uint32_t values, uint32_t i, uint64_t value) {
        VkSemaphore* semaphore = device.semaphores.lookup(handle);
        if (semaphore == nullptr) return false;
        scratch.at<VkSemaphore>(array)[i] = *semaphore;
        scratch.at<uint64_t>(values)[i] = value;
        return true;
    };
    for (uint32_t i = 0; i < desc->waitSemaphoreCount; ++i) {
        if (!timeline(desc->waitSemaphores[i], waits, waitValues, i, desc->waitValues[i]))
            return VESK_ERROR_INVALID_HANDLE;
        // The caller names no stage, so the whole batch waits.
        scratch.at<VkPipelineStageFlags>(waitStages)[i] = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    }
    for (uint32_t i = 0; i < desc->swapchainWaitCount; ++i) {
        const SwapchainRecord* swapchain = device.swapchains.lookup(desc->swapchainWaits[i]);
        if (swapchain == nullptr) return VESK_ERROR_INVALID_HANDLE;
        // Swapchain entries follow the timeline ones: with 2 timeline waits, the first swapchain
        // wait lands at index 2.
        const uint32_t at = desc->waitSemaphoreCount + i;
        // Taken by ring position, the slot that the last successful acquire handed to Vulkan. The
        // image index can differ from it and would pick the wrong semaphore.
        scratch.at<VkSemaphore>(waits)[at] = swapchain->images[swapchain->ring].acquired;
        scratch.at<uint64_t>(waitValues)[at] = 0;
        // Work before colour output may start while the image is still being acquired.
        scratch.at<VkPipelineStageFlags>(waitStages)[at] = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    }
    for (uint32_t i = 0; i < desc->commandBufferCount; ++i) {
        CommandBufferRecord* buffer = device.commandBuffers.lookup(desc->commandBuffers[i]);
        if (buffer == nullptr) return VESK_ERROR_INVALID_HANDLE;
        scratch.at<VkCommandBuffer>(buffers)[i] = buffer->buffer;
    }
    for (uint32_t i = 0; i < desc->signalSemaphoreCount; ++i)
        if (!timeline(desc->signalSemaphores[i], signals, signalValues, i, desc->signalValues[i]))
            return VESK_ERROR_INVALID_HANDLE;
    for (uint32_t i = 0; i < desc->swapchainSignalCount; ++i) {
        const SwapchainRecord* swapchain = device.swapchains.lookup(desc->swapchainSignals[i]);
        if (swapchain == nullptr) return VESK_ERROR_INVALID_HANDLE;
        const uint32_t at = desc->signalSemaphoreCount + i;
        // Taken by image index, matching what present waits on. Acquire must therefore come before
        // this submit, and present after it.
        scratch.at<VkSemaphore>(signals)[at] = swapchain->images[swapchain->currentImage].presentable;
        scratch.at<uint64_t>(signalValues)[at] = 0;
    }

    auto values = vkStruct<VkTimelineSemaphoreSubmitInfo>(VK_STRUCTURE_TYPE_TIMELINE_SEMAPHORE_SUBMIT_INFO);
    // The value counts must equal the semaphore counts, so binary semaphores have entries too;
    // Vulkan ignores their values.
    values.waitSemaphoreValueCount = waitCount;
    values.pWaitSemaphoreValues = scratch.at<uint64_t>(waitValues);
    values.signalSemaphoreValueCount = signalCount;
    values.pSignalSemaphoreValues = scratch.at<uint64_t>(signalValues);
    auto info = vkStruct<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO, &values);
    info.waitSemaphoreCount = waitCount;
    info.pWaitSemaphores = scratch.at<VkSemaphore>(waits);
    info.pWaitDstStageMask = scratch.at<VkPipelineStageFlags>(waitStages);
    info.commandBufferCount = desc->commandBufferCount;
    info.pCommandBuffers = scratch.at<VkCommandBuffer>(buffers);
    info.signalSemaphoreCount = signalCount;
    info.pSignalSemaphores = scratch.at<VkSemaphore>(signals);
    return translateResult(device, device.vk.vkQueueSubmit(queue->queue, 1, &info, VK_NULL_HANDLE));
}

}  // namespace vesk::vulkan
