#pragma once
// The value types every subsystem passes around. Their layouts match the
// device's own records (vector, colour value, matrix, material), so they are
// handed to the device as they are.
#include <cstdint>

namespace math {

// A point, a direction, or an Euler-angle triple (x = pitch, y = yaw, z = roll,
// radians). World space is left-handed with +y up; one arena cell is 10 units.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// A colour; materials and lights use 0-1. Packs to ARGB with PackColor.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// A row-vector transform: a point is (x, y, z, 1) x M, so in A x B the
// transform A acts first. The translation is in m[3][0..2].
struct Matrix4 {
    float m[4][4] = {};
};

// Points p with a*p.x + b*p.y + c*p.z + d = 0; (a, b, c) is a unit normal,
// so PlaneDotCoord is the signed distance, positive on the normal's side.
struct Plane {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
};

// The device's lighting material record: 17 floats in this order.
struct Material {
    Color Diffuse;
    Color Ambient;
    Color Specular;
    Color Emissive;
    float Power = 0.0f;
};

static_assert(sizeof(Vector3) == 12);
static_assert(sizeof(Color) == 16);
static_assert(sizeof(Matrix4) == 64);
static_assert(sizeof(Material) == 68);

}  // namespace math
