// A soak of the real program: start-up with the generated data, then match
// after match of random keys for both players (and the menu and screen keys)
// at random frame durations from 0 to 250 ms, the world checked after every
// frame. The short soak runs with the tests; bench/soak.sh runs the long one
// (a million frames) in several processes at once.
#include "shell/platform/test_hooks.h"
#include "tests/robustness/GameFolder.h"
#include "tests/robustness/WorldInvariants.h"

#include "game/GameWorld.h"
#include "screens/Screens.h"
#include "testsupport/TestDriver.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime; declared here because GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace robust {
namespace {

// Bytes the program holds on the heap now.
size_t LiveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Keys that stay down for a while: walking needs held keys, bombs and the
// screens' keys need presses. In the menu the arrow keys and RETURN work the
// menu, so a finished match leads back into a new one.
class RandomKeys {
public:
    explicit RandomKeys(uint32_t seed) : m_random(seed) {}

    void Next()
    {
        platform::ClearScriptedKeys();
        for (size_t k = 0; k < kWalkKeys.size(); ++k) {
            if (Chance(0.12)) m_walking[k] = !m_walking[k];
            if (m_walking[k]) platform::SetScriptedKey(kWalkKeys[k], true);
        }
        for (const int key : {DIK_RCONTROL, DIK_LCONTROL})
            if (Chance(0.08)) platform::SetScriptedKey(key, true);
        if (Chance(0.03)) platform::SetScriptedKey(DIK_RETURN, true);
        if (Chance(0.002)) platform::SetScriptedKey(DIK_ESCAPE, true);
    }

    // Milliseconds: a tenth of the frames take no time at all, some the full 250.
    double FrameMs()
    {
        if (Chance(0.1)) return 0.0;
        if (Chance(0.02)) return 250.0;
        return std::uniform_real_distribution<double>(0.0, 250.0)(m_random);
    }

private:
    static constexpr std::array<int, 8> kWalkKeys = {DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN,
                                                     DIK_A,    DIK_D,     DIK_W,  DIK_S};
    bool Chance(double p) { return std::bernoulli_distribution(p)(m_random); }

    std::mt19937 m_random;
    std::array<bool, kWalkKeys.size()> m_walking{};
};

struct SoakFigures {
    int frames = 0;
    int roundsEnded = 0;
    int roundsStarted = 0;  // the first round of each match included
    int matchesStarted = 0;
    int longestRound = 0;  // frames from a round's start to its end, the most seen
    long long heapGrowth = 0;  // live heap bytes at the end less a tenth of the way in
    double seconds = 0.0;
};

// Runs `frames` frames and stops at the first frame that breaks a rule of the world.
SoakFigures Soak(int frames, uint32_t seed)
{
    SoakFigures figures;
    GameFolder folder;
    TestDriver driver(folder.Path());
    RandomKeys keys(seed);
    double frameMs = 0.0;
    loop::SetFrameEndHook([&frameMs] { platform::AdvanceScriptedClock(frameMs); });
    screens::g_screens.StartMatch();
    ++figures.matchesStarted;
    ++figures.roundsStarted;

    const auto start = std::chrono::steady_clock::now();
    size_t heapBefore = 0;
    int texturesBefore = 0, buffersBefore = 0;
    int roundFrames = 0;
    bool wasRoundOver = false, wasInMenu = false;
    for (int frame = 0; frame < frames; ++frame) {
        keys.Next();
        frameMs = keys.FrameMs();
        loop::RunFrame();
        testsupport::ClearRecordedCalls(driver.Device());  // the headless device records every call

        const std::string broken = BrokenWorldRule(game::g_gameWorld);
        if (!broken.empty()) {
            ADD_FAILURE() << "frame " << frame << " (seed " << seed << "): " << broken;
            break;
        }
        const bool roundOver = game::g_match.roundOver != 0, inMenu = screens::g_screens.inMenu != 0;
        ++roundFrames;
        if (roundOver && !wasRoundOver) {
            ++figures.roundsEnded;
            figures.longestRound = std::max(figures.longestRound, roundFrames);
        }
        const bool nextRound = !roundOver && wasRoundOver && game::g_match.matchOver == 0 && !inMenu;
        const bool newMatch = !inMenu && wasInMenu;
        if (nextRound || newMatch) {
            ++figures.roundsStarted;
            roundFrames = 0;
        }
        if (newMatch) ++figures.matchesStarted;
        wasRoundOver = roundOver;
        wasInMenu = inMenu;
        figures.frames = frame + 1;
        if (frame == frames / 10) {
            heapBefore = LiveHeapBytes();
            texturesBefore = driver.Device().LiveTextures();
            buffersBefore = driver.Device().LiveVertexBuffers();
        }
    }
    figures.heapGrowth = static_cast<long long>(LiveHeapBytes()) - static_cast<long long>(heapBefore);
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(driver.Device().LiveTextures(), texturesBefore);
    EXPECT_EQ(driver.Device().LiveVertexBuffers(), buffersBefore);
    std::printf("soak: %d frames in %.1f s, %d rounds started, %d ended, %d matches, longest round %d frames, "
                "heap growth %lld bytes\n",
                figures.frames, figures.seconds, figures.roundsStarted, figures.roundsEnded, figures.matchesStarted,
                figures.longestRound, figures.heapGrowth);
    return figures;
}

// Rounds keep ending and starting, and the heap stays flat (a few kilobytes
// of slack for allocator bookkeeping).
void ExpectHealthy(const SoakFigures& figures, int frames)
{
    ASSERT_EQ(figures.frames, frames) << "the soak stopped at a broken rule";
    EXPECT_GE(figures.roundsEnded, frames / 2000);
    EXPECT_GE(figures.roundsStarted + 1, figures.roundsEnded);
    EXPECT_GE(figures.matchesStarted, 2);
    EXPECT_LT(figures.heapGrowth, 64 * 1024);
}

int EnvironmentNumber(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}

// About a hundred rounds; a third of them in the sanitizer build, which runs
// frames ten times slower.
TEST(RobustSoak, ThousandsOfFramesOfRandomPlay)
{
    if (!GameFolder::Generated()) GTEST_SKIP() << "no generated game data in " << GameFolder::Source();
#ifdef FUSEWICK_SANITIZED
    constexpr int kFrames = 3000;
#else
    constexpr int kFrames = 10000;
#endif
    ExpectHealthy(Soak(kFrames, 20260101u), kFrames);
}

// bench/soak.sh: FUSEWICK_SOAK_FRAMES frames (a million unless set) from the
// seed FUSEWICK_SOAK_SEED.
TEST(RobustSoak, DISABLED_LongRandomPlay)
{
    if (!GameFolder::Generated()) GTEST_SKIP() << "no generated game data in " << GameFolder::Source();
    const int frames = EnvironmentNumber("FUSEWICK_SOAK_FRAMES", 1000000);
    const auto seed = static_cast<uint32_t>(EnvironmentNumber("FUSEWICK_SOAK_SEED", 19700101));
    ExpectHealthy(Soak(frames, seed), frames);
}

}  // namespace
}  // namespace robust
