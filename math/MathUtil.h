#pragma once
// Vector, colour, material and matrix helpers, the shared random generator and
// float trigonometry. Everything is pure except the random helpers.
#include "math/Types.h"

#include <cmath>
#include <cstdint>

namespace math {

// The vector helpers are inline: the scene query, the effects and the models
// call them for every face, particle and vertex of a frame.
inline Vector3 MakeVector3(float x, float y, float z) { return {x, y, z}; }
inline Vector3 Vec3Add(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 Vec3Subtract(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 Vec3Scale(Vector3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
// The cross product with its operands swapped: Vec3Cross(a, b) is b x a.
// A caller that wants u x w calls Vec3Cross(w, u).
inline Vector3 Vec3Cross(Vector3 a, Vector3 b)
{
    return {a.z * b.y - a.y * b.z, a.x * b.z - a.z * b.x, a.y * b.x - a.x * b.y};
}
inline float Vec3Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The square root is taken in double precision, the result rounded to float.
inline float Vec3Length(Vector3 v)
{
    return static_cast<float>(std::sqrt(static_cast<double>(v.x * v.x + v.y * v.y + v.z * v.z)));
}
// Divides v in place by its length and returns it; no guard for length 0.
inline Vector3 Vec3Normalize(Vector3& v)
{
    const float length = Vec3Length(v);
    v.x /= length;
    v.y /= length;
    v.z /= length;
    return v;
}
inline float Vec3Distance(Vector3 a, Vector3 b) { return Vec3Length(Vec3Subtract(a, b)); }

// Alpha comes first and is stored last.
Color MakeColor(float a, float r, float g, float b);
// Alpha is 0, not 1.
Color MakeColorRGB(float r, float g, float b);
// One channel to a byte: 255 at 1 or more, 0 at 0 or less, else c*255 + 0.5 truncated.
uint8_t PackChannel(float c);
// ARGB: alpha in the top byte, then red, green, blue.
uint32_t PackColor(Color c);

// Ambient comes before diffuse here, after it in the record.
Material MakeMaterial(Color ambient, Color diffuse, Color specular, Color emissive, float power);

void MatrixIdentity(Matrix4& m);
Matrix4 IdentityMatrix();
// R x (S x T): rotated (roll, pitch, yaw), then scaled along the world axes, then moved.
Matrix4 ComposeWorldMatrix(Vector3 position, Vector3 rotation, Vector3 scale);
// ComposeWorldMatrix(position, rotation, {1, 1, 1}), the same floats bit for
// bit, made from the products' terms that are not zero by their structure
// (for camera-facing quads, built one per particle).
Matrix4 ComposeUnscaledWorldMatrix(Vector3 position, Vector3 rotation);
// The first three components of (v, 1) x m, with no division by w.
Vector3 TransformPoint(Vector3 v, const Matrix4& m);

// The device-extension matrix building blocks, row-vector and left-handed.
Matrix4 D3DXMatrixMultiply(const Matrix4& m1, const Matrix4& m2);
Matrix4 D3DXMatrixScaling(float sx, float sy, float sz);
Matrix4 D3DXMatrixTranslation(float x, float y, float z);
// Rz(roll) x Rx(pitch) x Ry(yaw).
Matrix4 D3DXMatrixRotationYawPitchRoll(float yaw, float pitch, float roll);
Matrix4 D3DXMatrixRotationX(float angle);
Matrix4 D3DXMatrixRotationY(float angle);
Matrix4 D3DXMatrixRotationZ(float angle);
struct Vector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};
Vector4 D3DXVec3Transform(Vector3 v, const Matrix4& m);
Matrix4 D3DXMatrixLookAtLH(Vector3 eye, Vector3 at, Vector3 up);
Matrix4 D3DXMatrixPerspectiveFovLH(float fovy, float aspect, float zNear, float zFar);

// The shared generator: integers 0..32767. It stands where the C library's
// srand and rand would, but is our own, so a seed gives the same sequence on
// every machine. The game seeds it when it sets up a level; the effects draw
// from the same sequence.
constexpr int kRandMax = 32767;
void RandomSeed(unsigned int seed);
// The generator's whole state: RandomSeed(RandomState()) puts it back.
unsigned int RandomState();
int RandomNext();
// lo + (hi - lo) * k / 32767 for the next integer k; lo and hi both reachable.
float RandomRange(float lo, float hi);
// Uniform over the sphere; two draws, z first.
Vector3 RandomUnitVector();

float SinF(float x);
float CosF(float x);
float ArcSinF(float x);
float ArcCosF(float x);

}  // namespace math
