// The renderer's GPU buffers: a Vesk buffer that only grows, by powers of two.
#pragma once

#include <cstdint>
#include <functional>

#include "render/vesk/vesk.h"

namespace korvel {

struct GpuBuffer {
    VeskHandle handle = 0;
    uint64_t capacity = 0;
    uint64_t written = 0;
};

// The smallest power of two not below the bytes needed (1 for 0 or 1).
uint64_t grownCapacity(uint64_t needed);

// Replaces the buffer by a larger one, contents lost, when it cannot hold the bytes. Vertex and
// index buffers outside device memory can also be copied from; copy-destination-only buffers
// live in read-back memory, other host buffers in upload memory. Storage buffers are cut to
// maxStorageRange (std::length_error "Storage binding exceeds the GPU device limit" when short).
void ensureBuffer(VeskDevice* device, GpuBuffer& buffer, uint64_t needed, uint32_t usage, bool deviceLocal,
                  uint64_t maxStorageRange);

// Grows a host-visible buffer as needed and copies the bytes to its start; nothing for length 0.
void writeBuffer(VeskDevice* device, GpuBuffer& buffer, const void* bytes, uint64_t length, uint32_t usage);

// writeBuffer with fill writing the length bytes at the mapped start, for a copy that does more.
void fillBuffer(VeskDevice* device, GpuBuffer& buffer, uint64_t length, uint32_t usage,
                const std::function<void(void* mapped)>& fill);

}  // namespace korvel
