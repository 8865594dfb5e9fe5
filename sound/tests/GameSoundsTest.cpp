// The game's four sound effects, loaded by the real start-up from a folder
// whose WAV files are tones of their own pitch, and listened to through the
// mixer: each operation plays its own file, once, and the game's events play
// the right one.
#include "game/GameAssets.h"
#include "game/tests/GameTestSupport.h"
#include "testsupport/TestDriver.h"
#include "sound/tests/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using soundtest::Hears;
using soundtest::kMixRate;
using soundtest::kWindow;
using soundtest::MixCapture;
using soundtest::ToneAmplitude;

struct GameSound {
    const char* file;
    double hz;
    void (game::GameAssets::*play)();
};

const GameSound kSounds[] = {
    {"sounds/explode.wav", 440.0, &game::GameAssets::PlayExplosionSound},
    {"sounds/death.wav", 660.0, &game::GameAssets::PlayDeathSound},
    {"sounds/bonus.wav", 880.0, &game::GameAssets::PlayBonusSound},
    {"sounds/menu.wav", 1100.0, &game::GameAssets::PlayMenuSound},
};

constexpr double kToneSeconds = 0.3;

class GameSoundsTest : public ::testing::Test {
protected:
    static std::filesystem::path FolderWithTones(const testsupport::TempDir& dir)
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const GameSound& sound : kSounds)
            soundtest::WriteWav(dir.Path() / sound.file, soundtest::Tones({{sound.hz, kToneSeconds}}));
        return dir.Path();
    }

    testsupport::TempDir dir;
    TestDriver driver{FolderWithTones(dir)};
};

TEST_F(GameSoundsTest, EachEffectPlaysItsOwnFileOnceAndFallsSilent)
{
    for (const GameSound& sound : kSounds) {
        SCOPED_TRACE(sound.file);
        MixCapture capture;
        const size_t start = capture.Size();
        (game::g_gameAssets.*sound.play)();
        const size_t heard = capture.AwaitWindow(start, kWindow, Hears(sound.hz));
        ASSERT_NE(heard, 0u) << "not heard";
        const std::vector<float> block = capture.Samples(heard - kWindow, kWindow);
        for (const GameSound& other : kSounds) {
            if (other.hz != sound.hz) {
                EXPECT_LT(ToneAmplitude(block, other.hz), 0.05f) << other.file << " sounds too";
            }
        }

        // From 0.25 s after its end on, half a second of silence: it played once.
        const size_t end = heard + size_t((kToneSeconds + 0.25) * kMixRate);
        const std::vector<float> after = capture.Await(end, size_t(kMixRate / 2));
        ASSERT_EQ(after.size(), size_t(kMixRate / 2));
        EXPECT_LT(soundtest::PeakOf(after), 0.02f) << "still sounding after its length";
    }
}

TEST_F(GameSoundsTest, AnExplodingBombSoundsTheExplosionAndACaughtPlayerTheDeath)
{
    dir.Write("models/level.txt", gametest::LevelText());
    *loop::g_modeFlags.inMenu = 0;
    game::g_gameWorld.wallCount = 0;
    game::g_gameWorld.bonusesPerKind = 0;
    game::g_gameWorld.SetupLevel();
    const double explosionHz = kSounds[0].hz, deathHz = kSounds[1].hz;

    // Nobody near the bomb: the explosion alone.
    {
        MixCapture capture;
        gametest::BombAt(0, {60, 0, 60}, 1, 0, 2990.0f);
        driver.Frames(2, {}, 20.0);  // the first advances the fuse by the 1 ms measured before it
        ASSERT_FALSE(game::g_gameWorld.bombs[0].active);
        const size_t heard = capture.AwaitWindow(0, kWindow, Hears(explosionHz));
        ASSERT_NE(heard, 0u) << "no explosion";
        EXPECT_LT(ToneAmplitude(capture.Samples(heard - kWindow, kWindow), deathHz), 0.05f);
    }
    // A player walks into the burning cell: the death sound.
    MixCapture capture;
    gametest::PlayerAt(1, {60, 0, 60});
    driver.Frame({}, 20.0);
    ASSERT_TRUE(game::g_gameWorld.players[1].dead);
    EXPECT_NE(capture.AwaitWindow(0, kWindow, Hears(deathHz)), 0u) << "no death sound";
}

}  // namespace
