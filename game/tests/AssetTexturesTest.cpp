// Which texture file each asset loads, and with which colour key: the real
// start-up in a folder whose texture files each hold the four key colours
// and one colour that marks the file.
#include "game/GameAssets.h"
#include "scene/tests/SceneFixtures.h"
#include "testsupport/TestDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Key colours as 0xRRGGBB, then the file's own marker colour.
constexpr uint32_t kPurple = 0x800080;   // the models' key, (0.5, 0, 0.5, 1)
constexpr uint32_t kMagenta = 0xFF00FF;  // the sparks' key (1, 0, 1, 1); the bonus key has alpha 0
constexpr uint32_t kBlack = 0x000000;    // the flames' key

const char* const kTextureFiles[] = {
    "textures/stena2a.jpg",   "textures/stena2b.jpg",      "textures/stena1a.jpg",     "textures/stena1b.jpg",
    "textures/bomba.jpg",     "textures/player1.jpg",      "textures/player2.jpg",     "textures/bonusbomb.bmp",
    "textures/bonusflame.bmp", "textures/bonusspeed.bmp",  "textures/particleBomb.bmp", "textures/boom_1.jpg",
    "textures/boom_2.jpg",    "textures/boom_3.jpg",       "textures/boom_4.jpg",      "textures/boom_5.jpg",
    "textures/boom_6.jpg",    "textures/boom_7.jpg",       "textures/boom_8.jpg",
};

uint32_t MarkerOf(const std::string& file)
{
    for (size_t i = 0; i < std::size(kTextureFiles); ++i)
        if (file == kTextureFiles[i]) return 0x204060u + 0x030201u * uint32_t(i);
    ADD_FAILURE() << "no such texture file " << file;
    return 0;
}

class AssetTexturesTest : public ::testing::Test {
protected:
    static std::filesystem::path Folder(const testsupport::TempDir& dir)
    {
        // Bitmaps under every name: the image reader goes by the content, not the extension.
        for (const char* file : kTextureFiles)
            dir.Write(file, scenetest::Bmp(5, 1, {kPurple, kMagenta, kBlack, 0xFFFFFF, MarkerOf(file)}));
        return dir.Path();
    }

    testsupport::TempDir dir;
    TestDriver driver{Folder(dir)};
};

enum class Key { Model, Bonus, Spark, Flame };

// The five texels a texture of `file` holds after loading with that key.
std::vector<uint32_t> Expected(const std::string& file, Key key)
{
    std::vector<uint32_t> texels = {0xFF000000u | kPurple, 0xFF000000u | kMagenta, 0xFF000000u | kBlack, 0xFFFFFFFFu,
                                    0xFF000000u | MarkerOf(file)};
    if (key == Key::Model) texels[0] = 0;  // 0xFF800080
    if (key == Key::Spark) texels[1] = 0;  // 0xFFFF00FF
    if (key == Key::Flame) texels[2] = 0;  // 0xFF000000
    // The bonus key 0x00FF00FF matches no texel of an opaque picture.
    return texels;
}

std::vector<uint32_t> Loaded(const IDirect3DTexture9* texture)
{
    if (!texture) return {};
    return {texture->Texels().begin(), texture->Texels().begin() + 5};
}

TEST_F(AssetTexturesTest, EachAssetLoadsItsOwnFileWithItsOwnColourKey)
{
    const game::GameAssets& a = game::g_gameAssets;
    struct Case {
        const char* file;
        const IDirect3DTexture9* texture;
        Key key;
    };
    const Case cases[] = {
        {"textures/stena2a.jpg", a.solidBlockA.texture.get(), Key::Model},
        {"textures/stena2b.jpg", a.solidBlockB.texture.get(), Key::Model},
        {"textures/stena1a.jpg", a.breakableBlockA.texture.get(), Key::Model},
        {"textures/stena1b.jpg", a.breakableBlockB.texture.get(), Key::Model},
        {"textures/bomba.jpg", a.bombModel.texture.get(), Key::Model},
        {"textures/player1.jpg", a.playerFigures[0].texture.get(), Key::Model},
        {"textures/player2.jpg", a.playerFigures[1].texture.get(), Key::Model},
        {"textures/bonusbomb.bmp", a.bonusSprites.FrameTexture(0), Key::Bonus},
        {"textures/bonusflame.bmp", a.bonusSprites.FrameTexture(1), Key::Bonus},
        {"textures/bonusspeed.bmp", a.bonusSprites.FrameTexture(2), Key::Bonus},
        {"textures/particleBomb.bmp", a.burstParticles.FrameTexture(0), Key::Spark},
        {"textures/boom_1.jpg", a.flameParticles.FrameTexture(0), Key::Flame},
        {"textures/boom_2.jpg", a.flameParticles.FrameTexture(1), Key::Flame},
        {"textures/boom_3.jpg", a.flameParticles.FrameTexture(2), Key::Flame},
        {"textures/boom_4.jpg", a.flameParticles.FrameTexture(3), Key::Flame},
        {"textures/boom_5.jpg", a.flameParticles.FrameTexture(4), Key::Flame},
        {"textures/boom_6.jpg", a.flameParticles.FrameTexture(5), Key::Flame},
        {"textures/boom_7.jpg", a.flameParticles.FrameTexture(6), Key::Flame},
        {"textures/boom_8.jpg", a.flameParticles.FrameTexture(7), Key::Flame},
    };
    for (const Case& c : cases) EXPECT_EQ(Loaded(c.texture), Expected(c.file, c.key)) << c.file;
}

}  // namespace
