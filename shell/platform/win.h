#pragma once
// Our stand-in for the few Windows facilities the program uses: basic types,
// a window with a message pump, the cursor and the millisecond clock. Over
// SDL2 in the game; with no window at all in headless mode.
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using HRESULT = int32_t;
using BOOL = int;
using ATOM = uint16_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

struct PlatformWindow;
using HWND = PlatformWindow*;
using HINSTANCE = void*;

struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};
struct POINT {
    LONG x = 0, y = 0;
};

constexpr UINT WM_NULL = 0x0000;  // a window-system event that needs nothing of the program
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000u;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000u;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000u;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000u;
constexpr int SW_SHOWDEFAULT = 10;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSEXA {
    UINT cbSize = sizeof(WNDCLASSEXA);
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    HINSTANCE hInstance = nullptr;
    const char* lpszClassName = nullptr;
};

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
BOOL UnregisterClassA(const char* className, HINSTANCE instance);
// With the OpenGL device mode this opens a real window (hidden until
// ShowWindow); headless, the window is only a record. WS_POPUP asks for full
// screen: the desktop's full-screen mode with the picture scaled to fit and
// letter-boxed, never a change of video mode; otherwise a window of the given
// size. Null when the window system can't open one (said on stderr).
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, void* menu, HINSTANCE instance, void* param);
HWND GetDesktopWindow();
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL DestroyWindow(HWND window);

// Takes the next waiting message, if any: one window-system event becomes one
// message, so a message is waiting exactly when an event is. Closing the window
// (or an interrupt, Ctrl+C) arrives as WM_CLOSE, whose default handling destroys
// the window, which sends WM_DESTROY to the window procedure; after
// PostQuitMessage the next message is WM_QUIT. Alt+Enter toggles full screen and
// a window of the created size inside the pump; every other event arrives as WM_NULL.
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// The cursor shows while the display count is 0 or more (it starts at 0).
int ShowCursor(BOOL show);
BOOL GetCursorPos(POINT* point);
// Converts to the client area in back-buffer pixels: the scale and the black
// bars of the letter-boxed picture are undone.
BOOL ScreenToClient(HWND window, POINT* point);
// Beyond Windows: whether the window fills the desktop now (Alt+Enter changes it).
bool IsFullScreenWindow(HWND window);

// The debugger's output: here stderr, only while the environment variable
// FUSEWICK_TRACE is set (otherwise nothing, as on Windows with no debugger
// listening), one line per call, stamped with the wall-clock time in seconds
// since 1970 to the microsecond: "trace 1734520000.123456 <text>". The
// start-up benchmark reads it.
void OutputDebugStringA(const char* text);

// The millisecond clock, monotonic. timeGetTime is whole milliseconds;
// PlatformMilliseconds has sub-millisecond resolution, in double precision.
DWORD timeGetTime();
double PlatformMilliseconds();
// Tests replace it by a scripted one (shell/platform/test_hooks.h).
