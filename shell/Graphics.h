#pragma once
// The graphics settings, the device and the render-state presets.
#include "shell/platform/d3d9.h"

extern IDirect3D9* g_pD3D;
extern IDirect3DDevice9* g_pD3DDevice;
