/*
 * Defines two shared handles, null until StartUp assigns them.
 */
#include "shell/Window.h"

HINSTANCE g_hInstance = nullptr;
HWND g_hWnd = nullptr;
