/*
 * Grows GPU buffers by replacement and fills them through a temporary mapping. writeBuffer is
 * fillBuffer with a memcpy, and fillBuffer calls ensureBuffer first, so a write can change the
 * handle; anything that refers to the old handle must then be updated.
 */
#include "render/renderer/gpu_buffer.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "render/renderer/vesk_check.h"

namespace korvel {

uint64_t grownCapacity(uint64_t needed) { return needed <= 1 ? 1 : std::bit_ceil(needed); }

void ensureBuffer(VeskDevice* device, GpuBuffer& buffer, uint64_t needed, uint32_t usage, bool deviceLocal,
                  uint64_t maxStorageRange) {
    // Only the capacity is compared, so a buffer should be asked for with the same usage each
    // time.
    if (buffer.handle != 0 && buffer.capacity >= needed) return;
    if (!deviceLocal && (usage & (VESK_BUFFER_USAGE_VERTEX | VESK_BUFFER_USAGE_INDEX)) != 0)
        usage |= VESK_BUFFER_USAGE_COPY_SOURCE;
    uint64_t capacity = grownCapacity(needed);
    if ((usage & VESK_BUFFER_USAGE_STORAGE) != 0) {
        // With a limit of 6000, a need of 5000 rounds up to 8192 and is cut to 6000, while a need
        // of 7000 throws.
        if (capacity > maxStorageRange) capacity = maxStorageRange;
        if (capacity < needed) throw std::length_error("Storage binding exceeds the GPU device limit");
    }
    const uint32_t memory = deviceLocal                                   ? VESK_MEMORY_KIND_DEVICE_LOCAL
                            : usage == VESK_BUFFER_USAGE_COPY_DESTINATION ? VESK_MEMORY_KIND_READBACK
                                                                          : VESK_MEMORY_KIND_UPLOAD;
    const VeskBufferDesc desc{capacity, memory, 0, usage, 0};
    GpuBuffer replacement;
    // The new buffer is created before the old one is touched, so a failure here leaves the
    // caller's buffer usable.
    checkVesk(veskCreateBuffer(device, &desc, &replacement.handle),
              "veskCreateBuffer(device, &desc, &replacement.handle)");
    replacement.capacity = capacity;
    if (buffer.handle != 0) {
        const VeskResult destroyed = veskDestroyBuffer(device, buffer.handle);
        // Stored before the check, so the caller holds the new handle even if destroying the old
        // one throws.
        buffer = replacement;
        checkVesk(destroyed, "veskDestroyBuffer(device, b.handle)");
        return;
    }
    buffer = replacement;
}

void writeBuffer(VeskDevice* device, GpuBuffer& buffer, const void* bytes, uint64_t length, uint32_t usage) {
    fillBuffer(device, buffer, length, usage, [&](void* mapped) { std::memcpy(mapped, bytes, length); });
}

void fillBuffer(VeskDevice* device, GpuBuffer& buffer, uint64_t length, uint32_t usage,
                const std::function<void(void* mapped)>& fill) {
    // An empty write also leaves written at its earlier value.
    if (length == 0) return;
    ensureBuffer(device, buffer, length, usage, false, UINT64_MAX);
    void* mapped = nullptr;
    checkVesk(veskMapBuffer(device, buffer.handle, &mapped), "veskMapBuffer(device, b.handle, &mapped)");
    // The pointer is meant for use within this call only, as the buffer is unmapped right after.
    fill(mapped);
    buffer.written = length;
    checkVesk(veskUnmapBuffer(device, buffer.handle), "veskUnmapBuffer(device, b.handle)");
}

}  // namespace korvel
