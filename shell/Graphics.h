#pragma once
// The graphics settings, the Direct3D object and device, and the projection.
#include "math/Types.h"
#include "shell/platform/d3d9.h"

#include <cstdint>

// Direct3D-shaped, they keep the global names the engine always had.
extern IDirect3D9* g_pD3D;
extern IDirect3DDevice9* g_pD3DDevice;

namespace shell {

// Fixed at start-up and never changed.
struct GraphicsSettings {
    uint8_t verticalSync = 1;                  // 1 = Present waits for the display (Direct3D's default interval)
    int32_t height = 0;                        // back buffer, pixels
    int32_t width = 0;                         // back buffer, pixels
    uint8_t windowed = 0;                      // 1 = in a window, 0 = full screen
    D3DFORMAT screenFormat = D3DFMT_UNKNOWN;   // back buffer format
    D3DFORMAT textureFormat = D3DFMT_UNKNOWN;  // asked for every texture loaded from a file
    float nearDistance = 0.0f;                 // world units, near clipping plane
    float farDistance = 0.0f;                  // world units, far clipping plane
    math::Color backColor;                     // 0-1; the frame clears to it with alpha 255
    int32_t textureMipLevels = 0;              // scene, model and particle textures
    math::Matrix4 projection;                  // rebuilt by SetProjection every game frame
};

// 800 x 600 full screen, R5G6B5 back buffer, A8R8G8B8 textures, near 2, far
// 500, black, 8 mip levels, vertical sync. The settings file and the command
// line choose full screen or a window and vertical sync; nothing changes the rest.
GraphicsSettings FixedGraphicsSettings();

extern GraphicsSettings g_graphicsSettings;

// Starts the log, writes the settings to it, creates the Direct3D object and
// the device for g_hWnd, and turns on renormalised normals. A failure is
// logged and start-up goes on without a device.
void InitGraphics(const GraphicsSettings& settings);
// Releases the device, then the Direct3D object; either may be absent.
void ReleaseGraphics();
// A left-handed perspective of 50 degrees, always 4:3, from the near and far
// distances of g_graphicsSettings: stored in its `projection` and set on the device.
void SetProjection();
// Writes the lines of the calls the device refused since the last time into the log.
void LogDeviceReports();
// The clear colour of every frame: the back colour packed to ARGB with alpha 255.
D3DCOLOR BackColorARGB(const GraphicsSettings& settings);

}  // namespace shell
