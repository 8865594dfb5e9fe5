#pragma once
// The program's window and instance handles, kept by the entry function for
// the device (its focus window) and for input (cooperative level, cursor).
#include "shell/platform/win.h"

// Windows-shaped, they keep the global names the engine always had.
extern HINSTANCE g_hInstance;
extern HWND g_hWnd;

namespace shell {

// Window class name and window title alike.
inline constexpr const char* kWindowTitle = "QUORL1 - FUSEWICK";

}  // namespace shell
