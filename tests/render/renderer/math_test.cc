#include "render/renderer/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace korvel {
namespace {

constexpr float kPi = 3.1415927f;

Mat4 fromRows(std::initializer_list<float> rows) {
    Mat4 m;
    int i = 0;
    for (const float value : rows) {
        m.at(i / 4, i % 4) = value;
        ++i;
    }
    return m;
}

void expectNear(const Mat4& actual, const Mat4& expected, float tolerance = 1e-5f) {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(actual.at(row, column), expected.at(row, column), tolerance) << row << "," << column;
}

void expectNear(Vec4 actual, Vec4 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

template <class F>
void expectDomainError(F f, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const std::domain_error& e) {
        EXPECT_EQ(e.what(), message);
    }
}

TEST(RendererMathTest, MatricesAreStoredColumnAfterColumnAndMultiplyVectorsFromTheRight) {
    const Mat4 translate = fromRows({1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1});
    EXPECT_EQ(translate.m[12], 1);
    EXPECT_EQ(translate.m[13], 2);
    const Mat4 scale = fromRows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
    // Scale first, then translate.
    expectNear(transform(multiply(translate, scale), {1, 1, 1, 1}), {3, 5, 7, 1});
    expectNear(transform(multiply(scale, translate), {1, 1, 1, 1}), {4, 9, 16, 1});
    const Mat4 a = fromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    expectNear(transpose(a), fromRows({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
    expectNear(multiply(a, a),
               fromRows({90, 100, 110, 120, 202, 228, 254, 280, 314, 356, 398, 440, 426, 484, 542, 600}));
}

TEST(RendererMathTest, InverseUndoesATransformAndRefusesOnlyAZeroDeterminant) {
    const Mat4 m = fromRows({2, 0, 0, 1, 0, 4, 0, 2, 0, 0, 8, 3, 0, 0, 0, 1});
    expectNear(inverse(m), fromRows({0.5f, 0, 0, -0.5f, 0, 0.25f, 0, -0.5f, 0, 0, 0.125f, -0.375f, 0, 0, 0, 1}));
    const Mat4 skew = fromRows({1, 2, 0, 3, 0, 1, 4, 0, 5, 0, 1, 6, 0, 0, 0, 1});
    expectNear(multiply(inverse(skew), skew), Mat4::identity());
    expectNear(multiply(skew, inverse(skew)), Mat4::identity());
    const Mat4 view = lookAt({7, 5, 12}, {0, 1, 0}, {0, 1, 0});
    expectNear(multiply(inverse(view), view), Mat4::identity());
    expectDomainError([] { inverse(Mat4{}); }, "Singular transform");
    // A rank-deficient matrix whose determinant works out to exactly 0.
    expectDomainError(
        [] {
            inverse(fromRows({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1}));
        },
        "Singular transform");
    Mat4 nan;
    nan.m.fill(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(inverse(nan).m[0]));
}

TEST(RendererMathTest, NormalizeGivesUnitVectorsAndZeroForTinyOnes) {
    struct Case {
        Vec3 in, out;
    };
    const Case cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}}, {{0, 0, -2}, {0, 0, -1}},   {{0, 0, 0}, {0, 0, 0}},
        {{1e-11f, 0, 0}, {0, 0, 0}},  {{1e-9f, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vec3 r = normalize(c.in);
        EXPECT_NEAR(r.x, c.out.x, 1e-6f) << c.in.x;
        EXPECT_NEAR(r.y, c.out.y, 1e-6f) << c.in.x;
        EXPECT_NEAR(r.z, c.out.z, 1e-6f) << c.in.x;
    }
}

TEST(RendererMathTest, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ) {
    const Mat4 view = lookAt({7, 5, 12}, {0, 1, 0}, {0, 1, 0});
    const float zl = std::sqrt(209.0f), xl = std::sqrt(193.0f);
    // Rows x = (12, 0, -7) / |..|, z = (7, 4, 12) / |..|; y = z x x.
    EXPECT_NEAR(view.at(0, 0), 12 / xl, 1e-6f);
    EXPECT_NEAR(view.at(0, 1), 0, 1e-6f);
    EXPECT_NEAR(view.at(0, 2), -7 / xl, 1e-6f);
    EXPECT_NEAR(view.at(2, 0), 7 / zl, 1e-6f);
    EXPECT_NEAR(view.at(2, 1), 4 / zl, 1e-6f);
    EXPECT_NEAR(view.at(2, 2), 12 / zl, 1e-6f);
    EXPECT_NEAR(view.at(0, 3), -(84 - 84) / xl, 1e-5f);
    EXPECT_NEAR(view.at(2, 3), -(49 + 20 + 144) / zl, 1e-5f);
    EXPECT_EQ(view.at(3, 3), 1);
    expectNear(transform(view, {7, 5, 12, 1}), {0, 0, 0, 1});
    expectNear(transform(view, {0, 1, 0, 1}), {0, 0, -zl, 1}, 1e-4f);
    // Up stays up: a point above the target is above the view axis.
    EXPECT_GT(transform(view, {0, 2, 0, 1}).y, 0);

    struct Case {
        Vec3 eye, target, up;
    };
    const Case degenerate[] = {
        {{1, 2, 3}, {1, 2, 3}, {0, 1, 0}},
        {{0, 5, 0}, {0, 0, 0}, {0, 1, 0}},
        {{0, -5, 0}, {0, 0, 0}, {0, 1, 0}},
        {{0, 0, 5}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : degenerate) expectDomainError([&] { lookAt(c.eye, c.target, c.up); }, "Degenerate camera");
}

TEST(RendererMathTest, PerspectiveMapsNearToDepthZeroAndFarToOneWithYDown) {
    const Mat4 p = perspective(kPi / 2, 2, 1, 3);
    Mat4 expected;
    expected.at(0, 0) = 0.5f;
    expected.at(1, 1) = -1;
    expected.at(2, 2) = -1.5f;
    expected.at(2, 3) = -1.5f;
    expected.at(3, 2) = -1;
    expectNear(p, expected);
    const Vec4 nearPoint = transform(p, {0, 1, -1, 1});
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0, 1e-6f);
    EXPECT_NEAR(nearPoint.y / nearPoint.w, -1, 1e-6f);
    const Vec4 farPoint = transform(p, {0, 0, -3, 1});
    EXPECT_NEAR(farPoint.z / farPoint.w, 1, 1e-6f);

    struct Case {
        float fov, aspect, nearPlane, farPlane;
    };
    const Case invalid[] = {
        {kPi, 1, 0.1f, 10}, {0, 1, 0.1f, 10},   {kPi / 2, 1, 0, 10},    {kPi / 2, 1, -1, 10},
        {kPi / 2, 1, 5, 5}, {kPi / 2, 1, 5, 2}, {kPi / 2, 0, 0.1f, 10}, {std::nanf(""), 1, 0.1f, 10},
    };
    for (const Case& c : invalid)
        expectDomainError([&] { perspective(c.fov, c.aspect, c.nearPlane, c.farPlane); }, "Invalid frustum");
}

TEST(RendererMathTest, OrthographicIsCentredOnTheViewAxis) {
    const Mat4 o = orthographic(4, 2, 1, 5);
    Mat4 expected;
    expected.at(0, 0) = 0.5f;
    expected.at(1, 1) = -1;
    expected.at(2, 2) = -0.25f;
    expected.at(2, 3) = -0.25f;
    expected.at(3, 3) = 1;
    expectNear(o, expected);
    expectNear(transform(o, {2, 1, -1, 1}), {1, -1, 0, 1});
    expectNear(transform(o, {-2, -1, -5, 1}), {-1, 1, 1, 1});
}

TEST(RendererMathTest, ComposeTransformScalesThenRotatesThenTranslates) {
    const float h = std::sqrt(0.5f);
    const Mat4 m = composeTransform({1, 2, 3}, {0, 0, h, h}, {2, 3, 4});
    expectNear(transform(m, {1, 0, 0, 1}), {1, 4, 3, 1});
    expectNear(transform(m, {0, 1, 0, 1}), {-2, 2, 3, 1});
    expectNear(transform(m, {0, 0, 1, 1}), {1, 2, 7, 1});
    expectNear(transform(m, {0, 0, 0, 1}), {1, 2, 3, 1});
}

TEST(RendererMathTest, BoxesOutsideAnyOfTheSixPlanesAreCulled) {
    const Mat4 m = multiply(perspective(kPi / 2, 1, 1, 10), lookAt({0, 0, 0}, {0, 0, -1}, {0, 1, 0}));
    struct Case {
        Vec3 centre, half;
        bool visible;
    };
    const Case cases[] = {
        {{0, 0, -5}, {0.5f, 0.5f, 0.5f}, true},      // in front
        {{0, 0, 5}, {0.5f, 0.5f, 0.5f}, false},      // behind the camera
        {{0, 0, -0.5f}, {0.1f, 0.1f, 0.1f}, false},  // before the near plane
        {{0, 0, -0.5f}, {0.1f, 0.1f, 0.6f}, true},   // reaching through the near plane
        {{0, 0, -12}, {1, 1, 1}, false},             // past the far plane
        {{0, 0, -12}, {1, 1, 2.5f}, true},           // reaching back over it
        {{8, 0, -5}, {1, 1, 1}, false},              // right of the frustum
        {{-8, 0, -5}, {1, 1, 1}, false},             // left
        {{0, 8, -5}, {1, 1, 1}, false},              // above
        {{0, -8, -5}, {1, 1, 1}, false},             // below
        {{6.5f, 0, -5}, {2, 1, 1}, true},            // straddling the right plane
        {{0, -6.5f, -5}, {1, 2, 1}, true},           // straddling the bottom plane
    };
    for (const Case& c : cases)
        EXPECT_EQ(boxInFrustum(m, c.centre, c.half), c.visible) << c.centre.x << "," << c.centre.y << "," << c.centre.z;
}

TEST(RendererMathTest, NamesHashWithFnv1aAndTheEmptyNameHashesToZero) {
    struct Case {
        std::string_view name;
        uint64_t hash;
    };
    const Case cases[] = {
        {"", 0},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
        {std::string_view("\0", 1), 0xaf63bd4c8601b7dfull},
    };
    for (const Case& c : cases) EXPECT_EQ(hashName(c.name), c.hash) << c.name;
}

}  // namespace
}  // namespace korvel
