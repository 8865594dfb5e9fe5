// Textures from image files: decoding, the colour key on the full ARGB value,
// the mip count, and files that can't be read.
#include "shell/platform/d3dx9.h"
#include "testsupport/TestSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr uint32_t kMagenta = 0xFFFF00FF;
constexpr uint32_t kMagentaClear = 0x00FF00FF;  // the same colour with alpha 0

// A 16 x 8 picture: opaque magenta, magenta with alpha 0, grey with alpha 0x80, green; four columns each.
SDL_Surface* MakePicture()
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    const uint32_t columns[4] = {kMagenta, kMagentaClear, 0x80808080, 0xFF00FF00};
    for (int band = 0; band < 4; ++band) {
        SDL_Rect rect{band * 4, 0, 4, 8};
        SDL_FillRect(surface, &rect, columns[band]);
    }
    return surface;
}

class PlatformTextureTest : public ::testing::Test {
protected:
    IDirect3DTexture9* Load(const std::filesystem::path& path, D3DCOLOR key, UINT levels = 0)
    {
        IDirect3DTexture9* texture = nullptr;
        m_result = D3DXCreateTextureFromFileExA(&m_device.Device(), path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, levels, 0,
                                                D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, key,
                                                nullptr, nullptr, &texture);
        return texture;
    }

    testsupport::TempDir m_dir;
    testsupport::HeadlessDevice m_device;
    HRESULT m_result = D3D_OK;
};

TEST_F(PlatformTextureTest, ThirtyTwoBitBmpKeepsItsAlphaAndTheKeyComparesAlphaToo)
{
    SDL_Surface* picture = MakePicture();
    const auto path = m_dir.Path() / "alpha.bmp";
    ASSERT_EQ(SDL_SaveBMP(picture, path.c_str()), 0);
    SDL_FreeSurface(picture);
    struct Case {
        D3DCOLOR key;
        uint32_t expectedColumns[4];
    };
    const Case cases[] = {
        {0, {kMagenta, kMagentaClear, 0x80808080, 0xFF00FF00}},
        {kMagenta, {0, kMagentaClear, 0x80808080, 0xFF00FF00}},
        {kMagentaClear, {kMagenta, 0, 0x80808080, 0xFF00FF00}},
    };
    for (const Case& c : cases) {
        IDirect3DTexture9* texture = Load(path, c.key);
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(texture->Width(), 16u);
        ASSERT_EQ(texture->Height(), 8u);
        for (int band = 0; band < 4; ++band)
            EXPECT_EQ(texture->Texels()[size_t(7 * 16 + band * 4 + 1)], c.expectedColumns[band])
                << "key " << std::hex << c.key << ", column " << band;
        texture->Release();
    }
}

TEST_F(PlatformTextureTest, JpegTexelsEqualToTheKeyBecomeTransparentBlack)
{
    SDL_Surface* picture = MakePicture();
    const auto path = m_dir.Path() / "picture.jpg";
    ASSERT_EQ(IMG_SaveJPG(picture, path.c_str(), 100), 0);
    SDL_FreeSurface(picture);

    IDirect3DTexture9* plain = Load(path, 0);
    ASSERT_NE(plain, nullptr);
    const std::vector<uint32_t> decoded = plain->Texels();
    plain->Release();
    EXPECT_TRUE(std::all_of(decoded.begin(), decoded.end(), [](uint32_t t) { return (t >> 24) == 0xFF; }));
    const uint32_t key = decoded[1];  // whatever the decoder made of the magenta
    IDirect3DTexture9* keyed = Load(path, key);
    ASSERT_NE(keyed, nullptr);
    for (size_t i = 0; i < decoded.size(); ++i)
        EXPECT_EQ(keyed->Texels()[i], decoded[i] == key ? 0u : decoded[i]) << "texel " << i;
    keyed->Release();
}

TEST_F(PlatformTextureTest, MipLevelsAskedForUpToTheFullChain)
{
    SDL_Surface* picture = MakePicture();  // 16 x 8: five levels, 16 down to 1
    const auto path = m_dir.Path() / "levels.bmp";
    SDL_SaveBMP(picture, path.c_str());
    SDL_FreeSurface(picture);
    const std::pair<UINT, UINT> cases[] = {{0, 5}, {D3DX_DEFAULT, 5}, {1, 1}, {3, 3}, {8, 5}};
    for (const auto& [asked, levels] : cases) {
        IDirect3DTexture9* texture = Load(path, 0, asked);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->LevelCount(), levels) << "asked for " << asked;
        texture->Release();
    }
}

TEST_F(PlatformTextureTest, UnreadableFilesFailWithNoTexture)
{
    const auto garbage = m_dir.Write("garbage.jpg", std::string("not a picture at all"));
    const std::filesystem::path cases[] = {m_dir.Path() / "missing.bmp", garbage};
    for (const auto& path : cases) {
        EXPECT_EQ(Load(path, 0), nullptr) << path;
        EXPECT_TRUE(FAILED(m_result)) << path;
    }
    EXPECT_EQ(m_device.Device().LiveTextures(), 0);
}

// What a load gives: its result and, for a texture, its size and texels.
struct Loaded {
    bool ok = false;
    UINT width = 0, height = 0;
    std::vector<uint32_t> texels;
    bool operator==(const Loaded&) const = default;
};

TEST_F(PlatformTextureTest, PicturesDecodedAheadLoadAsTheyDoWithout)
{
    SDL_Surface* picture = MakePicture();
    std::filesystem::create_directories(m_dir.Path() / "pictures" / "inner");
    ASSERT_EQ(IMG_SaveJPG(picture, (m_dir.Path() / "pictures/inner/picture.jpg").c_str(), 90), 0);
    ASSERT_EQ(SDL_SaveBMP(picture, (m_dir.Path() / "pictures/alpha.bmp").c_str()), 0);
    SDL_FreeSurface(picture);
    const std::string jpeg = m_dir.Read("pictures/inner/picture.jpg");
    m_dir.Write("pictures/cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    m_dir.Write("pictures/garbage.bmp", std::string("not a picture at all"));
    const testsupport::ScopedWorkingDirectory cwd(m_dir.Path());
    // Each with the key the loads before it leave alone: a decoded picture is
    // given out again as decoded, not as the last load keyed it.
    const std::pair<const char*, D3DCOLOR> loads[] = {
        {"pictures/alpha.bmp", kMagenta},      {"pictures/alpha.bmp", 0},
        {"pictures/inner/picture.jpg", 0},     {"pictures/./inner/picture.jpg", 0},
        {"pictures/cut.jpg", 0},               {"pictures/garbage.bmp", 0},
        {"pictures/missing.jpg", 0},
    };
    const auto loadAll = [&] {
        std::vector<Loaded> all;
        for (const auto& [path, key] : loads) {
            IDirect3DTexture9* texture = Load(path, key);
            all.push_back(texture ? Loaded{true, texture->Width(), texture->Height(), texture->Texels()} : Loaded{});
            if (texture) texture->Release();
        }
        return all;
    };
    const std::vector<Loaded> alone = loadAll();
    PrefetchTextureFiles("pictures");
    const std::vector<Loaded> ahead = loadAll();
    FinishTexturePrefetch();
    ASSERT_EQ(ahead.size(), alone.size());
    for (size_t i = 0; i < alone.size(); ++i) EXPECT_TRUE(ahead[i] == alone[i]) << loads[i].first;
    EXPECT_TRUE(alone[0].ok && alone[2].ok && !alone[4].ok && !alone[5].ok && !alone[6].ok);
}

}  // namespace
