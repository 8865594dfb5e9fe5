#include "shell/DeviceResource.h"

#include "math/MathUtil.h"
#include "shell/Graphics.h"
#include "shell/platform/d3dx9.h"

TextureHandle LoadTextureFile(const char* path, UINT mipLevels, Color colorKey)
{
    IDirect3DTexture9* texture = nullptr;
    const HRESULT result = D3DXCreateTextureFromFileExA(
        g_pD3DDevice, path, D3DX_DEFAULT, D3DX_DEFAULT, mipLevels, 0,
        static_cast<D3DFORMAT>(g_graphicsSettings.textureFormat), D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
        PackColor(colorKey), nullptr, nullptr, &texture);
    if (FAILED(result)) return nullptr;
    return TextureHandle(texture);
}
