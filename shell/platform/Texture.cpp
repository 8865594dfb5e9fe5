#include "shell/platform/d3dx9.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <iterator>
#include <string>

namespace {
// A JPEG whose data stops before its end-of-image marker (FF D9) was cut
// short: SDL2_image would fill the missing rows with grey and say nothing.
// The marker comes after the first start-of-scan marker (FF DA); the coded
// data between never holds FF D9, since it escapes every FF byte.
bool IsCutShortJpeg(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xD8") != 0) return false;
    const size_t scan = bytes.find("\xFF\xDA");
    return scan == std::string::npos || bytes.find("\xFF\xD9", scan) == std::string::npos;
}

// Decodes any image SDL2_image reads into ARGB texels, row 0 at the top.
// 32-bit BMPs that carry an alpha mask keep their alpha.
bool DecodeImage(const char* path, UINT& width, UINT& height, std::vector<uint32_t>& texels)
{
    if (IsCutShortJpeg(path)) return false;
    SDL_Surface* loaded = IMG_Load(path);
    if (!loaded) return false;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return false;
    width = static_cast<UINT>(argb->w);
    height = static_cast<UINT>(argb->h);
    texels.resize(size_t(width) * height);
    SDL_LockSurface(argb);
    for (UINT y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        std::copy(row, row + width, texels.begin() + size_t(y) * width);
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return width > 0 && height > 0;
}

UINT FullChainLevels(UINT width, UINT height)
{
    return static_cast<UINT>(std::bit_width(std::max(width, height)));
}
}  // namespace

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* path, UINT, UINT, UINT mipLevels, DWORD,
                                     D3DFORMAT, D3DPOOL, DWORD, DWORD, D3DCOLOR colorKey, void*, void*,
                                     IDirect3DTexture9** texture)
{
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!device || !path) return D3DERR_INVALIDCALL;
    UINT width = 0, height = 0;
    std::vector<uint32_t> texels;
    if (!DecodeImage(path, width, height, texels)) return D3DERR_NOTAVAILABLE;
    if (colorKey != 0)
        std::replace(texels.begin(), texels.end(), static_cast<uint32_t>(colorKey), 0u);
    const UINT fullChain = FullChainLevels(width, height);
    const UINT levels = (mipLevels == 0 || mipLevels == D3DX_DEFAULT) ? fullChain : std::min(mipLevels, fullChain);
    return CreateTextureFromTexels(device, width, height, levels, std::move(texels), texture);
}
