#include "shell/Graphics.h"

IDirect3D9* g_pD3D = nullptr;
IDirect3DDevice9* g_pD3DDevice = nullptr;
