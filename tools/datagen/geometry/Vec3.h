#pragma once
// The tool's own small vector type (it depends on nothing but the standard
// library). Engine space: left-handed, +y up, one arena cell = 10 units.
#include <cmath>

namespace geometry {

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vec3 operator*(float s, Vec3 a) { return a * s; }
constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The usual cross product a x b, component by component.
constexpr Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalized(Vec3 a)
{
    const float length = Length(a);
    return length > 0.0f ? a * (1.0f / length) : Vec3{};
}

inline constexpr float kPi = 3.14159265358979f;

// A rigid placement (or a scaled one): a point p maps to origin + x p.x + y p.y + z p.z.
// Keep x, y, z in the order x cross y = z (positive scales allowed) so that
// shapes built in the frame keep their outward faces.
struct Frame {
    Vec3 origin;
    Vec3 x = {1.0f, 0.0f, 0.0f};
    Vec3 y = {0.0f, 1.0f, 0.0f};
    Vec3 z = {0.0f, 0.0f, 1.0f};

    constexpr Vec3 Point(Vec3 p) const { return origin + x * p.x + y * p.y + z * p.z; }
    constexpr Vec3 Direction(Vec3 d) const { return x * d.x + y * d.y + z * d.z; }
    // This frame placed inside `outer`: a point of this frame goes through
    // this frame first and then through `outer`.
    constexpr Frame In(const Frame& outer) const
    {
        return {outer.Point(origin), outer.Direction(x), outer.Direction(y), outer.Direction(z)};
    }
};

constexpr Frame Translated(Vec3 origin) { return {origin}; }
// Rotations by `angle` radians about one axis through `origin`, turning the
// other two axes as the usual right-hand rule on the coordinates does.
inline Frame RotatedX(Vec3 origin, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {origin, {1.0f, 0.0f, 0.0f}, {0.0f, c, s}, {0.0f, -s, c}};
}
inline Frame RotatedY(Vec3 origin, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {origin, {c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}};
}
inline Frame RotatedZ(Vec3 origin, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {origin, {c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}};
}
inline Frame Scaled(Vec3 origin, Vec3 scale)
{
    return {origin, {scale.x, 0.0f, 0.0f}, {0.0f, scale.y, 0.0f}, {0.0f, 0.0f, scale.z}};
}

}  // namespace geometry
