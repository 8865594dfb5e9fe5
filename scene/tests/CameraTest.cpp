/*
 * Checks the camera's angles, view transform, sphere visibility and shake against values worked
 * out by hand or by D3DXMatrixLookAtLH. Look writes the eye and target and runs one UpdateCamera;
 * a test then reads the angles from the camera and the matrix from the headless device. Each Look
 * counts as one frame, so a running shake moves on with it, at the rate set in the global frame
 * clock.
 */
#include "math/MathUtil.h"
#include "scene/Camera.h"
#include "shell/FrameClock.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace math;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { shell::g_frameClock.framesPerSecond = 30.0f; }

    void Look(Vector3 eye, Vector3 target)
    {
        camera.eye = eye;
        camera.target = target;
        camera.UpdateCamera();
    }

    // The view transform last set on the device.
    Matrix4 View() const
    {
        Matrix4 view;
        device.Device().GetTransform(D3DTS_VIEW, &view);
        return view;
    }

    mutable testsupport::HeadlessDevice device;
    scene::Camera camera;
};

// Bit for bit: even 0 and -0 differ, so no rounding difference is tolerated.
bool SameMatrix(const Matrix4& a, const Matrix4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(CameraTest, FirstPresetLooksDownAndBackward)
{
    const Vector3 eye{75, 164, 165}, target{65, 74, 111};
    Look(eye, target);
    EXPECT_NEAR(camera.pitch, -1.0229f, 1e-4f);
    // The view direction is (-10, -90, -54), of length 105.4, so x / length is -0.0948. The arc
    // sine of x cannot tell ahead from behind; with z negative the yaw is 3.14 minus it, here 3.14
    // + 0.095 = 3.235.
    EXPECT_NEAR(camera.yaw, 3.14f - ArcSinF(-0.0948f), 1e-3f);
    EXPECT_NEAR(camera.yaw, 3.2350f, 1e-4f);
    EXPECT_TRUE(SameMatrix(View(), D3DXMatrixLookAtLH(eye, target, {0, 1, 0})));
    EXPECT_TRUE(SameMatrix(View(), scene::g_viewMatrix));
}

TEST_F(CameraTest, ViewAlongXWithNoZTakesTheMirroredYaw)
{
    Look({0, 0, 0}, {10, 0, 0});
    // This is 1.5692; without the mirroring it would be 1.5708, which the tolerance of 1e-6 tells
    // apart.
    EXPECT_NEAR(camera.yaw, 3.14f - 1.5707964f, 1e-6f);
    EXPECT_EQ(camera.pitch, 0.0f);
}

struct SphereCase {
    const char* what;
    Vector3 center;
    float radius;
    bool visible;
};

TEST_F(CameraTest, FrustumReaches150AheadAnd24DegreesToEachSide)
{
    Look({0, 0, 0}, {0, 0, 10});
    EXPECT_EQ(camera.pitch, 0.0f);
    EXPECT_EQ(camera.yaw, 0.0f);
    // Points off the axis lie about 10 from the eye, as in 10 sin 20 = 3.42 and 10 cos 20 = 9.4,
    // with a radius small enough that the angle alone decides.
    const SphereCase cases[] = {
        {"just inside the far plane", {0, 0, 149}, 0.5f, true},
        {"just beyond it", {0, 0, 151}, 0.5f, false},
        {"beyond it but reaching back", {0, 0, 151}, 2.0f, true},
        {"30 degrees to the side", {5, 0, 8.66f}, 0.01f, false},
        {"20 degrees to the side", {3.42f, 0, 9.4f}, 0.01f, true},
        {"20 degrees to the other side", {-3.42f, 0, 9.4f}, 0.01f, true},
        {"27 degrees to the side", {4.54f, 0, 8.91f}, 0.01f, false},
        {"27 degrees to the other side", {-4.54f, 0, 8.91f}, 0.01f, false},
        {"20 degrees up", {0, 3.42f, 9.4f}, 0.01f, true},
        {"27 degrees up", {0, 4.54f, 8.91f}, 0.01f, false},
        {"20 degrees down", {0, -3.42f, 9.4f}, 0.01f, true},
        {"27 degrees down", {0, -4.54f, 8.91f}, 0.01f, false},
        {"30 degrees down", {0, -5, 8.66f}, 0.01f, false},
        {"touching the eye plane from behind", {0, 0, -1}, 1.0f, false},
        {"behind, but holding the eye", {0, 0, -1}, 1.5f, true},
    };
    for (const SphereCase& c : cases) EXPECT_EQ(camera.IsSphereVisible(c.center, c.radius), c.visible) << c.what;
}

TEST_F(CameraTest, ShakeMovesTheViewOnlyWhileItRunsAndEndsAtRest)
{
    const Vector3 eye{56, 147, 147}, target{56, 0, 62};
    const Matrix4 still = D3DXMatrixLookAtLH(eye, target, {0, 1, 0});
    Look(eye, target);
    ASSERT_TRUE(SameMatrix(View(), still));

    camera.StartShake({0.3f, 2.0f, 0.3f});
    int shakenFrames = 0;
    for (int frame = 0; frame < 8; ++frame) {
        // Read before Look, which applies the phase it finds and then advances it. The first frame
        // therefore counts as shaken although sin 0 leaves its view at rest.
        const float phase = camera.shakePhase;
        const bool running = camera.shaking == 1;
        Look(eye, target);
        const float f = running ? SinF(phase) : 0.0f;
        const Vector3 s{0.3f * f, -2.0f * f, 0.3f * f};
        EXPECT_TRUE(SameMatrix(View(), D3DXMatrixLookAtLH(Vec3Add(eye, s), Vec3Add(target, s), {0, 1, 0})))
            << "frame " << frame;
        shakenFrames += running;
        EXPECT_NEAR(camera.pitch, -1.0463f, 1e-3f);  // from the unshaken view
    }
    EXPECT_EQ(shakenFrames, 4);  // at 30 frames a second the phase passes 3.14 in the 4th frame
    EXPECT_EQ(camera.shaking, 0);
    EXPECT_TRUE(SameMatrix(View(), still));
    EXPECT_EQ(camera.shakeAmplitude.y, 2.0f);

    // A new shake while one runs starts again from phase 0.
    camera.StartShake({0, 1, 0});
    // Two updates move the phase off 0 without ending the shake, so the 0 expected below can only
    // come from the restart.
    Look(eye, target);
    Look(eye, target);
    camera.StartShake({0, 1, 0});
    EXPECT_EQ(camera.shakePhase, 0.0f);
    EXPECT_EQ(camera.shaking, 1);
}

}  // namespace
