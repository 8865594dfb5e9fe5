// Which texture a panel's `frame` picks: its integer part, truncated toward
// zero, so a frame between -1 and 0 shows the first one.
#include "overlay/ScreenPanel.h"

#include "overlay/tests/DrawFixtures.h"
#include "shell/Graphics.h"
#include "shell/Log.h"

#include <gtest/gtest.h>

namespace {

// With one frame added, a textured draw can only show that frame, and a null texture means that
// the number named no slot.
TEST(PanelFrame, AFrameAboveMinusOneTruncatesToTheFirstFrame)
{
    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
    testsupport::HeadlessDevice device;
    g_graphicsSettings = FixedGraphicsSettings();
    LogStart();
    dir.Write("first.bmp", fixtures::SolidBmp(4, 4, 0x336699));
    ScreenPanel panel;
    panel.CreatePanel(64, 32, 1);
    panel.AddFrame("first.bmp", {});

    // The values close in on the limit from both sides: -0.99 converts to 0, while -1 is refused
    // by FrameTexture's range test before it is converted.
    const struct {
        float frame;
        bool textured;
    } cases[] = {{0.0f, true}, {-0.5f, true}, {-0.99f, true}, {-1.0f, false}, {-1.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        panel.frame = c.frame;
        // ExpectScreenDraw wants exactly three calls, so those of the previous case have to go.
        device.ClearCalls();
        panel.Draw();
        const IDirect3DTexture9* texture = fixtures::ExpectScreenDraw(device.Calls(), D3DPT_TRIANGLEFAN, 2);
        EXPECT_EQ(texture != nullptr, c.textured);
        EXPECT_EQ(panel.frame, c.frame) << "a frame below the count is kept";
    }
    panel.Release();
}

}  // namespace
