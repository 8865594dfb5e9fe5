// Textures from image files: decoding, the colour key on the full ARGB value,
// the mip count, and files that can't be read.
#include "shell/platform/d3dx9.h"
#include "shell/platform/test_hooks.h"
#include "testsupport/TestSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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

// A picture worker held up as by a file system that does not answer: it
// stays in the hook until released, or for 10 s at most, so that a loader
// that waits without a limit makes the test fail instead of hang.
std::atomic<int> g_workersHeld{0};
std::atomic<bool> g_releaseWorkers{false};
void HoldWorker()
{
    ++g_workersHeld;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!g_releaseWorkers && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(PlatformTextureTest, PictureAStuckWorkerHoldsIsRefusedAfterTheWaitLimit)
{
    SDL_Surface* picture = MakePicture();
    std::filesystem::create_directories(m_dir.Path() / "pictures");
    ASSERT_EQ(IMG_SaveJPG(picture, (m_dir.Path() / "pictures/stuck.jpg").c_str(), 90), 0);
    SDL_FreeSurface(picture);
    const testsupport::ScopedWorkingDirectory cwd(m_dir.Path());
    g_workersHeld = 0;
    g_releaseWorkers = false;
    platform::SetPictureWaitLimit(100);
    platform::SetPictureWorkerHook(HoldWorker);
    PrefetchTextureFiles("pictures");
    for (int i = 0; i < 10000 && g_workersHeld == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(g_workersHeld, 1) << "one worker took the one picture";

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Load("pictures/stuck.jpg", 0), nullptr);
    EXPECT_EQ(m_result, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(Load("pictures/stuck.jpg", 0), nullptr) << "given up on, not waited for again";
    FinishTexturePrefetch();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(5)) << "three waits of 0.1 s each, not the worker's 10 s";

    g_releaseWorkers = true;
    platform::SetPictureWorkerHook(nullptr);
    platform::SetPictureWaitLimit(-1);
    // Once the read-ahead has ended, the loader decodes the picture itself.
    IDirect3DTexture9* texture = Load("pictures/stuck.jpg", 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 16u);
    texture->Release();
}

// The bytes of `surface` saved in `dir` as a BMP or (quality 90) a JPEG.
std::string Saved(SDL_Surface* surface, const testsupport::TempDir& dir, const std::string& name)
{
    const std::filesystem::path path = dir.Path() / name;
    const bool jpeg = path.extension() == ".jpg";
    EXPECT_EQ(jpeg ? IMG_SaveJPG(surface, path.c_str(), 90) : SDL_SaveBMP(surface, path.c_str()), 0);
    return dir.Read(name);
}

void PutLittleEndian32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

void PutBigEndian16(std::string& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<char>(value >> 8);
    bytes[at + 1] = static_cast<char>(value);
}

// The BMP with the size in its header replaced (width at byte 18, height at 22).
std::string BmpClaiming(std::string bmp, uint32_t width, uint32_t height)
{
    PutLittleEndian32(bmp, 18, width);
    PutLittleEndian32(bmp, 22, height);
    return bmp;
}

// The JPEG with the size in its frame header (after FF C0, length and precision) replaced.
std::string JpegClaiming(std::string jpeg, uint32_t width, uint32_t height)
{
    const size_t frame = jpeg.find("\xFF\xC0");
    EXPECT_NE(frame, std::string::npos);
    PutBigEndian16(jpeg, frame + 5, height);
    PutBigEndian16(jpeg, frame + 7, width);
    return jpeg;
}

// A header may claim far more than its few bytes hold: decoding it anyway
// takes seconds and gigabytes. A texture of up to 8192 texels a side and
// 4096 x 4096 texels in all is decoded; anything larger is refused unread.
TEST_F(PlatformTextureTest, PicturesClaimingMoreThanATextureMayHoldAreRefusedUndecoded)
{
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 24, SDL_PIXELFORMAT_RGB24);
    const std::string bmp = Saved(small, m_dir, "small.bmp");
    const std::string jpeg = Saved(small, m_dir, "small.jpg");
    SDL_FreeSurface(small);
    const struct {
        const char* name;
        std::string bytes;
    } tooLarge[] = {
        {"bmp30000.bmp", BmpClaiming(bmp, 30000, 30000)},
        {"bmpwide.bmp", BmpClaiming(bmp, 8193, 1)},
        {"bmptall.bmp", BmpClaiming(bmp, 1, uint32_t(-8193))},  // negative: rows stored top down
        {"bmptexels.bmp", BmpClaiming(bmp, 4096, 4097)},
        {"jpeg16000.jpg", JpegClaiming(jpeg, 16000, 16000)},
        {"jpegtall.jpg", JpegClaiming(jpeg, 4, 8193)},
    };
    for (const auto& picture : tooLarge) {
        Load(m_dir.Write(picture.name, picture.bytes), 0);
        EXPECT_EQ(m_result, D3DERR_OUTOFVIDEOMEMORY) << picture.name;
    }
    EXPECT_EQ(m_device.Device().LiveTextures(), 0);

    // At the largest side a texture may have.
    SDL_Surface* wide = SDL_CreateRGBSurfaceWithFormat(0, 8192, 2, 24, SDL_PIXELFORMAT_RGB24);
    Saved(wide, m_dir, "wide.bmp");
    SDL_FreeSurface(wide);
    IDirect3DTexture9* texture = Load(m_dir.Path() / "wide.bmp", 0, 1);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 8192u);
    texture->Release();
}

// SDL_image recognises many kinds by their first bytes, whatever the name;
// only those whose header's size is checked are decoded.
TEST_F(PlatformTextureTest, PictureOfAKindWhoseSizeIsNotCheckedIsRefused)
{
    const std::string pnm = "P6\n2 2\n255\n" + std::string(12, '\x40');
    EXPECT_EQ(Load(m_dir.Write("grey.bmp", pnm), 0), nullptr);
    EXPECT_EQ(m_result, D3DERR_NOTAVAILABLE);
}

}  // namespace
