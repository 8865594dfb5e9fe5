// Real windows: the message pump over the window system's events, full screen
// and Alt+Enter, and where the letter-boxed picture lands.
#include "shell/tests/PlatformTestWindow.h"

#include "shell/platform/sdl_window.h"

#include <SDL.h>

#include <csignal>

namespace {

using platformtest::SeenMessages;

class PlatformWindowTest : public platformtest::RealWindowTest {};

TEST_F(PlatformWindowTest, CloseRequestsEndInTheQuitMessage)
{
    struct Case {
        const char* name;
        void (*request)(HWND);
    };
    const Case cases[] = {
        {"window closed", [](HWND window) {
             SDL_Event close{};
             close.type = SDL_WINDOWEVENT;
             close.window.event = SDL_WINDOWEVENT_CLOSE;
             close.window.windowID = SDL_GetWindowID(SdlWindowOf(window));
             SDL_PushEvent(&close);
         }},
        {"interrupt (Ctrl+C)", [](HWND) { std::raise(SIGINT); }},
    };
    for (const Case& c : cases) {
        OpenWindow(false);
        if (IsSkipped()) return;
        PumpAll();
        SeenMessages().clear();
        c.request(m_window);
        EXPECT_EQ(PumpAll(), 0) << c.name;
        ASSERT_GE(SeenMessages().size(), 2u) << c.name;
        EXPECT_EQ(SeenMessages()[SeenMessages().size() - 2], WM_CLOSE) << c.name;
        EXPECT_EQ(SeenMessages().back(), WM_DESTROY) << c.name;
        EXPECT_EQ(m_window, nullptr) << c.name;
        TearDown();
    }
}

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
    SDL_Event altEnter{};
    altEnter.type = SDL_KEYDOWN;
    altEnter.key.windowID = SDL_GetWindowID(SdlWindowOf(m_window));
    altEnter.key.keysym.scancode = SDL_SCANCODE_RETURN;
    altEnter.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&altEnter);
    PumpAll();
    EXPECT_FALSE(IsFullScreenWindow(m_window));
    int width = 0, height = 0;
    SDL_GetWindowSize(SdlWindowOf(m_window), &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    SDL_PushEvent(&altEnter);
    PumpAll();
    EXPECT_TRUE(IsFullScreenWindow(m_window));
}

TEST_F(PlatformWindowTest, CursorPositionIsInBackBufferPixels)
{
    OpenWindow(true);  // 1024 x 768 desktop: the picture is scaled by 1.28
    if (IsSkipped()) return;
    PumpAll();
    SDL_WarpMouseInWindow(SdlWindowOf(m_window), 512, 384);
    PumpAll();
    POINT cursor;
    ASSERT_TRUE(GetCursorPos(&cursor));
    ASSERT_TRUE(ScreenToClient(m_window, &cursor));
    EXPECT_EQ(cursor.x, 400);
    EXPECT_EQ(cursor.y, 300);
}

TEST(PlatformFitPicture, ScalesToFitAndCentres)
{
    struct Case {
        int areaWidth, areaHeight;
        PictureRect expected;
    };
    const Case cases[] = {
        {800, 600, {0, 0, 800, 600}},       {1024, 768, {0, 0, 1024, 768}},
        {1920, 1080, {240, 0, 1440, 1080}}, {1280, 1024, {0, 32, 1280, 960}},
        {800, 1000, {0, 200, 800, 600}},    {0, 600, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const PictureRect fit = FitPicture(c.areaWidth, c.areaHeight, 800, 600);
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
    EXPECT_EQ(SdlWindowOf(window), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    SeenMessages().clear();
    EXPECT_EQ(DefWindowProcA(window, WM_CLOSE, 0, 0), 0);  // the default close destroys the window
    ASSERT_EQ(SeenMessages().size(), 1u);
    EXPECT_EQ(SeenMessages()[0], WM_DESTROY);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_FALSE(DestroyWindow(window));  // already gone
    UnregisterClassA(platformtest::kClassName, nullptr);
    SetDeviceMode(DeviceMode::OpenGL);
}

}  // namespace
