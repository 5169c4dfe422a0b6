// The mesh of a full scene must not change by a single byte when its building is reworked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "render/ryx/painter.h"
#include "render/ui/ui_context.h"
#include "tests/render/support/projects_scene.h"
#include "tests/render/ui/test_fonts.h"

namespace korvel {
namespace {

// FNV-1a over the vertex bytes, then the index bytes.
std::uint64_t digestOf(const UiMesh& mesh) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    add(mesh.vertices.data(), mesh.vertices.size() * sizeof(UiVertex));
    add(mesh.indices.data(), mesh.indices.size() * sizeof(std::uint32_t));
    return hash;
}

TEST(UiMeshDigestTest, ProjectsSceneMeshIsUnchangedOnFirstAndWarmFrames) {
    UiContext context({testing::dejaVuSans(), {}, {}, 400, 600});
    ryx::Painter painter(context.calyvane());
    const auto texts = testing::projectsSceneTexts();
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        testing::drawProjectsScene(context, painter, texts);
        const UiMesh& mesh = context.buildMesh();
        EXPECT_EQ(mesh.vertices.size(), 115102u);
        EXPECT_EQ(mesh.indices.size(), 208278u);
        EXPECT_EQ(digestOf(mesh), 16760042539143646149ull);
    }
}

}  // namespace
}  // namespace korvel
