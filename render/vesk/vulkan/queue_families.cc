/*
 * Matches each engine type against the device's queue families by flag bits and keeps the index
 * and queue count of the best match.
 */
#include "render/vesk/vulkan/queue_families.h"

#include "render/vesk/vulkan/vulkan_api.h"

namespace vesk::vulkan {

QueueFamilies pickQueueFamilies(const std::vector<QueueFamilyTraits>& families) {
    struct Rule {
        uint32_t required;
        uint32_t excluded;
    };
    constexpr uint32_t graphics = VK_QUEUE_GRAPHICS_BIT, compute = VK_QUEUE_COMPUTE_BIT,
                       transfer = VK_QUEUE_TRANSFER_BIT, protectedBit = VK_QUEUE_PROTECTED_BIT;
    // Rows follow the order of the result arrays. The exclusions keep compute and copy off
    // graphics families, so a device whose only family does everything gives the indices 0, -1,
    // -1.
    constexpr std::array<Rule, 3> rules{{
        {graphics | compute | transfer, 0},
        {compute | transfer, graphics | protectedBit},
        {transfer, graphics | compute | protectedBit},
    }};
    QueueFamilies chosen;
    for (size_t type = 0; type < rules.size(); ++type) {
        for (size_t family = 0; family < families.size(); ++family) {
            const QueueFamilyTraits& traits = families[family];
            // Required bits must all be present and excluded bits all absent: a family with just
            // compute and transfer fits the second rule but not the third.
            if ((traits.flags & rules[type].required) != rules[type].required || (traits.flags & rules[type].excluded))
                continue;
            // A later family wins only with strictly more queues.
            if (chosen.index[type] < 0 || traits.queueCount > chosen.count[type]) {
                chosen.index[type] = static_cast<int32_t>(family);
                chosen.count[type] = traits.queueCount;
            }
        }
    }
    return chosen;
}

}  // namespace vesk::vulkan
