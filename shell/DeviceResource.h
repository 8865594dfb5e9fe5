#pragma once
// Owners of device objects: a texture, vertex or index buffer is released when its
// owner goes, or when the owner takes another one in its place.
#include "math/Types.h"
#include "shell/platform/d3d9.h"

#include <memory>

namespace shell {

struct DeviceRelease {
    template <class T>
    void operator()(T* object) const { object->Release(); }
};
using TextureHandle = std::unique_ptr<IDirect3DTexture9, DeviceRelease>;
using VertexBufferHandle = std::unique_ptr<IDirect3DVertexBuffer9, DeviceRelease>;
using IndexBufferHandle = std::unique_ptr<IDirect3DIndexBuffer9, DeviceRelease>;

// An image file as a texture in the settings' texture format, with `mipLevels`
// levels (0 = the full chain) and every texel equal to the packed `colorKey`
// made transparent. Empty when the file can't be read; the caller logs that.
TextureHandle LoadTextureFile(const char* path, UINT mipLevels, math::Color colorKey);

}  // namespace shell
