/*
 * Turns a picture's path inside the game folder into either its texels or its file kind. Load goes
 * through the texture loader and copies the result out, while FileKind reads the raw bytes, picks
 * a format by the first two and lets the header decide. Neither throws for a missing picture: one
 * returns Texels with loaded still false, the other Kind::Unknown.
 */
#include "tools/tests/PictureTexels.h"

#include "shell/platform/d3dx9.h"
#include "testsupport/TestSupport.h"

#include <fstream>
#include <iterator>

namespace picturetest {

std::filesystem::path GameFile(const std::string& relative)
{
    return std::filesystem::path(FUSEWICK_GAME_DIR) / relative;
}

Texels Load(const std::string& relative, uint32_t colorKey)
{
    // Declared before the texture so that it is destroyed last, after the texture has been
    // released.
    testsupport::HeadlessDevice device;
    IDirect3DTexture9* texture = nullptr;
    Texels texels;
    // Asks for a single mip level in A8R8G8B8, so every texel has an alpha byte even when the file
    // stores none.
    const HRESULT result = D3DXCreateTextureFromFileExA(&device.Device(), GameFile(relative).c_str(), D3DX_DEFAULT,
                                                        D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                        D3DX_DEFAULT, D3DX_DEFAULT, colorKey, nullptr, nullptr, &texture);
    if (result < 0 || !texture) return texels;
    texels.loaded = true;
    texels.width = int(texture->Width());
    texels.height = int(texture->Height());
    texels.argb = texture->Texels();
    texture->Release();
    return texels;
}

namespace {
std::vector<uint8_t> ReadAll(const std::string& relative)
{
    std::ifstream file(GameFile(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Starts at the highest byte and shifts down to the lowest: 36 00 gives 0x36. Callers check the
// size first, and count may be at most 4.
uint32_t Little(const std::vector<uint8_t>& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + size_t(i)];
    return value;
}

// Walks the JPEG's markers to its frame header: baseline (SOF0) with three components.
Kind JpegKind(const std::vector<uint8_t>& bytes)
{
    // Skips the two-byte start marker, which has no length field.
    size_t at = 2;
    while (at + 9 < bytes.size() && bytes[at] == 0xFF) {
        const uint8_t marker = bytes[at + 1];
        const size_t length = (size_t(bytes[at + 2]) << 8) | bytes[at + 3];
        if (marker == 0xC0) return bytes[at + 9] == 3 ? Kind::Jpeg : Kind::Unknown;
        // C4, C8 and CC lie in this range but are not frame headers, so the walk goes past them.
        if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) return Kind::Unknown;
        // The stored length includes its own two bytes but not the two of the marker.
        at += 2 + length;
    }
    return Kind::Unknown;
}

Kind BmpKind(const std::vector<uint8_t>& bytes)
{
    // 14 bytes of file header plus the 40 of the basic info header.
    if (bytes.size() < 54) return Kind::Unknown;
    const uint32_t headerSize = Little(bytes, 14, 4);
    const uint32_t bits = Little(bytes, 28, 2), compression = Little(bytes, 30, 4);
    if (bits == 24 && compression == 0) return Kind::Bmp24;
    // 32 bits with bit fields and a header long enough to carry the alpha mask.
    if (bits == 32 && compression == 3 && headerSize >= 56 && bytes.size() >= 70 && Little(bytes, 66, 4) == 0xFF000000u)
        return Kind::Bmp32;
    return Kind::Unknown;
}
}  // namespace

Kind FileKind(const std::string& relative)
{
    const std::vector<uint8_t> bytes = ReadAll(relative);
    if (bytes.size() > 4 && bytes[0] == 0xFF && bytes[1] == 0xD8) return JpegKind(bytes);
    if (bytes.size() > 2 && bytes[0] == 'B' && bytes[1] == 'M') return BmpKind(bytes);
    return Kind::Unknown;
}

}  // namespace picturetest
