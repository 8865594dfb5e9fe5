#pragma once
// Our stand-in for the two device-extension facilities the engine uses: textures
// loaded from image files with a colour key, and a system-font text writer.
#include "shell/platform/d3d9.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;

// Decodes a JPEG or BMP (32-bit BMPs keep their alpha), converts it to 32-bit
// ARGB, turns every texel whose full ARGB value equals colorKey into
// transparent black (key 0 = none), and builds `mipLevels` levels (0 = the full
// chain). A negative result when the file can't be read or decoded.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* path, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, void* sourceInfo, void* palette,
                                     IDirect3DTexture9** texture);

// Decodes every ".jpg" and ".bmp" under folder (and its subfolders) on
// worker threads, while the caller goes on starting up: the texture loader
// above then takes a file's texels from there instead of decoding it itself.
// The outcome is the same either way, a refusal included.
void PrefetchTextureFiles(const char* folder);
// Waits for the workers to end (20 s at most; a worker stuck longer is left
// to itself) and forgets what they decoded. Loads after it decode their
// files themselves again. A picture a worker is decoding is waited for up to
// the same limit by the loader above, which then refuses it.
void FinishTexturePrefetch();

// The system font the text writer is made from (CreateFontA's arguments).
struct PlatformFont;
using HFONT = PlatformFont*;
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, const char* faceName);
BOOL DeleteObject(HFONT font);

// Draws a whole string (count -1) or its first `count` bytes, left- and
// top-aligned in the rectangle and cut to it, in one colour (alpha included),
// blended over the picture; returns the height of the text in pixels. "Arial"
// is served by Liberation Sans, which has the same metrics; the height is the
// line's full height in pixels, as a positive height asks of the system font.
// Each string is rendered once and kept for the next draws. Headless, a draw is
// recorded as a device call "DrawTextA" (left, top, right, bottom, colour; text).
// Like a texture, the writer keeps its device alive until it is released.
class ID3DXFont {
public:
    int DrawTextA(void* sprite, const char* text, int count, RECT* rect, DWORD format, D3DCOLOR color);
    ULONG Release();
    int Height() const { return m_height; }

private:
    friend HRESULT D3DXCreateFont(IDirect3DDevice9*, HFONT, ID3DXFont**);
    struct TextImage {
        unsigned image = 0;  // the backend's picture of the string
        int width = 0;
        int height = 0;
    };
    const TextImage* ImageOf(std::string_view text);
    void FreeImages();

    IDirect3DDevice9* m_device = nullptr;
    int m_height = 0;
    void* m_ttf = nullptr;  // the TTF font, when a window system is behind the device
    std::map<std::string, TextImage, std::less<>> m_images;  // found by a view: a drawn line is never copied
};
// The font file the text writer opens for `font`.
const char* TextWriterFaceFile(HFONT font);
HRESULT D3DXCreateFont(IDirect3DDevice9* device, HFONT font, ID3DXFont** created);
