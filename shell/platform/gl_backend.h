#pragma once
// Private to the platform folder: what the device asks of its OpenGL side.
// Every state lives in the device; the backend only mirrors it into GL.
#include "shell/platform/d3d9.h"

struct GlBackend {
    // Creates the GL context for the window; false when that fails.
    static bool Create(IDirect3DDevice9& device);
    static void Destroy(IDirect3DDevice9& device);
    static void Clear(IDirect3DDevice9& device, DWORD flags, D3DCOLOR color, float z);
    static void Present(IDirect3DDevice9& device);
    static void UploadTexture(IDirect3DDevice9& device, IDirect3DTexture9& texture);
    static void FreeTexture(IDirect3DTexture9& texture);
    // Draws `vertexCount` vertices of the given format with the device's current states.
    static void Draw(IDirect3DDevice9& device, D3DPRIMITIVETYPE type, const uint8_t* vertices, UINT vertexCount,
                     UINT stride, DWORD fvf);
    static std::vector<uint32_t> ReadBackBuffer(const IDirect3DDevice9& device);
};
