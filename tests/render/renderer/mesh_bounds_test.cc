// The mesh upload's host-side facts: the largest index, and the bounding box found while the
// vertices are copied, against values worked out by hand.
#include "render/renderer/mesh_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace korvel {
namespace {

TEST(MeshBounds, TheLargestIndexIsFoundWhereverItStands) {
    // Every position of lists from 1 to 13 long: inside a vector of four, and in the tail after them.
    for (std::size_t length = 1; length <= 13; ++length)
        for (std::size_t at = 0; at < length; ++at) {
            std::vector<std::uint32_t> indices(length, 7);
            indices[at] = 90;
            EXPECT_EQ(largestIndex(indices), 90u) << "length " << length << ", at " << at;
        }
    EXPECT_EQ(largestIndex({}), 0u);
}

TEST(MeshBounds, IndicesCompareUnsigned) {
    struct Case {
        std::vector<std::uint32_t> indices;
        std::uint32_t largest;
    };
    const std::vector<Case> cases = {
        {{0x80000000u, 1, 2, 3}, 0x80000000u},
        {{5, 0xFFFFFFFFu, 0x7FFFFFFFu, 0}, 0xFFFFFFFFu},
        {{0x7FFFFFFFu, 0x80000001u, 4, 4, 4, 4, 4, 4}, 0x80000001u},
    };
    for (const Case& c : cases) EXPECT_EQ(largestIndex(c.indices), c.largest) << c.largest;
}

UiVertex at(float x, float y, float clipX0, float clipY0 = 0) { return {x, y, clipX0, clipY0, 0, 0, 0, 0, 1, 1, 1, 1}; }

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(MeshBounds, TheBoxCoversXYAndTheClipsLeftEdgeWhileTheCopyIsExact) {
    struct Case {
        const char* name;
        std::vector<UiVertex> vertices;
        float centre[3];
        float halfExtent[3];
    };
    const std::vector<Case> cases = {
        {"one vertex", {at(4, 5, 6)}, {4, 5, 6}, {0, 0, 0}},
        {"negative corners", {at(-3, 10, 0), at(5, 2, 4)}, {1, 6, 2}, {4, 4, 2}},
        // The fourth float, the clip's top edge, is not part of the box.
        {"clip top left out", {at(0, 0, 0, -500), at(2, 2, 2, 900)}, {1, 1, 1}, {1, 1, 1}},
        {"a later NaN is passed over", {at(1, 1, 1), at(nan, 7, nan), at(3, 3, 3)}, {2, 4, 2}, {1, 3, 1}},
        {"extremes in the last vertex", {at(0, 0, 0), at(1, 1, 1), at(-8, 9, 10)}, {-3.5f, 4.5f, 5}, {4.5f, 4.5f, 5}},
    };
    for (const Case& c : cases) {
        // One byte in, so that the destination is not aligned.
        std::vector<unsigned char> destination(c.vertices.size() * sizeof(UiVertex) + 1);
        const UploadBounds bounds = copyWithBounds(c.vertices, destination.data() + 1);
        EXPECT_EQ(std::memcmp(destination.data() + 1, c.vertices.data(), c.vertices.size() * sizeof(UiVertex)), 0)
            << c.name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bounds.centre[i], c.centre[i]) << c.name << ", axis " << i;
            EXPECT_EQ(bounds.halfExtent[i], c.halfExtent[i]) << c.name << ", axis " << i;
        }
    }
}

TEST(MeshBounds, AFirstNaNStaysAsTheStandardFoldKeepsIt) {
    const std::vector<UiVertex> vertices = {at(nan, 1, 2), at(5, 3, 4)};
    std::vector<unsigned char> destination(vertices.size() * sizeof(UiVertex));
    const UploadBounds bounds = copyWithBounds(vertices, destination.data());
    EXPECT_TRUE(std::isnan(bounds.centre[0]));
    EXPECT_EQ(bounds.centre[1], 2);
    EXPECT_EQ(bounds.halfExtent[2], 1);
}

}  // namespace
}  // namespace korvel
