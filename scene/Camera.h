#pragma once
// The one camera: it looks from `eye` at `target` with +y up, builds the view
// transform and a six-plane view frustum every frame, and can shake briefly.
#include "math/Types.h"

namespace scene {

struct Camera {
    math::Plane frustum[6];       // a point in view is on the positive side of all six
    math::Vector3 eye;            // set by the camera presets every frame
    float pitch = 0.0f;           // radians, positive upward; derived every frame
    float yaw = 0.0f;             // radians from +z toward +x; derived every frame
    math::Vector3 target;         // set by the camera presets every frame
    uint8_t shaking = 0;          // 1 while a shake runs
    float shakePhase = 0.0f;      // 0 .. 3.14 over one shake
    math::Vector3 shakeAmplitude; // displacement of the shake on each axis

    // Sets the view transform, pitch, yaw and frustum, and advances a running shake.
    void UpdateCamera();
    bool IsSphereVisible(math::Vector3 center, float radius) const;
    void StartShake(math::Vector3 amplitude);
    void ComputeFrustum();
};

extern Camera g_camera;
extern math::Matrix4 g_viewMatrix;

}  // namespace scene
