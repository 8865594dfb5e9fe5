// The text writer over SDL2_ttf: each string is rendered once into a picture
// that the GL side draws; headless, draws are recorded.
#include "shell/platform/d3dx9.h"
#include "shell/platform/device_backend.h"
#include "shell/platform/faults.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

struct PlatformFont {
    int height = 0;  // the line's full height, pixels
    int weight = 0;  // 400 normal, 700 bold
    std::string face;
};

namespace {
constexpr const char* kRegularFace = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* kBoldFace = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
// Strings kept rendered; past this many the cache starts again (a program that
// draws ever new strings must not fill the memory).
constexpr size_t kMaxImages = 64;

// Opens the face at the size whose line is `height` pixels high (the line
// height grows by steps of about one pixel per point).
TTF_Font* OpenFace(const char* path, int height)
{
    TTF_Font* font = TTF_OpenFont(path, height);
    if (!font || TTF_FontHeight(font) <= 0) return font;
    // Scales the first guess by the height it measured: for 20 pixels, a face that measures 23 at
    // size 20 gets 400 / 23, rounded to 17.
    int size = std::max(1, int(std::lround(double(height) * height / TTF_FontHeight(font))));
    TTF_SetFontSize(font, size);
    // Growing comes first, so that when a step jumps past the height, the second loop goes back to
    // the smaller size. Each loop takes at most four steps.
    for (int step = 0; step < 4 && TTF_FontHeight(font) < height; ++step) TTF_SetFontSize(font, ++size);
    for (int step = 0; step < 4 && TTF_FontHeight(font) > height && size > 1; ++step) TTF_SetFontSize(font, --size);
    return font;
}
}  // namespace

HFONT CreateFontA(int height, int, int, int, int weight, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  const char* faceName)
{
    // The sign of the height is dropped: -20 and 20 both ask for a 20-pixel line.
    return new PlatformFont{std::abs(height), weight, faceName ? faceName : ""};
}

BOOL DeleteObject(HFONT font)
{
    delete font;
    return TRUE;
}

// Only the weight picks the file; the face name is not consulted, and a null font gets the regular
// face.
const char* TextWriterFaceFile(HFONT font) { return font && font->weight >= 700 ? kBoldFace : kRegularFace; }

HRESULT D3DXCreateFont(IDirect3DDevice9* device, HFONT font, ID3DXFont** created)
{
    if (!device || !font || !created) return D3DERR_INVALIDCALL;
    *created = nullptr;
    if (platform::PlatformFaultSet(platform::kFailTextWriter)) return D3DERR_NOTAVAILABLE;
    TTF_Font* face = nullptr;
    if (!device->IsHeadless()) {
        const char* path = TextWriterFaceFile(font);
        // SDL_ttf counts its TTF_Init calls, so each writer with a face holds one, which Release
        // gives back with TTF_Quit.
        if (TTF_Init() != 0 || !(face = OpenFace(path, font->height))) {
            std::fprintf(stderr, "No text writer: %s: %s\n", path, TTF_GetError());
            if (TTF_WasInit()) TTF_Quit();
            return D3DERR_NOTAVAILABLE;
        }
    }
    auto* writer = new ID3DXFont();
    writer->m_device = device;
    writer->m_height = face ? TTF_FontHeight(face) : font->height;
    writer->m_ttf = face;
    ++device->m_liveFonts;
    *created = writer;
    return D3D_OK;
}

// The pointer is good only until FreeImages empties the cache, which a later call for a new string
// may do.
const ID3DXFont::TextImage* ID3DXFont::ImageOf(std::string_view text)
{
    if (auto found = m_images.find(text); found != m_images.end()) return &found->second;
    if (m_images.size() >= kMaxImages) FreeImages();
    // The view may end before the terminator of the caller's text, and SDL_ttf needs a terminated
    // string.
    std::string key(text);
    // White glyphs with their coverage as alpha; the draw tints them.
    SDL_Surface* rendered = TTF_RenderText_Blended(static_cast<TTF_Font*>(m_ttf), key.c_str(), {255, 255, 255, 255});
    if (!rendered) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!argb) return nullptr;
    TextImage image;
    image.width = argb->w;
    image.height = argb->h;
    // SDL's pitch is in bytes and the backend takes pixels: 256 bytes are 64 pixels of 4 bytes.
    image.image = m_device->m_backend->CreateTextImage(static_cast<const uint32_t*>(argb->pixels), argb->w,
                                                       argb->h, argb->pitch / 4);
    SDL_FreeSurface(argb);
    // A failure is not cached, so the next draw of the string tries again.
    if (image.image == 0) return nullptr;
    return &m_images.emplace(std::move(key), image).first->second;
}

void ID3DXFont::FreeImages()
{
    for (const auto& [text, image] : m_images) m_device->m_backend->FreeTextImage(image.image);
    m_images.clear();
}

int ID3DXFont::DrawTextA(void*, const char* text, int count, RECT* rect, DWORD, D3DCOLOR color)
{
    if (!text || !rect) return 0;
    if (m_device->DiscardingDraws()) return m_height;
    // A negative count means the whole text; otherwise the line stops at the count or the
    // terminator, whichever comes first: a count of 5 on "abc" gives 3 characters.
    const std::string_view line(text, count < 0 ? std::strlen(text) : strnlen(text, size_t(count)));
    // Told to the backend before Draws() is asked, so a backend that draws nothing still receives
    // the call.
    m_device->m_backend->CalledDrawText(*rect, color, line);
    if (!m_device->m_backend->Draws()) return m_height;
    if (line.empty()) return 0;
    const TextImage* image = ImageOf(line);
    if (!image) return 0;
    // The rectangle's top left corner places the text and the whole rectangle clips it; the format
    // flags are ignored.
    m_device->m_backend->DrawTextImage(image->image, image->width, image->height, rect->left, rect->top, *rect,
                                       color);
    return image->height;
}

ULONG ID3DXFont::Release()
{
    // The images are freed through the device's backend, so this must come before
    // DeleteWhenUnused, after which the device may be gone. No reference count is kept: one
    // Release destroys the writer.
    FreeImages();
    if (m_ttf) {
        TTF_CloseFont(static_cast<TTF_Font*>(m_ttf));
        TTF_Quit();
    }
    --m_device->m_liveFonts;
    m_device->DeleteWhenUnused();
    delete this;
    return 0;
}
