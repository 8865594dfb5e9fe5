#include "shell/platform/d3dx9.h"

#include <string>

// Placeholder text writer until the SDL_ttf side lands: it records its draws.
struct PlatformFont {
    int height = 0;
    std::string face;
};

HFONT CreateFontA(int height, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  const char* faceName)
{
    return new PlatformFont{height, faceName ? faceName : ""};
}

BOOL DeleteObject(HFONT font)
{
    delete font;
    return TRUE;
}

HRESULT D3DXCreateFont(IDirect3DDevice9* device, HFONT font, ID3DXFont** created)
{
    if (!device || !font || !created) return D3DERR_INVALIDCALL;
    auto* writer = new ID3DXFont();
    writer->m_device = device;
    writer->m_height = font->height;
    *created = writer;
    return D3D_OK;
}

int ID3DXFont::DrawTextA(void*, const char* text, int, RECT*, DWORD, D3DCOLOR)
{
    return text ? m_height : 0;
}

ULONG ID3DXFont::Release()
{
    delete this;
    return 0;
}
