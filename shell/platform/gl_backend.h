#pragma once
// Private to the platform folder: what the device asks of its OpenGL side.
// Every state lives in the device; the backend mirrors it into GL at each draw.
#include "shell/platform/d3d9.h"

struct GlBackend {
    // Creates the GL context on the device's window and the offscreen back
    // buffer; false (with a line on stderr) when that fails.
    static bool Create(IDirect3DDevice9& device);
    // Deletes the context, and with it every GL object the device made.
    static void Destroy(IDirect3DDevice9& device);
    static void Clear(IDirect3DDevice9& device, DWORD flags, D3DCOLOR color, float z);
    // Shows the back buffer: the window's own, swapped, or the offscreen one
    // scaled and letter-boxed to the window.
    static void Present(IDirect3DDevice9& device);
    // Uploads the texels and builds the texture's whole chain of levels.
    static void UploadTexture(IDirect3DDevice9& device, IDirect3DTexture9& texture);
    static void FreeTexture(IDirect3DDevice9& device, IDirect3DTexture9& texture);
    // Draws `vertexCount` vertices of the given format with the device's current states.
    static void Draw(IDirect3DDevice9& device, D3DPRIMITIVETYPE type, const uint8_t* vertices, UINT vertexCount,
                     UINT stride, DWORD fvf);
    // The picture last drawn, before or after it was presented; rows from the top.
    static std::vector<uint32_t> ReadBackBuffer(const IDirect3DDevice9& device);

    // The text writer's pictures: ARGB rows `pitch` pixels apart. Returns 0 on failure.
    static unsigned CreateTextImage(IDirect3DDevice9& device, const uint32_t* argb, int width, int height,
                                    int pitch);
    static void FreeTextImage(IDirect3DDevice9& device, unsigned image);
    // Draws the picture unscaled with its top-left corner at (x, y) in back-buffer
    // pixels, cut to `clip`, tinted by `color` (its alpha included) and blended
    // over what is there. The device's own states are left for the next draw to apply.
    static void DrawTextImage(IDirect3DDevice9& device, unsigned image, int width, int height, int x, int y,
                              const RECT& clip, D3DCOLOR color);
};
