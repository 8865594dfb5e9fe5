// The real game binary under a private X server: it opens its window, presents
// frames cleared to the back colour, and ends with exit code 0 when the window
// manager asks its window to close.
#include "shell/Graphics.h"
#include "shell/Window.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines macros (None, Bool, ...) that its headers would meet.
#include "shell/loop/tests/RealGame.h"

namespace {

using namespace realgame;

TEST(RealWindow, PresentsTheClearColourAndClosesWithExitCodeZero)
{
    testsupport::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.Running()) << "Xvfb did not start";
    XClient x;
    ASSERT_TRUE(x.Connected());
    const unsigned long clearColour = BackColorARGB(FixedGraphicsSettings()) & 0xFFFFFF;
    constexpr int kSquare = 32;
    x.PaintDesktop(clearColour ^ 0xFFFFFF);  // anything but the clear colour
    ASSERT_FALSE(x.ScreenHasSquareOf(clearColour, kSquare));

    testsupport::TempDir game;
    CopyGameData(game.Path());
    const pid_t pid = StartGame(game.Path());
    ASSERT_GT(pid, 0);

    std::optional<Window> window;
    const bool opened = WaitFor(20s, [&] { return (window = x.FindWindow(kWindowTitle)).has_value(); });
    const bool presented = opened && WaitFor(20s, [&] { return x.ScreenHasSquareOf(clearColour, kSquare); });
    if (opened) x.SendDeleteWindow(*window);
    const std::optional<int> status = WaitForExit(pid, 20s);

    EXPECT_TRUE(opened) << "no window titled " << kWindowTitle;
    EXPECT_TRUE(presented) << "no frame of the clear colour on the screen";
    ASSERT_TRUE(status.has_value()) << "the game did not end after its window was closed";
    EXPECT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_NE(ReadText(game.Path() / "log.txt").find("inicializacia g_pD3D uspesna\n"), std::string::npos);
}

}  // namespace
