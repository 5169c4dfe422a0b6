// 50,000 buffers of 256 B to 64 KiB (about 1 GiB) on lavapipe, each created, given memory and
// bound, then freed in a random order: memory from the Vesk allocators against one device-memory
// object per buffer. Rounds interleave the two sides; medians and spreads are printed, with the
// allocator's own time per allocate-plus-free replayed without buffers.
// Usage: vesk_allocator_bench [rounds]   (VK_ICD_FILENAMES should name lavapipe's driver file)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "render/vesk/vesk.h"
#include "render/vesk/vulkan/vulkan_objects.h"

namespace {

// This is also the length of each per-buffer vector below: index i names the same buffer in the
// sizes, handles, allocations and requests, and the free order is a permutation of those indices.
constexpr int kBuffers = 50000;
using Clock = std::chrono::steady_clock;

// The seed is fixed, so the list does not change between runs, and main hands this one list to
// both sides.
std::vector<uint64_t> bufferSizes() {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<uint64_t> sizes;
    // Squared uniform: many small buffers, some large, about 1 GiB in all.
    for (int i = 0; i < kBuffers; ++i) {
        // The mean of u * u is 1/3, so a buffer averages 256 + 65,280 / 3 = 22,016 bytes, and
        // 50,000 of them come to about 1.03 GiB.
        const double u = unit(random);
        // The mask rounds down to a multiple of 16: u = 0.5 gives 256 + 16,320 = 16,576, which
        // stays, while u = 0.1 gives 256 + 652 = 908, which becomes 896.
        sizes.push_back((256 + static_cast<uint64_t>(u * u * (65536 - 256))) & ~uint64_t{15});
    }
    return sizes;
}

// A seeded permutation of 0 to kBuffers - 1, so both sides free their buffers in the same order
// and each index comes up exactly once.
std::vector<int> freeOrder() {
    std::vector<int> order(kBuffers);
    for (int i = 0; i < kBuffers; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(13));
    return order;
}

// Owns one instance and one device. Each run makes its own before starting the clock, so setup is
// not timed and no run inherits memory blocks from an earlier one.
struct Session {
    VeskInstance* instance = nullptr;
    VeskDevice* device = nullptr;
    Session() {
        const VeskInstanceInfo info{"Korvel", "Korvel", 1, 1, 64u << 20, 65536, 64, 0, nullptr, nullptr};
        if (veskCreateInstance(VESK_API_VULKAN, &info, &instance) != VESK_SUCCESS ||
            veskCreateDefaultDevice(instance, VESK_DEVICE_PREFERENCE_DEFAULT, &device) != VESK_SUCCESS) {
            std::fprintf(stderr, "Cannot make a Vulkan device for the benchmark.\n");
            std::exit(1);
        }
    }
    // The device was made from the instance, so it has to go first.
    ~Session() {
        veskDestroyDevice(device);
        veskDestroyInstance(instance);
    }
    // The downcast is unchecked; it relies on the constructor having asked for VESK_API_VULKAN.
    vesk::vulkan::Device& vulkan() { return *static_cast<vesk::vulkan::Device*>(device); }
};

// Both sides create their buffers here, so they differ only in where the memory comes from. The
// device-address usage is why the baseline has to allocate its memory with the matching flag.
VkBuffer makeBuffer(vesk::vulkan::Device& d, uint64_t size, VkMemoryRequirements* requirements) {
    auto info = vesk::vulkan::vkStruct<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
    info.size = size;
    info.usage = VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    if (d.vk.vkCreateBuffer(d.device, &info, nullptr, &buffer) != VK_SUCCESS) std::exit(2);
    d.vk.vkGetBufferMemoryRequirements(d.device, buffer, requirements);
    return buffer;
}

// Takes size and alignment from the driver's requirements, not from the size asked for, since the
// driver may need more than the buffer's own bytes.
VeskMemoryRequest requestFor(const VkMemoryRequirements& requirements) {
    VeskMemoryRequest request{};
    request.size = requirements.size;
    request.alignment = requirements.alignment;
    request.memoryTypeBits = requirements.memoryTypeBits;
    request.requiredFlags = vesk::kMemoryDeviceLocal;
    request.avoidedFlags = vesk::kMemoryHostVisible;
    request.kind = vesk::kResourceLinear;
    return request;
}

struct VeskRun {
    double seconds;
    double allocatorNsPerPair;
    uint32_t memoryObjects;
};

// The first clock covers creating, allocating, binding, destroying and freeing; the second covers
// the allocator calls alone. The requests are kept from the first pass so that the replay needs no
// buffers.
VeskRun runVesk(const std::vector<uint64_t>& sizes, const std::vector<int>& order) {
    Session session;
    vesk::vulkan::Device& d = session.vulkan();
    std::vector<VkBuffer> buffers(kBuffers);
    std::vector<VeskAllocation> allocations(kBuffers);
    std::vector<VeskMemoryRequest> requests(kBuffers);
    const auto start = Clock::now();
    for (int i = 0; i < kBuffers; ++i) {
        VkMemoryRequirements requirements;
        buffers[i] = makeBuffer(d, sizes[i], &requirements);
        requests[i] = requestFor(requirements);
        if (d.memory.allocate(requests[i], &allocations[i]) != 0) std::exit(3);
        // One memory object can hold many buffers, so the offset matters here, whereas the
        // baseline binds at 0.
        d.vk.vkBindBufferMemory(d.device, buffers[i], reinterpret_cast<VkDeviceMemory>(allocations[i].memory),
                                allocations[i].offset);
    }
    // Read while all the allocations are still live, before the first free can change the count.
    const uint32_t memoryObjects = d.memory.memoryObjectCount();
    for (int i : order) {
        // The buffer is destroyed before its range goes back to the allocator, so no live buffer
        // is left bound to memory that may be handed out again.
        d.vk.vkDestroyBuffer(d.device, buffers[i], nullptr);
        d.memory.free(allocations[i]);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    // The same requests again, on blocks that now exist: the allocator alone.
    const auto replay = Clock::now();
    // Each old allocation was freed in the loop above, so overwriting the entries loses nothing.
    for (int i = 0; i < kBuffers; ++i)
        if (d.memory.allocate(requests[i], &allocations[i]) != 0) std::exit(4);
    for (int i : order) d.memory.free(allocations[i]);
    const double replayNs = std::chrono::duration<double, std::nano>(Clock::now() - replay).count();
    // A pair is one allocate and one free, hence the division by kBuffers and not twice that: a
    // replay of 10 ms would be 10,000,000 / 50,000 = 200 ns.
    return {seconds, replayNs / kBuffers, memoryObjects};
}

// Times the same span as the first clock in runVesk, with vkAllocateMemory and vkFreeMemory in
// place of the allocator.
double runBaseline(const std::vector<uint64_t>& sizes, const std::vector<int>& order) {
    Session session;
    vesk::vulkan::Device& d = session.vulkan();
    std::vector<VkBuffer> buffers(kBuffers);
    std::vector<VkDeviceMemory> memories(kBuffers);
    const auto start = Clock::now();
    for (int i = 0; i < kBuffers; ++i) {
        VkMemoryRequirements requirements;
        buffers[i] = makeBuffer(d, sizes[i], &requirements);
        // Picks the lowest memory type the buffer accepts: bits 1100 in binary give type 2. Vulkan
        // sets at least one bit, which is what ends the loop.
        uint32_t type = 0;
        while (!(requirements.memoryTypeBits >> type & 1)) ++type;
        // Declared beside the allocate info because that info is built with its address, so both
        // must live until vkAllocateMemory returns.
        VkMemoryAllocateFlagsInfo flags{};
        flags.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_FLAGS_INFO;
        flags.flags = VK_MEMORY_ALLOCATE_DEVICE_ADDRESS_BIT;
        auto info = vesk::vulkan::vkStruct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO, &flags);
        info.allocationSize = requirements.size;
        info.memoryTypeIndex = type;
        if (d.vk.vkAllocateMemory(d.device, &info, nullptr, &memories[i]) != VK_SUCCESS) std::exit(5);
        d.vk.vkBindBufferMemory(d.device, buffers[i], memories[i], 0);
    }
    for (int i : order) {
        d.vk.vkDestroyBuffer(d.device, buffers[i], nullptr);
        d.vk.vkFreeMemory(d.device, memories[i], nullptr);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Spread {
    double median, low, high;
};

// Takes a copy because it sorts, and needs at least one value. Five values give the median at
// index 2; four also use index 2, the upper of the middle two.
Spread spread(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::vector<uint64_t> sizes = bufferSizes();
    const std::vector<int> order = freeOrder();
    uint64_t total = 0;
    for (uint64_t size : sizes) total += size;
    std::printf("%d buffers, %.2f GiB in all, %d rounds\n", kBuffers, total / double(1u << 30), rounds);
    std::vector<double> vesk, baseline, allocatorNs;
    uint32_t memoryObjects = 0;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which side goes first, so drift in the machine's load hits both alike.
        for (int side = 0; side < 2; ++side) {
            // Round 0 runs the allocators and then the baseline, round 1 the reverse; either way
            // each round adds one result to each side.
            if ((side + round) % 2 == 0) {
                const VeskRun run = runVesk(sizes, order);
                vesk.push_back(run.seconds);
                allocatorNs.push_back(run.allocatorNsPerPair);
                // Overwritten each round, so the printed count is that of the last run.
                memoryObjects = run.memoryObjects;
            } else {
                baseline.push_back(runBaseline(sizes, order));
            }
        }
    }
    const Spread v = spread(vesk), b = spread(baseline), a = spread(allocatorNs);
    std::printf("vesk allocators:   median %.3f s (%.3f to %.3f), %u device-memory objects\n", v.median, v.low, v.high,
                memoryObjects);
    std::printf("one per buffer:    median %.3f s (%.3f to %.3f), %d device-memory objects\n", b.median, b.low, b.high,
                kBuffers);
    std::printf("allocator alone:   median %.1f ns per allocate and free (%.1f to %.1f)\n", a.median, a.low, a.high);
    return 0;
}
