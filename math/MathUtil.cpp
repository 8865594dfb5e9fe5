#include "math/MathUtil.h"

#include <cmath>

namespace math {

Color MakeColor(float a, float r, float g, float b) { return {r, g, b, a}; }
Color MakeColorRGB(float r, float g, float b) { return {r, g, b, 0.0f}; }

uint8_t PackChannel(float c)
{
    if (c >= 1.0f) return 255;
    if (c <= 0.0f) return 0;
    // The cast truncates, so adding 0.5 rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

uint32_t PackColor(Color c)
{
    // Each byte is widened to unsigned before its shift; a plain uint8_t would promote to signed
    // int, which 255 << 24 overflows.
    return (uint32_t(PackChannel(c.a)) << 24) | (uint32_t(PackChannel(c.r)) << 16) |
           (uint32_t(PackChannel(c.g)) << 8) | uint32_t(PackChannel(c.b));
}

Material MakeMaterial(Color ambient, Color diffuse, Color specular, Color emissive, float power)
{
    Material m;
    m.Diffuse = diffuse;
    m.Ambient = ambient;
    m.Specular = specular;
    m.Emissive = emissive;
    m.Power = power;
    return m;
}

void MatrixIdentity(Matrix4& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = (i == j) ? 1.0f : 0.0f;
}

Matrix4 IdentityMatrix()
{
    Matrix4 m;
    MatrixIdentity(m);
    return m;
}

Matrix4 D3DXMatrixMultiply(const Matrix4& m1, const Matrix4& m2)
{
    // The product is built in a local, so a caller may assign it back to one of the operands.
    Matrix4 out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += m1.m[i][k] * m2.m[k][j];
            out.m[i][j] = sum;
        }
    return out;
}

Matrix4 D3DXMatrixScaling(float sx, float sy, float sz)
{
    Matrix4 m = IdentityMatrix();
    m.m[0][0] = sx;
    m.m[1][1] = sy;
    m.m[2][2] = sz;
    return m;
}

Matrix4 D3DXMatrixTranslation(float x, float y, float z)
{
    Matrix4 m = IdentityMatrix();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

Matrix4 D3DXMatrixRotationX(float angle)
{
    const float c = CosF(angle), s = SinF(angle);
    Matrix4 m = IdentityMatrix();
    m.m[1][1] = c;
    m.m[1][2] = s;
    m.m[2][1] = -s;
    m.m[2][2] = c;
    return m;
}

Matrix4 D3DXMatrixRotationY(float angle)
{
    const float c = CosF(angle), s = SinF(angle);
    Matrix4 m = IdentityMatrix();
    // A positive angle turns +z toward +x: at a quarter turn (0, 0, 1) picks up row 2 and becomes
    // (1, 0, 0).
    m.m[0][0] = c;
    m.m[0][2] = -s;
    m.m[2][0] = s;
    m.m[2][2] = c;
    return m;
}

Matrix4 D3DXMatrixRotationZ(float angle)
{
    const float c = CosF(angle), s = SinF(angle);
    Matrix4 m = IdentityMatrix();
    m.m[0][0] = c;
    m.m[0][1] = s;
    m.m[1][0] = -s;
    m.m[1][1] = c;
    return m;
}

Matrix4 D3DXMatrixRotationYawPitchRoll(float yaw, float pitch, float roll)
{
    return D3DXMatrixMultiply(D3DXMatrixMultiply(D3DXMatrixRotationZ(roll), D3DXMatrixRotationX(pitch)),
                              D3DXMatrixRotationY(yaw));
}

Vector4 D3DXVec3Transform(Vector3 v, const Matrix4& m)
{
    Vector4 r;
    // Row 3 is added unmultiplied because the point's fourth component is taken as 1; this is how
    // the translation gets in.
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
    r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
    return r;
}

Matrix4 ComposeWorldMatrix(Vector3 position, Vector3 rotation, Vector3 scale)
{
    const Matrix4 r = D3DXMatrixRotationYawPitchRoll(rotation.y, rotation.x, rotation.z);
    const Matrix4 s = D3DXMatrixScaling(scale.x, scale.y, scale.z);
    const Matrix4 t = D3DXMatrixTranslation(position.x, position.y, position.z);
    // Scaling before the move keeps the position itself unscaled. With yaw of a quarter turn,
    // scale 2 and position (5, 0, 0), the point (0, 0, 1) turns to (1, 0, 0), grows to (2, 0, 0)
    // and lands at (7, 0, 0).
    return D3DXMatrixMultiply(r, D3DXMatrixMultiply(s, t));
}

// Each entry of a matrix product is summed from +0 in k's order, and no
// partial sum is ever -0, so a term that is zero changes nothing: the sums
// below keep the terms of the rotations, the unit scale and the move that are
// not zero by their structure, in the same order, from the same +0, and
// drop products by 1. With an infinite or NaN argument a dropped term would
// not have been zero, and the full products are made instead.
Matrix4 ComposeUnscaledWorldMatrix(Vector3 position, Vector3 rotation)
{
    const float arguments[6] = {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z};
    for (const float value : arguments)
        if (!std::isfinite(value)) return ComposeWorldMatrix(position, rotation, {1.0f, 1.0f, 1.0f});
    const float cz = CosF(rotation.z), sz = SinF(rotation.z);  // roll
    const float cx = CosF(rotation.x), sx = SinF(rotation.x);  // pitch
    const float cy = CosF(rotation.y), sy = SinF(rotation.y);  // yaw
    // Rz x Rx, rows 0 to 2 (row 3 stays 0 0 0 1, and column 3 of these rows 0).
    const float r[3][3] = {{0.0f + cz, 0.0f + sz * cx, 0.0f + sz * sx},
                           {0.0f + -sz, 0.0f + cz * cx, 0.0f + cz * sx},
                           {0.0f, 0.0f + -sx, 0.0f + cx}};
    // x Ry, then x (S x T): S x T is the identity with the move, as 0 + p, in row 3.
    Matrix4 m;
    for (int i = 0; i < 3; ++i) {
        m.m[i][0] = 0.0f + ((0.0f + r[i][0] * cy) + r[i][2] * sy);
        m.m[i][1] = 0.0f + (0.0f + r[i][1]);
        m.m[i][2] = 0.0f + ((0.0f + r[i][0] * -sy) + r[i][2] * cy);
        m.m[i][3] = 0.0f;
    }
    m.m[3][0] = 0.0f + (0.0f + position.x);
    m.m[3][1] = 0.0f + (0.0f + position.y);
    m.m[3][2] = 0.0f + (0.0f + position.z);
    m.m[3][3] = 1.0f;
    return m;
}

Vector3 TransformPoint(Vector3 v, const Matrix4& m)
{
    const Vector4 r = D3DXVec3Transform(v, m);
    return {r.x, r.y, r.z};
}

namespace {
// The usual cross product u x w, for the look-at basis.
Vector3 Cross(Vector3 u, Vector3 w) { return Vec3Cross(w, u); }
}  // namespace

Matrix4 D3DXMatrixLookAtLH(Vector3 eye, Vector3 at, Vector3 up)
{
    Vector3 zaxis = Vec3Subtract(at, eye);
    Vec3Normalize(zaxis);
    // up need not be perpendicular to the view, hence the normalize after the cross product, but
    // it must not be parallel to it, and eye must differ from at, or a length is 0. yaxis comes
    // from two perpendicular unit vectors and needs no normalize.
    Vector3 xaxis = Cross(up, zaxis);
    Vec3Normalize(xaxis);
    const Vector3 yaxis = Cross(zaxis, xaxis);
    Matrix4 m;
    m.m[0][0] = xaxis.x; m.m[0][1] = yaxis.x; m.m[0][2] = zaxis.x; m.m[0][3] = 0.0f;
    m.m[1][0] = xaxis.y; m.m[1][1] = yaxis.y; m.m[1][2] = zaxis.y; m.m[1][3] = 0.0f;
    m.m[2][0] = xaxis.z; m.m[2][1] = yaxis.z; m.m[2][2] = zaxis.z; m.m[2][3] = 0.0f;
    // The axes stand in the columns, so this row moves the eye to the origin as measured along
    // them: an eye at z = -10 looking along +z gets 10 in m[3][2].
    m.m[3][0] = -Vec3Dot(xaxis, eye);
    m.m[3][1] = -Vec3Dot(yaxis, eye);
    m.m[3][2] = -Vec3Dot(zaxis, eye);
    m.m[3][3] = 1.0f;
    return m;
}

Matrix4 D3DXMatrixPerspectiveFovLH(float fovy, float aspect, float zNear, float zFar)
{
    // The cotangent of half the vertical angle; the width factor is this divided by the aspect
    // ratio, so a wider view shrinks x.
    const float h = static_cast<float>(1.0 / std::tan(static_cast<double>(fovy) / 2.0));
    const float w = h / aspect;
    // After division by w, depth is q * (z - zNear) / z: 0 at zNear and 1 at zFar. zFar must
    // differ from zNear.
    const float q = zFar / (zFar - zNear);
    Matrix4 m;
    m.m[0][0] = w;
    m.m[1][1] = h;
    m.m[2][2] = q;
    // Copies the view-space z into w, which makes the later division by w shrink distant things.
    m.m[2][3] = 1.0f;
    m.m[3][2] = -q * zNear;
    return m;
}

namespace {
// A 32-bit linear congruential generator; the top 15 bits of its state are
// the result, the classic C-library recipe with the same 0..32767 range.
uint32_t g_randomState = 1;
}  // namespace

void RandomSeed(unsigned int seed) { g_randomState = seed; }

unsigned int RandomState() { return g_randomState; }

int RandomNext()
{
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. From state 1 the new
    // state is 2745024, and shifting it right by 16 bits gives 41.
    g_randomState = g_randomState * 214013u + 2531011u;
    return static_cast<int>((g_randomState >> 16) & 0x7FFFu);
}

float RandomRange(float lo, float hi)
{
    // Dividing by 32767, not 32768, lets the fraction reach exactly 1.
    const float f = static_cast<float>(RandomNext() / 32767.0);
    return lo + (hi - lo) * f;
}

Vector3 RandomUnitVector()
{
    // Equal slices of height cover equal areas of a sphere, so a uniform z and a uniform angle
    // spread the directions evenly. rho is the circle's radius at that height: z = 0.6 gives 0.8.
    // Reordering the draws would change the vectors a seed produces.
    const float z = RandomRange(-1.0f, 1.0f);
    const float rho = static_cast<float>(std::sqrt(static_cast<double>(1.0f - z * z)));
    const float theta = RandomRange(-3.1415927f, 3.1415927f);
    return {CosF(theta) * rho, SinF(theta) * rho, z};
}

float SinF(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float CosF(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float ArcSinF(float x) { return static_cast<float>(std::asin(static_cast<double>(x))); }
// There is no clamp: an argument even slightly outside -1..1 gives NaN, which callers such as
// AngleAtPoint pass on.
float ArcCosF(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }

}  // namespace math
