// Windows and the message queue. With the OpenGL device mode a window is an
// SDL window and the pump turns SDL's events into messages; headless, a
// window is only a record and the queue holds what the program posts.
#include "shell/platform/d3d9.h"
#include "shell/platform/sdl_window.h"
#include "shell/platform/win.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct PlatformWindow {
    std::string className;
    int width = 0;   // the size asked for, which is also the picture's: back-buffer pixels
    int height = 0;
    SDL_Window* sdl = nullptr;
    // Full screen with no window manager to ask for it: a borderless window
    // over the whole desktop, which is what full screen looks like there.
    bool coversDesktop = false;
};

namespace {
// The game reads keys, never text, yet SDL opens an X input method, and
// libX11 then parses the locale's whole table of compose sequences (15-30 ms
// before the first window here). An empty table spares that. It is set
// before main, while no other thread can be reading the environment; a
// compose file the user named is kept.
const bool g_composeTableSkipped = setenv("XCOMPOSEFILE", "/dev/null", 0) == 0;

std::map<std::string, WNDPROC> g_classes;
std::deque<MSG> g_queue;
std::vector<HWND> g_windows;  // the live ones, in creation order
PlatformWindow g_desktop;
int g_cursorCount = 0;

bool IsLive(HWND window) { return std::find(g_windows.begin(), g_windows.end(), window) != g_windows.end(); }

LRESULT SendToProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = g_classes.find(window->className);
    if (it == g_classes.end() || !it->second) return 0;
    return it->second(window, message, wParam, lParam);
}

// Full screen starts from a window that already covers the desktop: with no
// window manager to grant the full-screen request (a bare X server, as under
// xvfb-run) the window keeps its own size, which must then be the desktop's.
SDL_Rect DesktopBounds()
{
    SDL_Rect bounds{0, 0, 800, 600};
    SDL_GetDisplayBounds(0, &bounds);
    return bounds;
}

// For a window already over the whole desktop. A window manager is asked
// for full screen (granted when the window shows, or at once if it shows
// already). With none, SDL would wait 0.1 s for an answer that never comes,
// so the borderless window over the desktop stands as the full-screen one.
void AskForFullScreen(PlatformWindow& window)
{
    if (platform::WindowManagerRuns(window.sdl)) {
        SDL_SetWindowBordered(window.sdl, SDL_TRUE);
        SDL_SetWindowFullscreen(window.sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowBordered(window.sdl, SDL_FALSE);
        window.coversDesktop = true;
    }
}

bool IsFullScreen(const PlatformWindow& window)
{
    return window.coversDesktop || (SDL_GetWindowFlags(window.sdl) & SDL_WINDOW_FULLSCREEN);
}

// With no X or Wayland display SDL falls back to a driver that draws into
// memory: the game would then run unseen, using the processor, and report
// success. Such a driver stands only when it was asked for by name.
bool ShowsOnAScreen()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)) return true;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked && std::strstr(asked, driver) != nullptr;
}

bool OpenSdlWindow(PlatformWindow& window, const char* title, DWORD style)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "No window: %s\n", SDL_GetError());
        return false;
    }
    if (!ShowsOnAScreen()) {
        std::fprintf(stderr, "No window: no display to show it on (neither DISPLAY nor WAYLAND_DISPLAY names one)\n");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // The device draws straight into the window when the window shows the
    // back buffer unscaled, so the window has a depth buffer like the
    // offscreen one's, and no alpha, like the 16-bit back buffer.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    const bool fullScreen = (style & WS_POPUP) != 0;
    const Uint32 flags =
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | (fullScreen ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE);
    constexpr int kCentred = SDL_WINDOWPOS_CENTERED;
    const SDL_Rect place = fullScreen ? DesktopBounds() : SDL_Rect{kCentred, kCentred, window.width, window.height};
    window.sdl = SDL_CreateWindow(title ? title : "", place.x, place.y, place.w, place.h, flags);
    if (!window.sdl) {
        std::fprintf(stderr, "No window: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (fullScreen) AskForFullScreen(window);
    SDL_StopTextInput();  // keys are read as scan codes; no text input, no input method
    return true;
}

HWND WindowOfSdlId(Uint32 id)
{
    for (HWND window : g_windows)
        if (window->sdl && SDL_GetWindowID(window->sdl) == id) return window;
    return nullptr;
}

void ToggleFullScreen(HWND window)
{
    if (!window || !window->sdl) return;
    if (IsFullScreen(*window)) {
        SDL_SetWindowFullscreen(window->sdl, 0);
        window->coversDesktop = false;
        SDL_SetWindowBordered(window->sdl, SDL_TRUE);
        SDL_SetWindowResizable(window->sdl, SDL_TRUE);
        SDL_SetWindowSize(window->sdl, window->width, window->height);
        SDL_SetWindowPosition(window->sdl, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
        const SDL_Rect desktop = DesktopBounds();
        SDL_SetWindowPosition(window->sdl, desktop.x, desktop.y);
        SDL_SetWindowSize(window->sdl, desktop.w, desktop.h);
        AskForFullScreen(*window);
    }
}

void Post(HWND window, UINT message)
{
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    g_queue.push_back(msg);
}

// One SDL event becomes exactly one message (WM_NULL when it asks nothing of the program).
void Translate(const SDL_Event& event)
{
    HWND target = g_windows.empty() ? nullptr : g_windows.front();
    UINT message = WM_NULL;
    switch (event.type) {
    case SDL_QUIT:  // the last window closed, or an interrupt (Ctrl+C)
        message = target ? WM_CLOSE : WM_NULL;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            target = WindowOfSdlId(event.window.windowID);
            message = target ? WM_CLOSE : WM_NULL;
        }
        break;
    case SDL_KEYDOWN:
        if (event.key.keysym.scancode == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_ALT) &&
            !event.key.repeat)
            ToggleFullScreen(WindowOfSdlId(event.key.windowID));
        break;
    default: break;
    }
    Post(target, message);
}
}  // namespace

SDL_Window* platform::SdlWindowOf(HWND window) { return window && IsLive(window) ? window->sdl : nullptr; }

platform::PictureRect platform::FitPicture(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight)
{
    if (areaWidth <= 0 || areaHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {};
    // Compare areaWidth / pictureWidth with areaHeight / pictureHeight in integers.
    platform::PictureRect fit;
    if (int64_t(areaWidth) * pictureHeight <= int64_t(areaHeight) * pictureWidth) {
        fit.width = areaWidth;
        fit.height = int((int64_t(areaWidth) * pictureHeight + pictureWidth / 2) / pictureWidth);
    } else {
        fit.height = areaHeight;
        fit.width = int((int64_t(areaHeight) * pictureWidth + pictureHeight / 2) / pictureHeight);
    }
    fit.x = (areaWidth - fit.width) / 2;
    fit.y = (areaHeight - fit.height) / 2;
    return fit;
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName) return 0;
    g_classes[windowClass->lpszClassName] = windowClass->lpfnWndProc;
    return 1;
}

BOOL UnregisterClassA(const char* className, HINSTANCE)
{
    return className && g_classes.erase(className) ? TRUE : FALSE;
}

HWND CreateWindowExA(DWORD, const char* className, const char* title, DWORD style, int, int, int width, int height,
                     HWND, void*, HINSTANCE, void*)
{
    if (!className || !g_classes.count(className)) return nullptr;
    auto window = std::make_unique<PlatformWindow>();
    window->className = className;
    window->width = width;
    window->height = height;
    if (GetDeviceMode() == DeviceMode::OpenGL && !OpenSdlWindow(*window, title, style)) return nullptr;
    g_windows.push_back(window.get());
    return window.release();
}

HWND GetDesktopWindow() { return &g_desktop; }

BOOL ShowWindow(HWND window, int)
{
    if (!window || !IsLive(window)) return FALSE;
    if (window->sdl) {
        OutputDebugStringA("showing the window");
        SDL_ShowWindow(window->sdl);
        SDL_RaiseWindow(window->sdl);
    }
    return TRUE;
}

BOOL UpdateWindow(HWND window) { return window && IsLive(window) ? TRUE : FALSE; }

BOOL DestroyWindow(HWND window)
{
    if (!window || !IsLive(window)) return FALSE;
    g_windows.erase(std::find(g_windows.begin(), g_windows.end(), window));
    SendToProcedure(window, WM_DESTROY, 0, 0);
    // Messages still queued for it would reach a window that no longer exists.
    std::erase_if(g_queue, [window](const MSG& msg) { return msg.hwnd == window; });
    if (window->sdl) {
        platform::StopPresentingTo(window->sdl);
        SDL_DestroyWindow(window->sdl);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    delete window;
    return TRUE;
}

BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT removeFlags)
{
    SDL_Event event;
    if (g_queue.empty() && SDL_WasInit(SDL_INIT_VIDEO) && SDL_PollEvent(&event)) Translate(event);
    if (g_queue.empty()) return FALSE;
    *msg = g_queue.front();
    if (removeFlags & PM_REMOVE) g_queue.pop_front();
    return TRUE;
}

BOOL TranslateMessage(const MSG*) { return TRUE; }

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg || !msg->hwnd || !IsLive(msg->hwnd)) return 0;
    return SendToProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

void PostQuitMessage(int exitCode)
{
    MSG quit;
    quit.message = WM_QUIT;
    quit.wParam = static_cast<WPARAM>(exitCode);
    g_queue.push_back(quit);
}

int ShowCursor(BOOL show)
{
    const bool wasShown = g_cursorCount >= 0;
    g_cursorCount += show ? 1 : -1;
    const bool shown = g_cursorCount >= 0;
    if (shown != wasShown && SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCount;
}

// Screen coordinates: the cursor inside the window that has the mouse, plus that
// window's position (or the desktop's own idea of the cursor when none has it).
BOOL GetCursorPos(POINT* point)
{
    if (!point) return FALSE;
    *point = {};
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return TRUE;
    int x = 0, y = 0;
    if (SDL_Window* focus = SDL_GetMouseFocus()) {
        int left = 0, top = 0;
        SDL_GetMouseState(&x, &y);
        SDL_GetWindowPosition(focus, &left, &top);
        x += left;
        y += top;
    } else {
        SDL_GetGlobalMouseState(&x, &y);
    }
    *point = {x, y};
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    if (!window || !point || !IsLive(window)) return FALSE;
    if (!window->sdl) return TRUE;
    int left = 0, top = 0, areaWidth = 0, areaHeight = 0;
    SDL_GetWindowPosition(window->sdl, &left, &top);
    SDL_GetWindowSize(window->sdl, &areaWidth, &areaHeight);
    const platform::PictureRect picture = platform::FitPicture(areaWidth, areaHeight, window->width, window->height);
    if (picture.width <= 0 || picture.height <= 0) return FALSE;
    const int64_t x = int64_t(point->x - left - picture.x) * window->width;
    const int64_t y = int64_t(point->y - top - picture.y) * window->height;
    point->x = LONG(x / picture.width);
    point->y = LONG(y / picture.height);
    return TRUE;
}

bool IsFullScreenWindow(HWND window)
{
    return platform::SdlWindowOf(window) && IsFullScreen(*window);
}
