#include "shell/platform/win.h"

#include <deque>
#include <map>
#include <string>

// Headless placeholder of the window system: a window that is only a record,
// and a message queue. The SDL side replaces it.
struct PlatformWindow {
    std::string className;
    int width = 0;
    int height = 0;
};

namespace {
std::map<std::string, WNDPROC> g_classes;
std::deque<MSG> g_queue;
PlatformWindow g_desktop;
int g_cursorCount = 0;
}  // namespace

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

HWND CreateWindowExA(DWORD, const char* className, const char*, DWORD, int, int, int width, int height, HWND,
                     void*, HINSTANCE, void*)
{
    if (!className || !g_classes.count(className)) return nullptr;
    return new PlatformWindow{className, width, height};
}

HWND GetDesktopWindow() { return &g_desktop; }
BOOL ShowWindow(HWND, int) { return TRUE; }
BOOL UpdateWindow(HWND) { return TRUE; }

BOOL DestroyWindow(HWND window)
{
    if (!window || window == &g_desktop) return FALSE;
    auto it = g_classes.find(window->className);
    if (it != g_classes.end() && it->second) it->second(window, WM_DESTROY, 0, 0);
    delete window;
    return TRUE;
}

BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT removeFlags)
{
    if (g_queue.empty()) return FALSE;
    *msg = g_queue.front();
    if (removeFlags & PM_REMOVE) g_queue.pop_front();
    return TRUE;
}

BOOL TranslateMessage(const MSG*) { return TRUE; }

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg || !msg->hwnd) return 0;
    auto it = g_classes.find(msg->hwnd->className);
    if (it == g_classes.end() || !it->second) return 0;
    return it->second(msg->hwnd, msg->message, msg->wParam, msg->lParam);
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

int ShowCursor(BOOL show) { return show ? ++g_cursorCount : --g_cursorCount; }

BOOL GetCursorPos(POINT* point)
{
    if (!point) return FALSE;
    *point = {};
    return TRUE;
}

BOOL ScreenToClient(HWND, POINT*) { return TRUE; }
