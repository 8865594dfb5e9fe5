/*
 * Creates textures through D3DX on the global device and hands them back in an owning handle.
 */
#include "shell/DeviceResource.h"

#include "math/MathUtil.h"
#include "shell/Graphics.h"
#include "shell/Log.h"
#include "shell/platform/d3dx9.h"

using namespace math;

namespace shell {

TextureHandle LoadTextureFile(const char* path, UINT mipLevels, Color colorKey)
{
    IDirect3DTexture9* texture = nullptr;
    const HRESULT result = D3DXCreateTextureFromFileExA(
        g_pD3DDevice, path, D3DX_DEFAULT, D3DX_DEFAULT, mipLevels, 0,
        static_cast<D3DFORMAT>(g_graphicsSettings.textureFormat), D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
        PackColor(colorKey), nullptr, nullptr, &texture);
    // Running out of video memory gets its own log line here, since the caller sees the same empty
    // handle for every failure.
    if (result == D3DERR_OUTOFVIDEOMEMORY) LogFormat("  chyba: obrazok %s je prilis velky", path);
    if (FAILED(result)) return nullptr;
    return TextureHandle(texture);
}

}  // namespace shell
