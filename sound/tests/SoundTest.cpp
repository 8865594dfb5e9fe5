// Sounds played through the real mixer on SDL's dummy driver; what it mixes
// is captured by the post-mix hook and listened to for its tones.
#include "shell/loop/FrameLoop.h"
#include "shell/platform/test_hooks.h"
#include "sound/Sound.h"
#include "sound/tests/SoundTestSupport.h"

#include "shell/Log.h"
#include "testsupport/TestSupport.h"
#include "tools/datagen/sounds/Mixing.h"
#include "tools/datagen/sounds/Mp3.h"
#include "tools/datagen/sounds/Oscillators.h"
#include "tools/datagen/sounds/Wav.h"
#include "tools/tests/SoundDecode.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using soundtest::Hears;
using soundtest::kWindow;
using soundtest::MixCapture;
using soundtest::ToneAmplitude;
using soundtest::Tones;
using soundtest::WriteMp3;
using soundtest::WriteWav;

// Positions in a capture are sample counts, so this rate turns seconds into positions: kRate / 2
// is 22050 samples, half a second.
constexpr int kRate = soundtest::kMixRate;

// Gives each test its own folder, log and closed audio output. The members are built before the
// constructor body runs, so LogStart already works in the temporary folder, and the destructor
// body runs before they go, so the output closes while that folder is still current.
class SoundTest : public ::testing::Test {
protected:
    SoundTest()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // never a real sound card or server
        shell::LogStart();
    }
    ~SoundTest() override
    {
        // Some tests have already closed the output themselves, so this may be a second close in a
        // row.
        sound::ShutdownSound();
        // The flag lives in the platform layer and would outlast the test that set it.
        platform::SetAudioUnavailable(false);
    }

    // The log's lines after its six banner lines.
    std::vector<std::string> LogLines()
    {
        std::istringstream log(dir.Read("log.txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);) lines.push_back(line);
        // A log of six lines or fewer gives an empty list, since begin() + 6 would otherwise run
        // past the end.
        return lines.size() > 6 ? std::vector<std::string>(lines.begin() + 6, lines.end()) : std::vector<std::string>{};
    }
    // Compares whole lines, so the leading spaces of a logged step count too.
    bool Logged(const std::string& line)
    {
        const auto lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Must stay declared before cwd, whose initialiser reads its path. Destruction runs in
    // reverse, so cwd goes first.
    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
};

TEST_F(SoundTest, EffectIsCreatedLoadedAndHeard)
{
    sound::InitSound();
    WriteWav(dir.Path() / "sounds/tone.wav", Tones({{440.0, 0.4}}));
    MixCapture capture;
    sound::Sound effect;
    effect.CreateEffect();
    EXPECT_EQ(effect.kind, sound::kSoundEffect);
    EXPECT_TRUE(effect.Load("sounds/tone.wav"));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Inicializujem Zvuk", "Vytvaram zvuk WavMidi",
                                                    "  Create Performance: OK", "  Create Loader: OK",
                                                    "  Initialise Loader: OK", "  Zvuk: sounds/tone.wav"}));

    // Listens for 4096 samples, about 93 ms, after the load and before any Play, so a Load that
    // started playback would be heard here.
    EXPECT_LT(ToneAmplitude(capture.Await(capture.Size(), kWindow * 2), 440.0), 0.05f) << "sounds before it is played";
    effect.Play(0);
    EXPECT_NE(capture.AwaitWindow(capture.Size(), kWindow, Hears(440.0)), 0u);
}

TEST_F(SoundTest, PlayingAnEffectAgainRestartsIt)
{
    sound::InitSound();
    // The two pitches tell where playback stands: 440 Hz only in the first 0.25 s, 1320 Hz only
    // after it.
    WriteWav(dir.Path() / "twopart.wav", Tones({{440.0, 0.25}, {1320.0, 1.5}}));
    MixCapture capture;
    sound::Sound effect;
    effect.CreateEffect();
    effect.Load("twopart.wav");
    effect.Play(0);
    // Hearing 1320 Hz proves that the first play is past its opening, so 440 Hz heard later can
    // only come from a restart.
    ASSERT_NE(capture.AwaitWindow(capture.Size(), kWindow, Hears(1320.0)), 0u);

    effect.Play(0);
    const size_t restart = capture.Size();
    // Three windows are 6144 samples, about 0.14 s, which fits inside the 0.25 s opening (11025
    // samples). The second tone is not due yet, so any 1320 Hz here would be left over from the
    // first play.
    const std::vector<float> after = capture.Await(restart, kWindow * 3);
    EXPECT_GT(ToneAmplitude(after, 440.0), 0.2f) << "did not start from the beginning";
    EXPECT_LT(ToneAmplitude(after, 1320.0), 0.05f) << "the first play still sounds";
}

TEST_F(SoundTest, DifferentEffectsSoundTogether)
{
    sound::InitSound();
    WriteWav(dir.Path() / "low.wav", Tones({{440.0, 1.0}}));
    WriteWav(dir.Path() / "high.wav", Tones({{990.0, 1.0}}));
    MixCapture capture;
    sound::Sound low;
    sound::Sound high;
    low.CreateEffect();
    high.CreateEffect();
    low.Load("low.wav");
    high.Load("high.wav");
    low.Play(0);
    high.Play(0);
    // Both tones must be found in the same 46 ms window; one effect sounding after the other would
    // not pass.
    const size_t both = capture.AwaitWindow(capture.Size(), kWindow, [](std::span<const float> block) {
        return ToneAmplitude(block, 440.0) > 0.2f && ToneAmplitude(block, 990.0) > 0.2f;
    });
    EXPECT_NE(both, 0u);
}

TEST_F(SoundTest, MusicPlaysFromItsStartAndPlayJumpsBack)
{
    sound::InitSound();
    WriteMp3(dir.Path() / "sounds/music.mp3", Tones({{440.0, 0.4}, {880.0, 2.5}}));
    MixCapture capture;
    sound::Sound music;
    music.CreateMusic();
    EXPECT_EQ(music.kind, sound::kSoundMusic);
    EXPECT_TRUE(music.Load("sounds/music.mp3"));
    EXPECT_TRUE(Logged("Vytvaram zvuk MP3"));
    EXPECT_TRUE(Logged("  Zvuk: sounds/music.mp3"));

    // The first 0.4 s are the low tone.
    music.Play(0);
    const size_t start = capture.Size();
    // 6144 samples are about 0.14 s, well inside the 0.4 s of the low tone, so 880 Hz here would
    // mean that the start was skipped.
    const std::vector<float> opening = capture.Await(start, kWindow * 3);
    EXPECT_GT(ToneAmplitude(opening, 440.0), 0.2f);
    EXPECT_LT(ToneAmplitude(opening, 880.0), 0.05f) << "began past its start";

    // Still playing: a second Play(0) rewinds.
    ASSERT_NE(capture.AwaitWindow(start, kWindow, Hears(880.0)), 0u);
    music.Play(0);
    // The 880 Hz part lasts 2.5 s, so without the rewind it would still be sounding in these
    // samples.
    const std::vector<float> after = capture.Await(capture.Size(), kWindow * 3);
    EXPECT_GT(ToneAmplitude(after, 440.0), 0.2f);
    EXPECT_LT(ToneAmplitude(after, 880.0), 0.05f);
}

// The options' volumes act at once on what sounds: the mixer's volume steps
// are linear, so level 5 is half of level 10, and level 0 is silence.
TEST_F(SoundTest, VolumesApplyAtOnceToTheEffectsAndTheMusicPlaying)
{
    sound::InitSound();
    // Both tones last 4 s so that they outlive all the waiting below; a tone that ended early
    // would look like a lowered volume.
    WriteWav(dir.Path() / "long.wav", Tones({{440.0, 4.0}}));
    WriteMp3(dir.Path() / "long.mp3", Tones({{880.0, 4.0}}));
    MixCapture capture;
    sound::Sound effect;
    sound::Sound music;
    effect.CreateEffect();
    music.CreateMusic();
    effect.Load("long.wav");
    music.Load("long.mp3");
    effect.Play(0);
    music.Play(0);
    const auto both = [](std::span<const float> block) {
        return ToneAmplitude(block, 440.0) > 0.1f && ToneAmplitude(block, 880.0) > 0.05f;
    };
    ASSERT_NE(capture.AwaitWindow(capture.Size(), kWindow, both), 0u);
    // The level at full volume, measured first as the base for the ratio below.
    const std::vector<float> full = capture.Await(capture.Size(), kWindow * 2);
    // The first volume is the music's and the second the effects', as the checks below show: 880
    // Hz drops to half and 440 Hz goes silent.
    platform::SetAudioVolumes(5, 0);
    capture.Await(capture.Size(), kWindow * 2);  // the mix already queued before the change
    const std::vector<float> lowered = capture.Await(capture.Size(), kWindow * 2);
    // Volumes are set on the platform layer, not on a Sound, and the fixture does not reset them,
    // so the test puts them back to full itself.
    platform::SetAudioVolumes(platform::kAudioVolumeSteps, platform::kAudioVolumeSteps);
    EXPECT_LT(ToneAmplitude(lowered, 440.0), 0.02f) << "the effect still sounds at volume 0";
    // Level 5 of 10 should give about 0.5. A ratio is used because the MP3 tone's absolute level
    // need not be exactly the 0.5 it was written with; 0.4 to 0.6 leaves room for measuring error.
    const float ratio = ToneAmplitude(lowered, 880.0) / ToneAmplitude(full, 880.0);
    EXPECT_GT(ratio, 0.4f);
    EXPECT_LT(ratio, 0.6f);
}

TEST_F(SoundTest, EffectAndMusicPlayOnceAndThenFallSilent)
{
    sound::InitSound();
    WriteWav(dir.Path() / "short.wav", Tones({{440.0, 0.3}}));
    WriteMp3(dir.Path() / "short.mp3", Tones({{880.0, 0.3}}));
    sound::Sound effect;
    sound::Sound music;
    effect.CreateEffect();
    effect.Load("short.wav");
    music.CreateMusic();
    music.Load("short.mp3");
    const struct {
        // A reference, because Sound cannot be copied.
        sound::Sound& sound;
        double hz;
    } cases[] = {{effect, 440.0}, {music, 880.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        // A new capture for each case starts again at sample 0, so the search below can begin
        // there and finds nothing of the case before.
        MixCapture capture;
        c.sound.Play(0);
        const size_t heard = capture.AwaitWindow(0, kWindow, Hears(c.hz));
        ASSERT_NE(heard, 0u);
        // From 0.25 s after the tone's end on, half a second without a sound.
        const std::vector<float> after = capture.Await(heard + size_t(0.55 * kRate), kRate / 2);
        // Await returns what it has when its 5 s run out. Without this check, a short or empty
        // block would pass as silence.
        ASSERT_EQ(after.size(), size_t(kRate / 2));
        EXPECT_LT(soundtest::PeakOf(after), 0.02f) << "plays again";
    }
}

TEST_F(SoundTest, LoadOnASoundNeverCreatedLogsAndLoadsNothing)
{
    sound::InitSound();
    sound::Sound never;
    // The name comes to 311 characters, and the log must show it uncut.
    const std::string longName = "sounds/" + std::string(300, 'x') + ".wav";  // longer than any fixed buffer
    EXPECT_FALSE(never.Load("sounds/explode.wav"));
    EXPECT_FALSE(never.Load(longName));
    never.Play(0);
    never.Stop();
    EXPECT_EQ(never.kind, sound::kSoundNone);
    // Load writes the name before it looks at the kind, so both names appear, but no line about a
    // failed load follows them: it returns before trying.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Inicializujem Zvuk", "  Zvuk: sounds/explode.wav",
                                                    "  Zvuk: " + longName}));
}

TEST_F(SoundTest, FileThatCannotBeLoadedIsLoggedAndStaysSilent)
{
    sound::InitSound();
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    // The 16 bytes carry the RIFF and WAVE marks but neither a format nor a data chunk.
    dir.Write("sounds/broken.wav", std::string("RIFF\x10\0\0\0WAVEjunk", 16));
    MixCapture capture;
    sound::Sound missing;
    sound::Sound broken;
    sound::Sound music;
    missing.CreateEffect();
    broken.CreateEffect();
    music.CreateMusic();
    EXPECT_TRUE(missing.Load("sounds/none.wav"));  // true: the Sound has a kind
    EXPECT_TRUE(broken.Load("sounds/broken.wav"));
    EXPECT_TRUE(music.Load("sounds/none.mp3"));
    const auto lines = LogLines();
    // One line for each of the three files: the missing WAV, the broken WAV and the missing MP3.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "   Nepodarilo sa nahrat zvuk"), 3);

    const size_t before = capture.Size();
    missing.Play(0);
    broken.Play(0);
    music.Play(0);
    const std::vector<float> after = capture.Await(before, kRate / 4);
    // all_of is true for an empty range, so the check for silence means something only once
    // samples have arrived.
    ASSERT_FALSE(after.empty());
    // Comparing floats exactly is sound here: the capture divides 16-bit samples by 32768, so a
    // zero sample gives exactly 0.0f.
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float sample) { return sample == 0.0f; }));
}

// A mono 16-bit PCM WAV of `bytes` bytes of silence whose header says `rate` samples a second.
std::string SilentWav(uint32_t rate, uint32_t bytes)
{
    std::string wav;
    // WAV numbers are little-endian, so the lowest byte goes first: 8000 (0x1F40) becomes 40 1F 00
    // 00.
    const auto put32 = [&wav](uint32_t value) {
        for (int i = 0; i < 4; ++i) wav += static_cast<char>(value >> (8 * i));
    };
    const auto put16 = [&wav](uint32_t value) {
        wav += static_cast<char>(value);
        wav += static_cast<char>(value >> 8);
    };
    wav += "RIFF";
    // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk
    // with its header, 8 for the data chunk's header, then the samples. For 8192 bytes of sound it
    // is 8228.
    put32(36 + bytes);
    wav += "WAVEfmt ";
    // The length of the format chunk's body, the six fields written next: 2 + 2 + 4 + 4 + 2 + 2
    // bytes.
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(rate);
    // Bytes a second: one channel of 2-byte samples, so 16000 at 8000 Hz.
    put32(rate * 2);
    // Bytes in one sample frame, then bits in one sample; both must agree with the byte rate
    // above.
    put16(2);
    put16(16);
    wav += "data";
    put32(bytes);
    return wav + std::string(bytes, '\0');
}

// 8 KB of 16-bit samples at 10 Hz are almost 7 minutes of sound, 72 MB once
// converted to the output's 44.1 kHz stereo (seconds of work); the same bytes
// at 8 kHz are half a second. A folder or a FIFO where a sound belongs is refused at once.
TEST_F(SoundTest, EffectsTooLongOnceConvertedAndFilesThatAreNoFilesAreRefused)
{
    sound::InitSound();
    dir.Write("sounds/slow.wav", SilentWav(10, 8192));
    dir.Write("sounds/short.wav", SilentWav(8000, 8192));
    std::filesystem::create_directories(dir.Path() / "sounds/folder.wav");
    // Opening a FIFO to read normally blocks until a writer comes, and none does here, so a loader
    // that simply opened it would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((dir.Path() / "sounds/fifo.wav").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir.Path() / "sounds/fifo.mp3").c_str(), 0644), 0);
    for (const char* file : {"sounds/slow.wav", "sounds/folder.wav", "sounds/fifo.wav", "sounds/short.wav"}) {
        sound::Sound effect;
        effect.CreateEffect();
        effect.Load(file);
        // The clip itself is checked, since Load returns true for any created Sound. short.wav
        // comes from the same helper as slow.wav, so its success shows that the header is not what
        // gets slow.wav refused.
        EXPECT_EQ(effect.segment != nullptr, std::string(file) == "sounds/short.wav") << file;
    }
    sound::Sound music;
    music.CreateMusic();
    music.Load("sounds/fifo.mp3");
    const auto lines = LogLines();
    // Three refused effects and the music's FIFO; short.wav adds no line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "   Nepodarilo sa nahrat zvuk"), 4);
}

TEST_F(SoundTest, MissingSoundDeviceFallsBackToASilentOutput)
{
    // As on a machine without a sound card or server: the system's output
    // fails, the dummy driver stands in, and everything still plays.
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    sound::InitSound();
    // Only InitSound is meant to meet the unknown driver, so the dummy is named again as soon as
    // the output is open.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Inicializujem Zvuk");
    // rfind with position 0 tests only whether the line starts with this text; the reason in the
    // brackets is left open.
    EXPECT_EQ(lines[1].rfind("  Zvukove zariadenie: CHYBA (", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "  Tichy vystup: OK");

    WriteWav(dir.Path() / "tone.wav", Tones({{440.0, 0.5}}));
    MixCapture capture;
    sound::Sound effect;
    effect.CreateEffect();
    effect.Load("tone.wav");
    effect.Play(0);
    EXPECT_NE(capture.AwaitWindow(capture.Size(), kWindow, Hears(440.0)), 0u);
}

TEST_F(SoundTest, WithNoAudioOutputAtAllEveryCallIsSilent)
{
    // Must come before InitSound, which tries the device and the silent output as it opens; both
    // then fail.
    platform::SetAudioUnavailable(true);
    sound::InitSound();
    WriteWav(dir.Path() / "tone.wav", Tones({{440.0, 0.2}}));
    WriteMp3(dir.Path() / "music.mp3", Tones({{440.0, 0.2}}));
    {
        sound::Sound effect;
        sound::Sound music;
        effect.CreateEffect();
        music.CreateMusic();
        // Still true, because CreateEffect sets the kind even though all its steps failed.
        EXPECT_TRUE(effect.Load("tone.wav"));
        EXPECT_TRUE(music.Load("music.mp3"));
        effect.Play(0);
        music.Play(0);
        effect.Stop();
        music.Stop();
    }
    sound::ShutdownSound();
    const auto lines = LogLines();
    // Guards the fixed positions read below, up to lines.begin() + 7.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[1], "  Zvukove zariadenie: CHYBA (no audio driver)");
    EXPECT_EQ(lines[2], "  Tichy vystup: CHYBA (no audio driver)");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 7),
              (std::vector<std::string>{"Vytvaram zvuk WavMidi", "  Create Performance: CHYBA",
                                        "  Create Loader: CHYBA", "  Initialise Loader: CHYBA"}));
}

TEST_F(SoundTest, SoundsOutliveTheOutputAndWorkAfterItReopens)
{
    // The music global is destroyed after ShutdownSound; a Sound may also
    // outlive one output and be used with the next.
    WriteWav(dir.Path() / "tone.wav", Tones({{440.0, 1.0}}));
    WriteMp3(dir.Path() / "music.mp3", Tones({{660.0, 1.0}}));
    // Both Sounds are built before any output is open, which works because a new Sound holds only
    // null pointers until a Create call.
    sound::Sound effect;
    sound::Sound music;
    sound::InitSound();
    effect.CreateEffect();
    music.CreateMusic();
    effect.Load("tone.wav");
    music.Load("music.mp3");
    effect.Play(0);
    music.Play(0);
    sound::ShutdownSound();
    // These calls have no check on their results: the test is that they return normally although
    // the output under the Sounds is closed.
    effect.Play(0);
    music.Play(0);
    music.Stop();

    sound::InitSound();
    MixCapture capture;
    // Creating the effect again replaces the channel and loader it got from the closed output with
    // ones from the new output.
    effect.CreateEffect();
    effect.Load("tone.wav");
    effect.Play(0);
    EXPECT_NE(capture.AwaitWindow(capture.Size(), kWindow, Hears(440.0)), 0u);
    sound::ShutdownSound();
}

TEST_F(SoundTest, MusicRestartsOnlyOnceTheTimerIsPast105000Ms)
{
    sound::InitSound();
    WriteMp3(dir.Path() / "music.mp3", Tones({{440.0, 0.5}}));
    sound::Sound music;
    music.CreateMusic();
    music.Load("music.mp3");

    // One frame of 16.5 ms for each step: the timer before it, the timer after it, and whether the
    // music starts.
    struct Step {
        double timer;
        double expected;
        bool restarts;
    };
    const Step steps[] = {
        {0.0, 16.5, false},
        {104990.0, 105006.5, false},
        {105000.0, 105016.5, false},  // exactly 105000 is not past it
        {105000.5, 0.0, true},        // the restarting frame adds nothing
    };
    for (const Step& step : steps) {
        // Playing() below must report only what this step started, so the music is silenced first.
        music.Stop();
        double timer = step.timer;
        // AdvanceMusicTimer only says that a restart is due; the caller starts the music. At
        // 105000.5 it returns true and leaves the timer at 0, not 16.5.
        if (loop::AdvanceMusicTimer(timer, 16.5f)) music.Play(0);
        EXPECT_DOUBLE_EQ(timer, step.expected) << step.timer;
        // Read straight after Play, well within the track's 0.5 s, so a restarted track is still
        // running.
        EXPECT_EQ(music.graph->Playing(), step.restarts) << step.timer;
    }
}

}  // namespace
