#pragma once
// The record the headless mode's recording backend makes of each device call,
// and where it sends it: to the sink the tests and benchmarks set
// (SetDeviceCallSink, in test_hooks.h), which keeps them. With no sink set the
// backend makes no records at all.
#include "shell/platform/d3d9.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One recorded device call. Draws also carry the vertices they drew (as raw
// bytes of the bound format), the format, and the textures bound to stages 0
// and 1. An indexed draw's vertices are the ones its indices name, one for
// each index in order, as an unindexed draw of the same primitives holds them.
struct DeviceCall {
    std::string name;              // "SetRenderState", "DrawPrimitive", ...
    std::vector<double> args;      // the numeric arguments, in order
    std::vector<uint8_t> vertices; // draws only
    std::vector<uint32_t> indices; // indexed draws: the indices read, before the base vertex is added
    DWORD fvf = 0;                 // draws only
    UINT stride = 0;               // draws only
    std::array<const IDirect3DTexture9*, 2> textures{};  // draws and SetTexture
    math::Matrix4 matrix;                // SetTransform
    math::Material material;             // SetMaterial
    D3DLIGHT9 light;               // SetLight
    std::string text;              // DrawTextA
};

// Receives every call a headless device records, from the thread that uses the device.
class DeviceCallSink {
public:
    virtual void Record(const IDirect3DDevice9& device, DeviceCall call) = 0;
    // The device is released: no more calls come from it (and its address may be used again).
    virtual void Released(const IDirect3DDevice9& device) = 0;

protected:
    ~DeviceCallSink() = default;
};

}  // namespace platform
