#pragma once
// Private to the platform folder: what the device asks of its OpenGL side.
// Every state lives in the device; at each draw the backend hands GL the
// states that differ from what it last set there.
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
    // Hands the texels to GL with the texture's chain of smaller levels; the texture keeps none.
    static void UploadTexture(IDirect3DDevice9& device, IDirect3DTexture9& texture);
    static void FreeTexture(IDirect3DDevice9& device, IDirect3DTexture9& texture);
    // Forgets what the backend has set in GL, so that the next draw sets
    // every state again: for any GL call made outside the backend's draws.
    static void ForgetState(IDirect3DDevice9& device);
    // Draws `vertexCount` vertices of the given format with the device's
    // current states, streamed from memory through one reused GL buffer.
    static void Draw(IDirect3DDevice9& device, D3DPRIMITIVETYPE type, const uint8_t* vertices, UINT vertexCount,
                     UINT stride, DWORD fvf);
    // The same from the vertex buffer's GL copy: vertices `first` to
    // `first + vertexCount - 1`, counted from `offset` bytes into the buffer.
    // The copy is brought up to date first where the game wrote the buffer since.
    static void DrawBuffer(IDirect3DDevice9& device, D3DPRIMITIVETYPE type, IDirect3DVertexBuffer9& buffer,
                           UINT offset, UINT first, UINT vertexCount, UINT stride, DWORD fvf);
    static void FreeVertexBuffer(IDirect3DDevice9& device, IDirect3DVertexBuffer9& buffer);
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

private:
    struct StageTextures {
        unsigned names[2] = {};  // GL texture names of stages 0 and 1, 0 for none
    };
    static StageTextures BoundTextures(const IDirect3DDevice9& device);
};
