// Where each digit key puts the camera: the eye and target of its preset,
// and a view transform that looks from that eye at that target.
#include "math/MathUtil.h"
#include "scene/Camera.h"
#include "testsupport/TestDriver.h"

#include <gtest/gtest.h>

using namespace math;

namespace {

struct Place {
    int key;
    Vector3 eye, target;
};

const Place kPlaces[] = {
    {DIK_1, {75, 164, 165}, {65, 74, 111}},  {DIK_2, {84, 170, 148}, {76, 75, 103}},
    {DIK_3, {59, 215, 75}, {59, 110, 66}},   {DIK_4, {56, 147, 147}, {56, 0, 62}},
    {DIK_5, {-4, 149, 178}, {25, 65, 121}},  {DIK_6, {143, 127, 146}, {101, 44, 96}},
    {DIK_7, {-2, 70, 176}, {45, 22, 95}},
};

// The last view transform the device was given.
Matrix4 LastView(const IDirect3DDevice9& device)
{
    Matrix4 view = IdentityMatrix();
    for (const platform::DeviceCall& call : testsupport::RecordedCalls(device))
        if (call.name == "SetTransform" && call.args[0] == double(D3DTS_VIEW)) view = call.matrix;
    return view;
}

TEST(CameraPresetPlaces, EachDigitKeyLooksFromItsEyeAtItsTarget)
{
    TestDriver driver;
    *loop::g_modeFlags.inMenu = 0;
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.key);
        driver.Frame({place.key});
        EXPECT_EQ(scene::g_camera.eye.x, place.eye.x);
        EXPECT_EQ(scene::g_camera.eye.y, place.eye.y);
        EXPECT_EQ(scene::g_camera.eye.z, place.eye.z);
        EXPECT_EQ(scene::g_camera.target.x, place.target.x);
        EXPECT_EQ(scene::g_camera.target.y, place.target.y);
        EXPECT_EQ(scene::g_camera.target.z, place.target.z);

        // In view space the eye is the origin and the target lies straight ahead.
        testsupport::ClearRecordedCalls(driver.Device());
        driver.Frame();
        const Matrix4 view = LastView(driver.Device());
        const Vector3 eye = TransformPoint(place.eye, view);
        const Vector3 target = TransformPoint(place.target, view);
        const float distance = Vec3Distance(place.eye, place.target);
        EXPECT_NEAR(Vec3Length(eye), 0.0f, 1e-3f);
        EXPECT_NEAR(target.x, 0.0f, 1e-3f);
        EXPECT_NEAR(target.y, 0.0f, 1e-3f);
        EXPECT_NEAR(target.z, distance, 1e-3f);
    }
}

}  // namespace
