// The renderer's vectors and matrices: cameras, projections, inverse, frustum test and name hash.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace korvel {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// (x, y, z, w).
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

// Column after column: element (row r, column c) is m[4c + r]; vectors multiply from the right.
struct Mat4 {
    std::array<float, 16> m{};
    float& at(int row, int column) { return m[4 * column + row]; }
    float at(int row, int column) const { return m[4 * column + row]; }
    static Mat4 identity();
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float k);
float dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);

Mat4 multiply(const Mat4& a, const Mat4& b);
Vec4 transform(const Mat4& m, Vec4 v);
// Throws std::domain_error "Singular transform" when the determinant is exactly 0.
Mat4 inverse(const Mat4& m);
Mat4 transpose(const Mat4& m);
Vec3 normalize(Vec3 v);
// Throws std::domain_error "Degenerate camera".
Mat4 lookAt(Vec3 eye, Vec3 target, Vec3 up);
// Throws std::domain_error "Invalid frustum".
Mat4 perspective(float fovRadians, float aspect, float nearPlane, float farPlane);
Mat4 orthographic(float width, float height, float nearPlane, float farPlane);
Mat4 composeTransform(Vec3 translation, Quat rotation, Vec3 scale);
// The rotation of a unit quaternion as a matrix (translation zero).
Mat4 rotationMatrix(Quat q);
bool boxInFrustum(const Mat4& m, Vec3 centre, Vec3 halfExtent);
uint64_t hashName(std::string_view bytes);

}  // namespace korvel
