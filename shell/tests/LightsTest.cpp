/*
 * Tests the list of lights and what it sends to the device. Room is reserved first, lights are
 * added up to that room, and Apply then sends each one to the slot of its index. A headless device
 * records the calls for comparison.
 */
#include "shell/Lights.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(LightList, SceneLightReachesTheDeviceExactly)
{
    testsupport::HeadlessDevice device;
    shell::LightList lights;
    lights.Reserve(1);
    shell::AddSceneLight(lights);
    lights.Apply();

    D3DLIGHT9 expected{};  // every field not set below is 0
    expected.Type = D3DLIGHT_DIRECTIONAL;
    expected.Diffuse = {2.0f, 2.0f, 2.0f, 2.0f};
    expected.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
    expected.Ambient = {0.2f, 0.2f, 0.2f, 0.2f};
    // The direction arrives as given, not scaled to unit length.
    expected.Direction = {1.5f, -1.0f, 1.5f};

    const auto& calls = device.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "SetLight");
    EXPECT_EQ(calls[0].args, std::vector<double>{0});
    // Compares the whole structure, so a stray value in a field the light does not use fails too.
    EXPECT_EQ(0, std::memcmp(&calls[0].light, &expected, sizeof expected));
    EXPECT_EQ(calls[1].name, "LightEnable");
    EXPECT_EQ(calls[1].args, (std::vector<double>{0, 1}));
    // The global ambient is never touched: the light's own ambient is the only one.
    for (const auto& call : calls) EXPECT_NE(call.name, "SetRenderState");
}

TEST(LightList, ALightThatIsNotExactlyOnOnlyDisablesItsSlot)
{
    // Only 1 counts as on; 2 and 255 are not zero but still mean off.
    for (uint8_t enabled : {0, 2, 255}) {
        testsupport::HeadlessDevice device;
        shell::LightList lights;
        lights.Reserve(2);
        shell::AddSceneLight(lights);
        shell::AddSceneLight(lights);
        lights.definitions[1].enabled = enabled;
        lights.Apply();

        const auto enables = device.CallsNamed("LightEnable");
        ASSERT_EQ(enables.size(), 2u);
        // Slot 1 gets an explicit disable, so a light left on there earlier goes out, but no
        // SetLight.
        EXPECT_EQ(enables[1].args, (std::vector<double>{1, 0})) << int(enabled);
        EXPECT_EQ(device.CallsNamed("SetLight").size(), 1u) << int(enabled);
    }
}

TEST(LightList, NeverGrowsPastItsRoomAndAppliesNothingWhenEmpty)
{
    testsupport::HeadlessDevice device;
    shell::LightList lights;
    EXPECT_FALSE(lights.AddDirectional({}, {}, {}, {}));  // nothing reserved yet
    lights.Reserve(1);
    // There is room for one light but none was added, so no call is made.
    lights.Apply();
    EXPECT_TRUE(device.Calls().empty());

    EXPECT_TRUE(lights.AddDirectional({0, -1, 0}, {}, {}, {}));
    // A full list refuses the light and keeps its count.
    EXPECT_FALSE(lights.AddDirectional({0, -1, 0}, {}, {}, {}));
    EXPECT_EQ(lights.count, 1);

    lights.Free();
    EXPECT_EQ(lights.count, 0);
    lights.Apply();
    EXPECT_TRUE(device.Calls().empty());
}

}  // namespace
