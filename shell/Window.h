#pragma once
// The program's window and instance handles, kept by the entry function for
// the device (its focus window) and for input (cooperative level, cursor).
#include "shell/platform/win.h"

// Window class name and window title alike.
inline constexpr const char* kWindowTitle = "QUORL1 - FUSEWICK";

extern HINSTANCE g_hInstance;
extern HWND g_hWnd;
