// The game's four sound effects, loaded by the real start-up from a folder
// whose WAV files are tones of their own pitch, and listened to through the
// mixer: each operation plays its own file, once.
#include "game/GameAssets.h"
#include "shell/loop/TestDriver.h"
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
    void (GameAssets::*play)();
};

const GameSound kSounds[] = {
    {"sounds/explode.wav", 440.0, &GameAssets::PlayExplosionSound},
    {"sounds/death.wav", 660.0, &GameAssets::PlayDeathSound},
    {"sounds/bonus.wav", 880.0, &GameAssets::PlayBonusSound},
    {"sounds/menu.wav", 1100.0, &GameAssets::PlayMenuSound},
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
        (g_gameAssets.*sound.play)();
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

}  // namespace
