// Whether a window manager runs on the window's X display: one that follows
// the usual desktop conventions marks the root window with the property
// _NET_SUPPORTING_WM_CHECK (SDL looks for the same mark).
#include "shell/platform/sdl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {

bool WindowManagerRuns(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return true;
    if (info.subsystem != SDL_SYSWM_X11) return true;  // other window systems always manage their windows
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* value = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &remaining, &value);
    const bool marked = status == Success && type == XA_WINDOW && count == 1;
    if (value) XFree(value);
    return marked;
}

}  // namespace platform
