/*
 * Turns eye and target into the view matrix, the heading angles and the culling planes. Eye and
 * target must be set before UpdateCamera, whose pitch and yaw feed ComputeFrustum; IsSphereVisible
 * then tests against those planes.
 */
#include "scene/Camera.h"

#include "math/Geometry.h"
#include "math/MathUtil.h"
#include "shell/FrameClock.h"
#include "shell/Graphics.h"

using namespace math;

namespace scene {

Camera g_camera;
Matrix4 g_viewMatrix;

namespace {
// The unit direction of pitch p and yaw q.
Vector3 Direction(float p, float q) { return {CosF(p) * SinF(q), SinF(p), CosF(p) * CosF(q)}; }

Vector3 Along(Vector3 from, Vector3 direction, float distance)
{
    return Vec3Add(from, Vec3Scale(direction, distance));
}
}  // namespace

void Camera::UpdateCamera()
{
    // The shake moves the view only while it runs, as sin(phase): the view
    // starts and ends at rest and never stays displaced after a shake.
    Vector3 shake;
    if (shaking == 1) {
        const float f = SinF(shakePhase);
        shake = {shakeAmplitude.x * f, -shakeAmplitude.y * f, shakeAmplitude.z * f};
    }
    // Eye and target shift together, so a shake moves the view without turning it; the angles and
    // frustum below use the unshaken pair.
    const Vector3 shakenEye = Vec3Add(eye, shake);
    const Vector3 shakenTarget = Vec3Add(target, shake);
    if (shaking == 1) shakePhase += shell::g_frameClock.PerFrame(1.0f);
    if (shakePhase > 3.14f) {
        shakePhase = 0.0f;
        shaking = 0;
    }

    g_viewMatrix = D3DXMatrixLookAtLH(shakenEye, shakenTarget, {0.0f, 1.0f, 0.0f});
    if (g_pD3DDevice) g_pD3DDevice->SetTransform(D3DTS_VIEW, &g_viewMatrix);

    Vector3 d = Vec3Subtract(target, eye);
    Vec3Normalize(d);
    pitch = ArcSinF(d.y);
    yaw = ArcSinF(d.x);
    // The arcsine covers only the +z half, so a view toward -z is mirrored: d = (0, 0, -1) gives
    // 0, then 3.14.
    if (d.z <= 0.0f) yaw = 3.14f - yaw;
    ComputeFrustum();
}

void Camera::ComputeFrustum()
{
    const Vector3 view = Direction(pitch, yaw);
    frustum[0] = PlaneFromPointToward(eye, Along(eye, view, 1.5f));
    frustum[1] = PlaneFromPointToward(Along(eye, view, 150.0f), Along(eye, view, 149.0f));
    // Tilting each normal 1.15 radians off a level view leaves about 1.57 - 1.15 = 0.42 radians
    // visible per side.
    const Vector3 tilted[4] = {Direction(pitch, yaw + 1.15f), Direction(pitch, yaw - 1.15f),
                               Direction(pitch - 1.15f, yaw), Direction(pitch + 1.15f, yaw)};
    for (int i = 0; i < 4; ++i) frustum[2 + i] = PlaneFromPointToward(eye, Along(eye, tilted[i], 1.5f));
}

bool Camera::IsSphereVisible(Vector3 center, float radius) const
{
    if (Vec3Distance(eye, center) < radius) return true;
    // A sphere straddling a plane still counts: with radius 2, distance -1.5 passes and -2 fails.
    for (const Plane& plane : frustum)
        if (!(PlaneDotCoord(plane, center) > -radius)) return false;
    return true;
}

// A call during a running shake restarts it with the new amplitude.
void Camera::StartShake(Vector3 amplitude)
{
    shaking = 1;
    shakePhase = 0.0f;
    shakeAmplitude = amplitude;
}

}  // namespace scene
