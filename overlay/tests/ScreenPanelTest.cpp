/*
 * Checks a panel's geometry, colour, frame choice and logging, and the guard that turns depth
 * states off for flat pages. The panel tests set public fields, draw, and read back the recorded
 * device call, because a draw is what carries those fields into the vertices. Two frames, one
 * loading and one failing, separate a textured draw from an untextured one. Expected corners
 * include the small shift that comes from using 3.14 for a half turn.
 */
#include "overlay/ScreenPanel.h"

#include "math/MathUtil.h"
#include "overlay/tests/DrawFixtures.h"
#include "shell/Graphics.h"
#include "shell/Log.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace math;

namespace {

class ScreenPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::g_graphicsSettings = shell::FixedGraphicsSettings();
        shell::LogStart();
        // The file must exist before a test adds it as a frame; "missing.bmp" is never written, so
        // loading it fails.
        dir.Write("good.bmp", fixtures::SolidBmp(512, 2, 0x336699));  // a full mip chain has 10 levels
    }

    // The one panel draw recorded since the calls were last cleared.
    platform::DeviceCall OnlyDraw() const
    {
        // The draw is returned by value, so it outlives the local list. When there is none, the
        // empty call carries no vertices and the expectation has already failed.
        const auto draws = device.CallsNamed("DrawPrimitiveUP");
        EXPECT_EQ(draws.size(), 1u);
        return draws.empty() ? platform::DeviceCall{} : draws.front();
    }

    // Reverse destruction takes the panel first, then the device, then the working directory and
    // last the directory itself.
    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
    testsupport::HeadlessDevice device;
    overlay::ScreenPanel panel;  // after the device, so it releases its textures first
};

// One panel setup and the corners its draw should send, in pixels after the rotation.
struct CornerCase {
    float width, height;
    Vector3 center;
    float rotation;
    Vector3 expected[4];  // top left, top right, bottom right, bottom left
};

TEST_F(ScreenPanelTest, CornersTurnAroundTheCentreWithTheHalfTurnOf314)
{
    // The real quarter turn, not 1.57: `rotation` is added as it is, and 3.14 enters just for
    // corners above the centre. The case using it has height 0, so its corners lie level with the
    // centre and come out exact.
    const float quarter = std::numbers::pi_v<float> / 2;
    const CornerCase cases[] = {
        // Full screen: the bottom corners are exact, the top ones shifted by the 3.14.
        {800, 600, {400, 300, 0}, 0, {{0.478f, -0.637f, 0}, {800.477f, 0.637f, 0}, {800, 600, 0}, {0, 600, 0}}},
        {100, 50, {200, 100, 0}, 0, {{150.04f, 74.92f, 0}, {250.04f, 75.08f, 0}, {250, 125, 0}, {150, 125, 0}}},
        // A quarter turn moves the point 10 px right of the centre to 10 px above it.
        {20, 0, {100, 100, 0}, quarter, {{100, 110, 0}, {100, 90, 0}, {100, 90, 0}, {100, 110, 0}}},
        // A panel of no size stays on its centre.
        {0, 0, {30, 40, 0}, 0, {{30, 40, 0}, {30, 40, 0}, {30, 40, 0}, {30, 40, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " rotation " << c.rotation);
        overlay::ScreenPanel p;
        p.CreatePanel(c.width, c.height, 1);
        // Set after CreatePanel, so the expected corners appear only if Draw rebuilds the quad.
        p.center = c.center;
        p.rotation = c.rotation;
        device.ClearCalls();
        p.Draw();
        const auto vertices = fixtures::DrawnVertices<overlay::ScreenVertex>(OnlyDraw());
        // The panel stores six vertices, but the draw sends the four that the fan needs.
        ASSERT_EQ(vertices.size(), 4u);  // a fan of two triangles
        // The coordinates stay with their corners whatever the rotation, so the picture turns with
        // the panel.
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            // The tolerance is tight enough to tell 3.14 from pi: at 800 x 600 the corners lie 500
            // pixels from the centre and the top ones move by about 0.8 pixels.
            EXPECT_NEAR(vertices[i].x, c.expected[i].x, 0.01f) << "corner " << i;
            EXPECT_NEAR(vertices[i].y, c.expected[i].y, 0.01f) << "corner " << i;
            EXPECT_EQ(vertices[i].z, 0.0f);
            EXPECT_EQ(vertices[i].rhw, 1.0f);
            EXPECT_EQ(vertices[i].u, uv[i][0]);
            EXPECT_EQ(vertices[i].v, uv[i][1]);
        }
    }
}

TEST_F(ScreenPanelTest, PositionIsAFractionOfTheBackBuffer)
{
    // The back buffer is 800 x 600 here. The panel was never created: placing it needs just the
    // settings.
    panel.SetPosition(0.5f, 0.5f);
    EXPECT_EQ(panel.center.x, 400.0f);
    EXPECT_EQ(panel.center.y, 300.0f);
    // A centre on the bottom edge is accepted as it is; nothing is clamped to keep the panel on
    // the screen.
    panel.SetPosition(0.25f, 1.0f);
    EXPECT_EQ(panel.center.x, 200.0f);
    EXPECT_EQ(panel.center.y, 600.0f);
}

TEST_F(ScreenPanelTest, ColourPacksIntoEveryCorner)
{
    // The packed value holds alpha in the top byte, then red, green and blue. One half becomes
    // 0x80, since 127.5 rounds up.
    const struct {
        Color color;
        uint32_t packed;
    } cases[] = {
        {{255, 255, 255, 255}, 0xFFFFFFFFu},  // the default: opaque white
        {{1, 1, 1, 0.5f}, 0x80FFFFFFu},
        {{1, 0, 0.5f, 0}, 0x00FF0080u},
    };
    panel.CreatePanel(10, 10, 1);
    // The default channels are 255, not 1, and still pack to full white, as values of 1 or more
    // do.
    EXPECT_EQ(PackColor(panel.color), 0xFFFFFFFFu);
    for (const auto& c : cases) {
        // The panel is not created again, so the new colour has to reach the vertices through
        // Draw.
        panel.color = c.color;
        device.ClearCalls();
        panel.Draw();
        for (const overlay::ScreenVertex& vertex : fixtures::DrawnVertices<overlay::ScreenVertex>(OnlyDraw()))
            EXPECT_EQ(vertex.diffuse, c.packed);
    }
}

TEST_F(ScreenPanelTest, DrawsTheFrameOfTheIntegerPartAndFailedFramesUntextured)
{
    panel.CreatePanel(64, 32, 2);
    panel.AddFrame("good.bmp", {});
    // Takes slot 1 although the load fails, so both slots are used up and the count is 2.
    panel.AddFrame("missing.bmp", {});
    EXPECT_EQ(panel.FrameCount(), 2);

    const struct {
        float frame;
        bool textured;
        float frameAfter;
    } cases[] = {
        {0.0f, true, 0.0f},
        {1.9f, false, 1.9f},  // the failed frame
        {2.0f, false, 2.0f},  // equal to the count: no slot
        {2.5f, true, 0.0f},   // above the count: back to frame 0
        {-0.5f, true, -0.5f},  // truncated toward zero: the first frame
        {-1.0f, false, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        // Assigned anew for each case, because Draw may have reset the field in the one before.
        panel.frame = c.frame;
        device.ClearCalls();
        panel.Draw();
        const IDirect3DTexture9* texture = fixtures::ExpectScreenDraw(device.Calls(), D3DPT_TRIANGLEFAN, 2);
        EXPECT_EQ(texture != nullptr, c.textured);
        if (texture) {
            // 512 texels halve nine times down to 1, which makes ten levels with the full size, so
            // the bound texture is the one from good.bmp.
            EXPECT_EQ(texture->LevelCount(), 10u);
        }
        // Just 2.5 is written back as 0. The other values stay as set, even those that name no
        // slot.
        EXPECT_EQ(panel.frame, c.frameAfter);
    }
}

TEST_F(ScreenPanelTest, FlatPageDrawsWithoutDepthAndPutsBackTheDepthStatesItFound)
{
    const auto state = [&](D3DRENDERSTATETYPE type) {
        DWORD value = 0;
        device.Device().GetRenderState(type, &value);
        return value;
    };
    // With all four combinations, a guard that put back fixed values instead of the ones it found
    // would fail.
    const DWORD found[][2] = {{TRUE, TRUE}, {TRUE, FALSE}, {FALSE, TRUE}, {FALSE, FALSE}};  // test, writes
    for (const auto& [depthTest, depthWrite] : found) {
        SCOPED_TRACE(testing::Message() << "test " << depthTest << ", writes " << depthWrite);
        device.Device().SetRenderState(D3DRS_ZENABLE, depthTest);
        device.Device().SetRenderState(D3DRS_ZWRITEENABLE, depthWrite);
        {
            // Lives until the end of the inner block, so the checks after that block see the
            // states its destructor restored.
            const overlay::FlatPageStates flatPage;
            EXPECT_EQ(state(D3DRS_ZENABLE), DWORD(FALSE));
            EXPECT_EQ(state(D3DRS_ZWRITEENABLE), DWORD(FALSE));
        }
        EXPECT_EQ(state(D3DRS_ZENABLE), depthTest);
        EXPECT_EQ(state(D3DRS_ZWRITEENABLE), depthWrite);
    }
}

TEST_F(ScreenPanelTest, LogsEachFrameAndRefusesFramesBeyondItsCapacity)
{
    panel.CreatePanel(64, 32, 2);
    panel.AddFrame("good.bmp", {});
    panel.AddFrame("missing.bmp", {});
    // The file would load, so the refusal comes from the full panel alone. The log still shows its
    // number, 2, because AddFrame logs before it checks for room.
    panel.AddFrame("good.bmp", {});
    EXPECT_EQ(panel.FrameCount(), 2);
    // One texture lives: the failed frame holds none, and the refused one was never loaded.
    EXPECT_EQ(device.Device().LiveTextures(), 1);
    EXPECT_EQ(fixtures::LogLinesAfterBanner(dir), (std::vector<std::string>{
                                                      "Vytvaram 2D Panel NumFrames: 2",
                                                      "  AddFrame: 0 good.bmp",
                                                      "  Textura vytvorena",
                                                      "  AddFrame: 1 missing.bmp",
                                                      "  chyba pri vytvarani textury: missing.bmp",
                                                      "  AddFrame: 2 good.bmp",
                                                      "  chyba: panel ma miesto len pre 2 textury",
                                                  }));
    // The panel object still exists here, so the count drops to zero through Release and not
    // through the destructor.
    panel.Release();
    EXPECT_EQ(device.Device().LiveTextures(), 0);
}

}  // namespace
