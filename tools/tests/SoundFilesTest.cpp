// The five generated sound files, decoded as the game will play them.
#include "tools/datagen/DataSet.h"
#include "tools/tests/SoundDecode.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace soundtest;

const std::filesystem::path kSounds = std::filesystem::path(FUSEWICK_GAME_DIR) / "sounds";

struct EffectCase {
    const char* name;  // the file is sounds/<name>.wav
    double minSeconds;
    double maxSeconds;
};

class EffectFile : public ::testing::TestWithParam<EffectCase> {};

TEST_P(EffectFile, IsCleanMono16BitAtMinusOneDecibel)
{
    const EffectCase& effect = GetParam();
    const Decoded wav = DecodeWavFile(kSounds / (std::string(effect.name) + ".wav"));
    ASSERT_EQ(wav.channels, 1) << effect.name << " is missing or not 16-bit PCM";
    EXPECT_EQ(wav.sampleRate, 44100);
    EXPECT_GE(wav.Seconds(), effect.minSeconds);
    EXPECT_LE(wav.Seconds(), effect.maxSeconds);

    const std::vector<float> sound = wav.Channel(0);
    const float peak = ToDecibels(PeakOf(sound));
    EXPECT_NEAR(peak, -1.0f, 0.3f) << "peak level";
    EXPECT_GT(ToDecibels(RmsOf(sound)), -24.0f) << "too quiet";
    EXPECT_LT(std::abs(MeanOf(sound)), 0.002f) << "DC offset";
    // Soft edges: the first and the last milliseconds rise from and fall to silence.
    EXPECT_LT(std::abs(sound.front()), 0.001f);
    EXPECT_LT(std::abs(sound.back()), 0.001f);
    EXPECT_LT(PeakOf(std::span(sound).last(44)), 0.05f) << "ends in a click";
}

INSTANTIATE_TEST_SUITE_P(Sounds, EffectFile,
                         ::testing::Values(EffectCase{"explode", 1.0, 1.5}, EffectCase{"death", 0.8, 1.2},
                                           EffectCase{"bonus", 0.3, 0.5}, EffectCase{"menu", 0.06, 0.1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MusicFile, IsStereoConstantBitrateAndEndsBeforeTheRestart)
{
    const Decoded music = DecodeMp3File(kSounds / "music.mp3");
    ASSERT_EQ(music.channels, 2) << "music.mp3 is missing or not stereo";
    EXPECT_EQ(music.sampleRate, 44100);
    EXPECT_TRUE(music.constantBitrate);
    EXPECT_GE(music.kbps, 128);
    EXPECT_LE(music.kbps, 192);
    // The game starts it again after 105 s of frame time: the track closes
    // just before, so the loop has no gap.
    EXPECT_GE(music.Seconds(), 104.5);
    EXPECT_LE(music.Seconds(), 105.0);
}

TEST(MusicFile, HasEvenLoudnessNoClippingAndSilentEnds)
{
    const Decoded music = DecodeMp3File(kSounds / "music.mp3");
    ASSERT_EQ(music.channels, 2);
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<float> side = music.Channel(channel);
        const auto fullScale =
            std::count_if(side.begin(), side.end(), [](float s) { return std::abs(s) >= 32767.0f / 32768.0f; });
        EXPECT_EQ(fullScale, 0) << "clipped samples on channel " << channel;
        EXPECT_GT(ToDecibels(PeakOf(side)), -3.0f);
        EXPECT_LT(std::abs(MeanOf(side)), 0.002f) << "DC offset on channel " << channel;
        EXPECT_LT(PeakOf(std::span(side).first(44)), 0.05f) << "starts with a click";
        EXPECT_LT(PeakOf(std::span(side).last(4410)), 0.01f) << "does not end cleanly";
    }

    // Every 10 s between the intro and the ending stays within a few decibels of the rest.
    std::vector<float> levels;
    const size_t window = 10 * 44100;
    for (size_t first = 5 * 44100; first + window <= 95 * 44100; first += window)
        levels.push_back(ToDecibels(RmsOf(music.Channel(0, first, window))));
    const auto [quietest, loudest] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_LT(*loudest - *quietest, 4.0f);
    EXPECT_GT(*quietest, -22.0f) << "a part of the track is nearly silent";
}

TEST(SoundFiles, AreTheSameBytesOnEveryRun)
{
    // The build wrote the game folder in its own run; this run must agree byte for byte.
    testsupport::TempDir dir;
    ASSERT_TRUE(synth::WriteSounds(dir.Path()));
    for (const char* file : {"explode.wav", "death.wav", "bonus.wav", "menu.wav", "music.mp3"}) {
        const std::vector<uint8_t> built = ReadBytes(kSounds / file);
        ASSERT_FALSE(built.empty()) << file;
        EXPECT_TRUE(built == ReadBytes(dir.Path() / "sounds" / file)) << file << " differs between runs";
    }
}

}  // namespace
