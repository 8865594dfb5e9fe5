// Real windows: the message pump over the window system's events, full screen
// and Alt+Enter, and where the letter-boxed picture lands.
#include "shell/tests/PlatformTestWindow.h"

#include "shell/platform/sdl_window.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using platformtest::PushAltEnter;
using platformtest::SeenMessages;

// Drives real windows on an X server through Win32-style calls and checks the outcome from three
// sides: the messages the window procedure recorded, what SDL says of the window, and screenshots
// of the desktop. OpenWindow and OpenDevice come from the base fixture and may skip the test,
// which ends only the helper, so each body asks IsSkipped and returns before it touches the
// window. PumpAll then drains the events of opening, so that what is checked later comes from the
// test's own action. The last two tests need no window system: one checks the scaling arithmetic,
// the other the headless mode.
class PlatformWindowTest : public platformtest::RealWindowTest {};

TEST_F(PlatformWindowTest, CloseRequestsEndInTheQuitMessage)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas can't capture; the window is passed in because
        // each pass opens a new one.
        void (*request)(HWND);
    };
    const Case cases[] = {
        {"window closed", [](HWND window) {
             SDL_Event close{};
             close.type = SDL_WINDOWEVENT;
             close.window.event = SDL_WINDOWEVENT_CLOSE;
             close.window.windowID = SDL_GetWindowID(platform::SdlWindowOf(window));
             SDL_PushEvent(&close);
         }},
        {"interrupt (Ctrl+C)", [](HWND) { std::raise(SIGINT); }},
    };
    for (const Case& c : cases) {
        OpenWindow(false);
        if (IsSkipped()) return;
        PumpAll();
        SeenMessages().clear();
        // std::raise returns only once the signal handler has run, so both requests are already
        // made when PumpAll starts.
        c.request(m_window);
        EXPECT_EQ(PumpAll(), 0) << c.name;
        // The next line reads size() - 2, which is unsigned and would wrap round to a huge index
        // with fewer than two messages.
        ASSERT_GE(SeenMessages().size(), 2u) << c.name;
        EXPECT_EQ(SeenMessages()[SeenMessages().size() - 2], WM_CLOSE) << c.name;
        EXPECT_EQ(SeenMessages().back(), WM_DESTROY) << c.name;
        EXPECT_EQ(m_window, nullptr) << c.name;
        // Called by hand so that the next case starts without this one's window. gtest calls it
        // again after the body, so it must bear being run twice.
        TearDown();
    }
}

// Two events allow exactly two removals. The first peek leaves its event in place, so both
// removals still succeed and only the fourth call finds nothing. An event that means nothing to
// the window is still reported, as WM_NULL.
TEST_F(PlatformWindowTest, AMessageIsWaitingExactlyWhenAnEventIs)
{
    OpenWindow(false);
    if (IsSkipped()) return;
    PumpAll();
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
    SDL_PushEvent(&event);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, 0));  // not removed: it stays first
    EXPECT_EQ(msg.message, WM_NULL);
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(PlatformWindowTest, PopupIsFullScreenAndAltEnterToggles)
{
    OpenWindow(true);
    if (IsSkipped()) return;
    PumpAll();
    EXPECT_TRUE(IsFullScreenWindow(m_window));
    PushAltEnter(m_window);
    PumpAll();
    EXPECT_FALSE(IsFullScreenWindow(m_window));
    // Leaving full screen must give the window its own 800 x 600 back, not the size of the desktop
    // it covered.
    int width = 0, height = 0;
    SDL_GetWindowSize(platform::SdlWindowOf(m_window), &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    PushAltEnter(m_window);
    PumpAll();
    EXPECT_TRUE(IsFullScreenWindow(m_window));
}

TEST_F(PlatformWindowTest, CursorPositionIsInBackBufferPixels)
{
    OpenWindow(true);  // 1024 x 768 desktop: the picture is scaled by 1.28
    if (IsSkipped()) return;
    PumpAll();
    SDL_WarpMouseInWindow(platform::SdlWindowOf(m_window), 512, 384);
    // The warp reaches the program as an event, so it is pumped before the position is asked for.
    // 512 / 1.28 = 400 and 384 / 1.28 = 300.
    PumpAll();
    POINT cursor;
    ASSERT_TRUE(GetCursorPos(&cursor));
    ASSERT_TRUE(ScreenToClient(m_window, &cursor));
    EXPECT_EQ(cursor.x, 400);
    EXPECT_EQ(cursor.y, 300);
}

// What the X server shows, as 0xRRGGBB (a screenshot through ImageMagick).
class Screenshot {
public:
    // Any failure (no pipe, another header, too few bytes) leaves m_pixels empty, which Taken
    // reports; check it before calling At.
    explicit Screenshot(const testsupport::XvfbServer& server)
    {
        const std::string command = "DISPLAY=" + server.Display() + " import -window root -depth 8 ppm:-";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return;
        int maximum = 0;
        // A maximum of 255 means one byte per channel, which the size of the buffer below relies
        // on.
        if (std::fscanf(pipe, "P6 %d %d %d", &m_width, &m_height, &maximum) == 3 && maximum == 255) {
            // Takes the single whitespace byte that ends the header. A space in the scanf format
            // would also swallow leading pixel bytes that happen to look like whitespace.
            std::fgetc(pipe);
            std::vector<unsigned char> rgb(size_t(m_width) * size_t(m_height) * 3);
            if (std::fread(rgb.data(), 1, rgb.size(), pipe) == rgb.size())
                for (size_t i = 0; i < rgb.size(); i += 3)
                    m_pixels.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
        }
        pclose(pipe);
    }
    bool Taken() const { return !m_pixels.empty(); }
    // Rows follow one another: (1022, 766) on a 1024 wide screen is 766 * 1024 + 1022 = 785406. An
    // index past the end throws, but an x past the width reads from the next row.
    uint32_t At(int x, int y) const { return m_pixels.at(size_t(y) * size_t(m_width) + size_t(x)); }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
};

TEST_F(PlatformWindowTest, PresentScalesThePictureToTheDesktopOrShowsItInAWindow)
{
    OpenDevice(true);
    if (IsSkipped()) return;
    constexpr D3DCOLOR kColor = 0xFF3366CC;
    // Pumps first so that a pushed Alt+Enter takes effect before the frame is drawn, and waits
    // afterwards to give the X server time to show it.
    auto presentFrame = [this] {
        PumpAll();
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kColor, 1.0f, 0);
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
        SDL_Delay(100);
    };
    presentFrame();
    const Screenshot fullScreen(*m_xvfb);  // 1024 x 768: the picture scaled by 1.28, no bars
    ASSERT_TRUE(fullScreen.Taken());
    // The screenshot has no alpha, so the mask drops it from the colour. The two points lie one
    // pixel in from opposite corners.
    EXPECT_EQ(fullScreen.At(1, 1), kColor & 0xFFFFFF);
    EXPECT_EQ(fullScreen.At(1022, 766), kColor & 0xFFFFFF);

    PushAltEnter(m_window);
    presentFrame();
    // The window's left edge is at (1024 - 800) / 2 = 112 and its top at (768 - 600) / 2 = 84, so
    // it covers 112 to 911 and 84 to 683. (113, 85) and (910, 682) are just inside, (913, 685)
    // just outside.
    const Screenshot windowed(*m_xvfb);  // 800 x 600 in the middle of the desktop
    ASSERT_TRUE(windowed.Taken());
    EXPECT_EQ(windowed.At(1, 1), 0u);
    EXPECT_EQ(windowed.At(113, 85), kColor & 0xFFFFFF);
    EXPECT_EQ(windowed.At(910, 682), kColor & 0xFFFFFF);
    EXPECT_EQ(windowed.At(913, 685), 0u);
}

TEST_F(PlatformWindowTest, ReadBackIsTheFrameLastDrawnBeforeAndAfterPresent)
{
    // A full-screen window on the 1024 x 768 desktop shows the back buffer
    // scaled; a window of 800 x 600 shows it as it is, drawn in the window itself.
    for (const bool fullScreen : {true, false}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "window");
        OpenDevice(fullScreen);
        if (IsSkipped()) return;
        PumpAll();
        // The second colour shows that a read gives the new frame and not the one left from the
        // pass before.
        for (const D3DCOLOR color : {0xFF3366CCu, 0xFFCC6633u}) {
            m_device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
            // Row 400, column 300 of the 800 wide back buffer, whatever size the window has.
            EXPECT_EQ(m_device->ReadBackBuffer().at(400 * 800 + 300), color);
            m_device->Present(nullptr, nullptr, nullptr, nullptr);
            EXPECT_EQ(m_device->ReadBackBuffer().at(400 * 800 + 300), color);
        }
        TearDown();
        // Cleared so that the next pass, and gtest's own TearDown after the body, don't meet the
        // objects of this one.
        m_device = nullptr;
        m_d3d = nullptr;
        m_window = nullptr;
    }
}

TEST(PlatformFitPicture, ScalesToFitAndCentres)
{
    struct Case {
        int areaWidth, areaHeight;
        platform::PictureRect expected;
    };
    // The smaller of the two ratios sets the scale: 1920 x 1080 gives min(2.4, 1.8) = 1.8, so 1440
    // x 1080 with (1920 - 1440) / 2 = 240 at each side. An area with no width gives an empty
    // rectangle.
    const Case cases[] = {
        {800, 600, {0, 0, 800, 600}},       {1024, 768, {0, 0, 1024, 768}},
        {1920, 1080, {240, 0, 1440, 1080}}, {1280, 1024, {0, 32, 1280, 960}},
        {800, 1000, {0, 200, 800, 600}},    {0, 600, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const platform::PictureRect fit = platform::FitPicture(c.areaWidth, c.areaHeight, 800, 600);
        EXPECT_EQ(fit.x, c.expected.x) << c.areaWidth << " x " << c.areaHeight;
        EXPECT_EQ(fit.y, c.expected.y) << c.areaWidth << " x " << c.areaHeight;
        EXPECT_EQ(fit.width, c.expected.width) << c.areaWidth << " x " << c.areaHeight;
        EXPECT_EQ(fit.height, c.expected.height) << c.areaWidth << " x " << c.areaHeight;
    }
}

TEST(PlatformHeadlessWindow, OpensNoWindowSystem)
{
    SetDeviceMode(DeviceMode::Headless);
    WNDCLASSEXA windowClass;
    windowClass.lpfnWndProc = platformtest::RecordingWindowProc;
    windowClass.lpszClassName = platformtest::kClassName;
    RegisterClassExA(&windowClass);
    HWND window = CreateWindowExA(0, platformtest::kClassName, platformtest::kClassName, WS_POPUP, 0, 0, 800, 600,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::SdlWindowOf(window), nullptr);
    // SDL's state belongs to the whole process, so a test that ran earlier and left video started
    // would fail this too.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    SeenMessages().clear();
    EXPECT_EQ(DefWindowProcA(window, WM_CLOSE, 0, 0), 0);  // the default close destroys the window
    // WM_DESTROY arrives within the call itself, without a pump; WM_QUIT waits in the queue for
    // the peek below.
    ASSERT_EQ(SeenMessages().size(), 1u);
    EXPECT_EQ(SeenMessages()[0], WM_DESTROY);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_FALSE(DestroyWindow(window));  // already gone
    UnregisterClassA(platformtest::kClassName, nullptr);
    // The mode is not tied to this window, so it is put back for the tests that follow.
    SetDeviceMode(DeviceMode::OpenGL);
}

}  // namespace
