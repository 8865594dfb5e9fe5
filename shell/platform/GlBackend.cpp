#include "shell/platform/gl_backend.h"

// Placeholder until the OpenGL side lands: the device reports that it can't be created.
bool GlBackend::Create(IDirect3DDevice9&) { return false; }
void GlBackend::Destroy(IDirect3DDevice9&) {}
void GlBackend::Clear(IDirect3DDevice9&, DWORD, D3DCOLOR, float) {}
void GlBackend::Present(IDirect3DDevice9&) {}
void GlBackend::UploadTexture(IDirect3DDevice9&, IDirect3DTexture9&) {}
void GlBackend::FreeTexture(IDirect3DTexture9&) {}
void GlBackend::Draw(IDirect3DDevice9&, D3DPRIMITIVETYPE, const uint8_t*, UINT, UINT, DWORD) {}
std::vector<uint32_t> GlBackend::ReadBackBuffer(const IDirect3DDevice9&) { return {}; }
