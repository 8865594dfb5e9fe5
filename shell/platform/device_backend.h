#pragma once
// Private to the platform folder: what the device's front hands the backend
// behind it. The front keeps every state and checks every argument; the
// backend is told each call the game made and what to draw. Two backends:
// OpenGL (GlBackend.cpp), which draws with the front's current states, and
// the recording one of the headless mode (RecordingBackend.cpp), which draws
// nothing and hands a record of every call to the tests' sink.
#include "shell/platform/d3d9.h"

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;
    // False when nothing is shown: the text writer then renders no pictures of text.
    virtual bool Draws() const = 0;

    // Every call the game made, before the front checks it (only the recording backend keeps them).
    virtual void Called(const char* /*name*/, std::initializer_list<double> /*args*/) {}
    virtual void CalledSetTransform(D3DTRANSFORMSTATETYPE /*state*/, const math::Matrix4& /*matrix*/) {}
    virtual void CalledSetMaterial(const math::Material& /*material*/) {}
    virtual void CalledSetLight(DWORD /*index*/, const D3DLIGHT9& /*light*/) {}
    virtual void CalledSetTexture(DWORD /*stage*/, const IDirect3DTexture9* /*texture*/) {}
    virtual void CalledDrawText(const RECT& /*rect*/, D3DCOLOR /*color*/, std::string_view /*text*/) {}
    // Whether calls are recorded (the recording backend records them from creation).
    virtual void KeepCalls(bool) {}

    virtual void Clear(DWORD flags, D3DCOLOR color, float z) = 0;
    virtual void Present() = 0;
    // A scene ended: the renderer may start on what was drawn so far.
    virtual void EndScene() {}
    // `vertexCount` vertices of the device's stream from vertex `startVertex`
    // on (the front checked they lie inside the buffer), with its current states.
    virtual void DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount, UINT vertexCount) = 0;
    virtual void DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices, UINT vertexCount,
                                 UINT stride) = 0;
    // `indexCount` indices of the device's index buffer from `startIndex` on,
    // each naming vertex baseVertexIndex + index of its stream. The front
    // checked that every one lies in minVertexIndex .. minVertexIndex +
    // numVertices - 1, and those vertices inside the vertex buffer.
    virtual void DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                      UINT numVertices, UINT startIndex, UINT primitiveCount, UINT indexCount) = 0;

    // A texture made from its texels; the backend may take them (OpenGL keeps none).
    virtual void TextureCreated(IDirect3DTexture9& /*texture*/) {}
    virtual void TextureReleased(const IDirect3DTexture9& /*texture*/) {}
    // The game may write the buffer from byte `offset` on (it locked it there).
    virtual void BufferWritten(const IDirect3DVertexBuffer9& /*buffer*/, UINT /*offset*/) {}
    virtual void BufferReleased(const IDirect3DVertexBuffer9& /*buffer*/) {}
    // The same for index buffers.
    virtual void IndexBufferWritten(const IDirect3DIndexBuffer9& /*buffer*/, UINT /*offset*/) {}
    virtual void IndexBufferReleased(const IDirect3DIndexBuffer9& /*buffer*/) {}
    // The back buffer's pixels as 0xAARRGGBB, row 0 at the top; empty when nothing is drawn.
    virtual std::vector<uint32_t> ReadBackBuffer() { return {}; }

    // The text writer's pictures: ARGB rows `pitch` pixels apart. 0 on failure.
    virtual unsigned CreateTextImage(const uint32_t* /*argb*/, int /*width*/, int /*height*/, int /*pitch*/) { return 0; }
    virtual void FreeTextImage(unsigned /*image*/) {}
    // Draws the picture unscaled with its top-left corner at (x, y) in back-buffer
    // pixels, cut to `clip`, tinted by `color` (its alpha included) and blended
    // over what is there. The device's own states are left for the next draw to apply.
    virtual void DrawTextImage(unsigned /*image*/, int /*width*/, int /*height*/, int /*x*/, int /*y*/,
                               const RECT& /*clip*/, D3DCOLOR /*color*/) {}

    // The device was released: its window-system side goes at once.
    virtual void Shutdown() {}
};

std::unique_ptr<DeviceBackend> CreateRecordingBackend(const IDirect3DDevice9& device);
// The GL context on the device's window and the offscreen back buffer; null
// (with a line on stderr) when that fails.
std::unique_ptr<DeviceBackend> CreateOpenGlBackend(const IDirect3DDevice9& device, HWND window,
                                                   const D3DPRESENT_PARAMETERS& params);

// Frames the OpenGL device handed over to be shown later (with a software
// renderer, see GlBackend.cpp) go to the window now: called on the frame
// thread when it is about to idle.
void ShowFramesHandedOver();

}  // namespace platform
