// The pieces the game's sounds are made of: the sequencer's timing, the WAV
// and MP3 writers, the limiter that keeps the music from clipping.
#include "tools/datagen/sounds/Mixing.h"
#include "tools/datagen/sounds/Mp3.h"
#include "tools/datagen/sounds/Oscillators.h"
#include "tools/datagen/sounds/Sequencer.h"
#include "tools/datagen/sounds/Wav.h"
#include "tools/tests/SoundDecode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace synth;
using namespace soundtest;

Mono Sine(double hz, double seconds, float amplitude)
{
    Mono samples(Samples(seconds));
    Oscillator oscillator;
    for (float& sample : samples) sample = amplitude * oscillator.Sine(hz);
    return samples;
}

TEST(Sequencer, NoteNames)
{
    const std::pair<const char*, int> cases[] = {
        {"A4", 69}, {"C4", 60}, {"C#5", 73}, {"Bb3", 58}, {"G#4", 68}, {"C0", 12}, {"B9", 131},
        {"H4", -1}, {"A", -1}, {"A#", -1}, {"C10", -1}, {"a4", -1}, {"", -1},
    };
    for (const auto& [name, number] : cases) EXPECT_EQ(NoteNumber(name), number) << name;
}

TEST(Sequencer, MelodyStepsHoldAndRest)
{
    // Eighths from beat 8: A4 held for three steps, a rest (a hold after a rest holds nothing), C5.
    const std::vector<Note> notes = Melody("A4 - - | . - C5", 8.0, 0.5, 0.7f, 12);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_DOUBLE_EQ(notes[0].beat, 8.0);
    EXPECT_DOUBLE_EQ(notes[0].length, 1.5);
    EXPECT_DOUBLE_EQ(notes[0].pitch, 81.0);
    EXPECT_FLOAT_EQ(notes[0].velocity, 0.7f);
    EXPECT_DOUBLE_EQ(notes[1].beat, 10.5);
    EXPECT_DOUBLE_EQ(notes[1].length, 0.5);
    EXPECT_DOUBLE_EQ(notes[1].pitch, 84.0);
}

TEST(Sequencer, HitsKeepTheirStepsAndAccents)
{
    const std::vector<Note> hits = Hits("X.x. o..x", 4.0, 0.25);
    ASSERT_EQ(hits.size(), 4u);
    const double beats[] = {4.0, 4.5, 5.0, 5.75};
    const float velocities[] = {1.0f, 0.75f, 0.4f, 0.75f};
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_DOUBLE_EQ(hits[i].beat, beats[i]);
        EXPECT_FLOAT_EQ(hits[i].velocity, velocities[i]);
    }
}

TEST(Sequencer, RendersEachNoteFromItsFirstSampleThroughItsTail)
{
    // At 140 beats per minute a beat is exactly 18900 samples.
    const Tempo tempo(140.0);
    const Voice marker{0.1, [](const NoteEvent& note, std::span<float> out) {
                           for (float& sample : out) sample += note.velocity;
                       }};
    const std::vector<Note> notes = {{2.0, 1.0, 69.0, 1.0f}, {2.25, 0.25, 69.0, 0.5f}, {9.0, 4.0, 69.0, 1.0f}};
    Mono bus(10 * 18900, 0.0f);
    Render(notes, tempo, marker, bus);
    EXPECT_EQ(bus[37799], 0.0f);
    EXPECT_EQ(bus[37800], 1.0f);                       // beat 2
    EXPECT_EQ(bus[42525], 1.5f);                       // beat 2.25: both sound
    EXPECT_EQ(bus[37800 + 18900 + 4409], 1.0f);        // the first note's tail: 0.1 s after its end
    EXPECT_EQ(bus[37800 + 18900 + 4410 + 10], 0.0f);
    EXPECT_EQ(bus.back(), 1.0f);                       // a note running past the bus is cut at its end
}

TEST(WavWriter, WritesWhatSdlReadsBack)
{
    const float samples[] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -3.0f, 0.25f};  // four stereo frames
    const Decoded wav = DecodeWav(EncodeWav(samples, 2, 44100));
    ASSERT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.sampleRate, 44100);
    const std::vector<int16_t> expected = {0, 16384, -16384, 32767, -32767, 32767, -32767, 8192};
    EXPECT_EQ(wav.samples, expected);
}

TEST(Mp3Encoder, KeepsLengthPitchAndLevel)
{
    // The info frame tells the decoder the encoder's delay and padding, so
    // exactly the encoded samples come back.
    const Mono left = Sine(440.0, 1.0, 0.5f);
    const Mono right = Sine(660.0, 1.0, 0.25f);
    const Decoded mp3 = DecodeMp3(EncodeMp3(left, right, 160));
    ASSERT_EQ(mp3.channels, 2);
    EXPECT_EQ(mp3.sampleRate, 44100);
    EXPECT_EQ(mp3.kbps, 160);
    EXPECT_EQ(mp3.Frames(), left.size());
    const std::vector<float> decodedLeft = mp3.Channel(0, 4410, 22050);
    const std::vector<float> decodedRight = mp3.Channel(1, 4410, 22050);
    // LAME keeps about half a decibel of headroom.
    EXPECT_NEAR(ToneAmplitude(decodedLeft, 440.0), 0.5f, 0.04f);
    EXPECT_NEAR(ToneAmplitude(decodedRight, 660.0), 0.25f, 0.02f);
    EXPECT_LT(ToneAmplitude(decodedLeft, 660.0), 0.01f) << "the sides are mixed up";
}

TEST(Limiter, HoldsPeaksAtTheCeilingAndLeavesTheRestAlone)
{
    Stereo mix(44100);
    Oscillator oscillator;
    for (size_t i = 0; i < mix.Frames(); ++i) mix.left[i] = mix.right[i] = 0.5f * oscillator.Sine(100.0);
    // A burst twice over full scale on one side only, for 5 ms in the middle.
    for (size_t i = 22050; i < 22270; ++i) mix.right[i] *= 4.0f;
    const Stereo original = mix;
    Limit(mix, 0.8f, 176);

    EXPECT_LE(std::max(Peak(mix.left), Peak(mix.right)), 0.8f + 1e-6f);
    // Both sides drop alike, so the stereo picture stays.
    EXPECT_FLOAT_EQ(mix.left[22100] / original.left[22100], mix.right[22100] / original.right[22100]);
    // Well before the burst and well after its release nothing changes.
    EXPECT_FLOAT_EQ(mix.left[20000], original.left[20000]);
    EXPECT_NEAR(mix.left[44000], original.left[44000], 1e-3f);
}

}  // namespace
