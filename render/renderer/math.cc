/*
 * Computes the float vector and matrix algebra for cameras, model transforms and culling, plus a
 * 64-bit name hash. Each function returns a fresh value and shares no state. lookAt yields a view
 * space that looks along -z; perspective and orthographic map it to clip space with y flipped and
 * depth from 0 to 1, the range boxInFrustum tests. Products apply right to left, so a full chain
 * is multiply(projection, multiply(view, model)).
 */
#include "render/renderer/math.h"

#include <cmath>
#include <stdexcept>

namespace korvel {

Mat4 Mat4::identity() {
    Mat4 r;
    for (int i = 0; i < 4; ++i) r.at(i, i) = 1;
    return r;
}

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The product applies b first and a second. It is built in a separate r, so assigning the result
// back to one of the arguments works.
Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.at(row, k) * b.at(k, column);
            r.at(row, column) = sum;
        }
    return r;
}

Vec4 transform(const Mat4& m, Vec4 v) {
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    for (int row = 0; row < 4; ++row)
        out[row] = m.at(row, 0) * in[0] + m.at(row, 1) * in[1] + m.at(row, 2) * in[2] + m.at(row, 3) * in[3];
    return {out[0], out[1], out[2], out[3]};
}

namespace {

// Determinant of the 3 x 3 matrix left when row and column are struck out.
float struckDeterminant(const Mat4& m, int row, int column) {
    int rows[3], columns[3];
    // r and c advance separately, each skipping its own struck index: row 1 and column 3 leave
    // rows {0, 2, 3} and columns {0, 1, 2}.
    for (int i = 0, r = 0, c = 0; i < 4; ++i) {
        if (i != row) rows[r++] = i;
        if (i != column) columns[c++] = i;
    }
    auto e = [&](int r, int c) { return m.at(rows[r], columns[c]); };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

}  // namespace

Mat4 inverse(const Mat4& m) {
    Mat4 cofactors;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            cofactors.at(row, column) = ((row + column) % 2 ? -1.0f : 1.0f) * struckDeterminant(m, row, column);
    float determinant = 0;
    // Expansion along row 0 reuses the cofactors already computed.
    for (int column = 0; column < 4; ++column) determinant += m.at(0, column) * cofactors.at(0, column);
    if (determinant == 0) throw std::domain_error("Singular transform");
    // The adjugate is the transposed cofactor matrix.
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) r.at(row, column) = cofactors.at(column, row) / determinant;
    return r;
}

Mat4 transpose(const Mat4& m) {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) r.at(row, column) = m.at(column, row);
    return r;
}

Vec3 normalize(Vec3 v) {
    const float length = std::sqrt(dot(v, v));
    // Written as a negated comparison so that a NaN length also gives the zero vector; lookAt
    // relies on that zero result.
    if (!(length > 1e-10f)) return {};
    return v * (1 / length);
}

Mat4 lookAt(Vec3 eye, Vec3 target, Vec3 up) {
    const Vec3 z = normalize(eye - target);
    const Vec3 x = normalize(cross(up, z));
    // x has length 1 or is zero, so 0.5 tells the two apart. It is zero when eye equals target or
    // when up is parallel to the view direction.
    if (dot(x, x) < 0.5f) throw std::domain_error("Degenerate camera");
    const Vec3 y = cross(z, x);
    Mat4 r;
    const Vec3 rows[3] = {x, y, z};
    for (int row = 0; row < 3; ++row) {
        r.at(row, 0) = rows[row].x;
        r.at(row, 1) = rows[row].y;
        r.at(row, 2) = rows[row].z;
        // Moves the eye to the origin: for a point p each row gives dot(axis, p) - dot(axis, eye).
        r.at(row, 3) = -dot(rows[row], eye);
    }
    r.at(3, 3) = 1;
    return r;
}

Mat4 perspective(float fovRadians, float aspect, float nearPlane, float farPlane) {
    // The negated condition also rejects NaN arguments.
    if (!(nearPlane > 0 && nearPlane < farPlane && aspect > 0 && fovRadians > 0 && fovRadians < 3.1415927f))
        throw std::domain_error("Invalid frustum");
    const float f = 1 / std::tan(fovRadians / 2);
    Mat4 r;
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = -f;
    // Depth is 0 at the near plane and 1 at the far one. With near 1 and far 3 both entries are
    // -1.5: z = -1 gives 0 / 1, and z = -3 gives 3 / 3.
    r.at(2, 2) = farPlane / (nearPlane - farPlane);
    r.at(2, 3) = nearPlane * farPlane / (nearPlane - farPlane);
    r.at(3, 2) = -1;
    return r;
}

Mat4 orthographic(float width, float height, float nearPlane, float farPlane) {
    Mat4 r;
    r.at(0, 0) = 2 / width;
    r.at(1, 1) = -2 / height;
    // Here w stays 1, so depth is linear: z = -nearPlane gives 0 and z = -farPlane gives 1.
    r.at(2, 2) = 1 / (nearPlane - farPlane);
    r.at(2, 3) = nearPlane / (nearPlane - farPlane);
    r.at(3, 3) = 1;
    return r;
}

Mat4 rotationMatrix(Quat q) {
    Mat4 r = Mat4::identity();
    r.at(0, 0) = 1 - 2 * (q.y * q.y + q.z * q.z);
    r.at(0, 1) = 2 * (q.x * q.y - q.w * q.z);
    r.at(0, 2) = 2 * (q.x * q.z + q.w * q.y);
    r.at(1, 0) = 2 * (q.x * q.y + q.w * q.z);
    r.at(1, 1) = 1 - 2 * (q.x * q.x + q.z * q.z);
    r.at(1, 2) = 2 * (q.y * q.z - q.w * q.x);
    r.at(2, 0) = 2 * (q.x * q.z - q.w * q.y);
    r.at(2, 1) = 2 * (q.y * q.z + q.w * q.x);
    r.at(2, 2) = 1 - 2 * (q.x * q.x + q.y * q.y);
    return r;
}

Mat4 composeTransform(Vec3 translation, Quat rotation, Vec3 scale) {
    Mat4 r = rotationMatrix(rotation);
    const float factors[3] = {scale.x, scale.y, scale.z};
    // Scaling the columns, not the rows, makes the scale act before the rotation; the translation
    // comes last and is not scaled.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) r.at(row, column) *= factors[column];
    r.at(0, 3) = translation.x;
    r.at(1, 3) = translation.y;
    r.at(2, 3) = translation.z;
    return r;
}

namespace {

// How far the box reaches along a plane's normal: the sum of |P[j]| x half extent[j].
float reach(const Mat4& m, int rowA, float sign, int rowB, Vec3 halfExtent) {
    const float extent[3] = {halfExtent.x, halfExtent.y, halfExtent.z};
    float sum = 0;
    for (int j = 0; j < 3; ++j) {
        const float p = rowB < 0 ? m.at(rowA, j) : m.at(rowA, j) + sign * m.at(rowB, j);
        sum += std::fabs(p) * extent[j];
    }
    return sum;
}

}  // namespace

// Adds the box's reach to the centre's value for each of six planes; a negative sum puts the whole
// box outside. The plane normals need no normalising, as both terms scale alike. A box near a
// frustum corner can pass while lying outside.
bool boxInFrustum(const Mat4& m, Vec3 centre, Vec3 halfExtent) {
    const Vec4 c = transform(m, {centre.x, centre.y, centre.z, 1});
    return c.w + c.x + reach(m, 3, 1, 0, halfExtent) >= 0 && c.w - c.x + reach(m, 3, -1, 0, halfExtent) >= 0 &&
           c.w + c.y + reach(m, 3, 1, 1, halfExtent) >= 0 && c.w - c.y + reach(m, 3, -1, 1, halfExtent) >= 0 &&
           c.z + reach(m, 2, 0, -1, halfExtent) >= 0 && c.w - c.z + reach(m, 3, -1, 2, halfExtent) >= 0;
}

// FNV-1a over the bytes, wrapping modulo 2^64, except that an empty name gives 0.
uint64_t hashName(std::string_view bytes) {
    if (bytes.empty()) return 0;
    uint64_t hash = 14695981039346656037ull;
    for (const char byte : bytes) {
        // Without the cast, a signed char of 0x80 or more would sign-extend and flip the upper
        // bits of the hash too.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace korvel
