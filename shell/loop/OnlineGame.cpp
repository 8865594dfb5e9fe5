/*
 * Runs an online match as numbered steps at a fixed rate, each driven by the input bytes of both
 * machines. Begin installs the round seeds and the game keys hook and starts the match; Step then
 * merges the two inputs into m_keys, which the hook copies into the key table while the frame loop
 * runs the rules. Confirmed builds the replay from the saved states in m_slots, and Finish goes
 * back to the last confirmed one. End takes the seeds and the hook out again.
 */
#include "shell/loop/OnlineGame.h"

#include "cpu/Opponents.h"
#include "game/GameAssets.h"
#include "game/GameWorld.h"
#include "game/RoundSeed.h"
#include "screens/Screens.h"
#include "shell/FrameClock.h"
#include "shell/Input.h"
#include "shell/loop/FrameLoop.h"
#include "shell/loop/ReplaySession.h"
#include "shell/loop/WorldDigest.h"
#include "shell/platform/dinput.h"

#include <bit>

using namespace math;

namespace loop {

namespace {
constexpr size_t kRoundSeeds = 4096;  // rounds a match may take, draws and all
constexpr uint16_t kPlayerKeyBits = 0x1F;

// Bits 0-4 are the first player's keys, 5-9 the second's, 10 RETURN and 11 ESCAPE, which either
// machine may hold. Inputs 0x01 and 0x10 give 0x001 | 0x200 = 0x201. The mask keeps higher input
// bits out of the other player's keys.
uint16_t GameKeysDown(net::StepInputs inputs)
{
    const uint8_t either = inputs[0] | inputs[1];
    return uint16_t((inputs[0] & kPlayerKeyBits) | (inputs[1] & kPlayerKeyBits) << 5 |
                    ((either & kOnlineReturn) ? 1u << 10 : 0u) | ((either & kOnlineEscape) ? 1u << 11 : 0u));
}
}  // namespace

game::ReplayFrame MergeOnlineInputs(net::StepInputs inputs, net::StepInputs previous)
{
    game::ReplayFrame frame;
    frame.framesPerSecondBits = std::bit_cast<uint32_t>(float(net::kStepsPerSecond));
    frame.keysDown = GameKeysDown(inputs);
    // A key counts as pressed only in the step it goes down. RETURN is merged first, so a second
    // machine pressing it while the first holds it makes no new press.
    frame.keysPressed = uint16_t(frame.keysDown & ~GameKeysDown(previous));
    return frame;
}

// Both players' key sets on this keyboard feed the same five bits, so either set steers the local
// player.
uint8_t ReadLocalOnlineInput()
{
    uint8_t input = 0;
    for (const game::Player& p : game::g_gameWorld.players) {
        const int32_t codes[5] = {p.leftKey, p.rightKey, p.upKey, p.downKey, p.bombKey};
        for (int k = 0; k < 5; ++k)
            if (shell::g_input.keyDown[size_t(codes[k] & 0xFF)]) input |= uint8_t(1u << k);
    }
    if (shell::g_input.keyDown[DIK_RETURN]) input |= kOnlineReturn;
    if (shell::g_input.keyDown[DIK_ESCAPE]) input |= kOnlineEscape;
    return input;
}

std::vector<uint32_t> OnlineRoundSeeds(uint32_t matchSeed)
{
    std::vector<uint32_t> seeds(kRoundSeeds);
    uint64_t state = matchSeed;
    for (uint32_t& seed : seeds) {
        // SplitMix64: every round's layout apart, from one number.
        state += 0x9e3779b97f4a7c15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        seed = uint32_t(z ^ (z >> 31));
    }
    return seeds;
}

void OnlineGame::Begin(const net::MatchSettings& settings)
{
    m_seeds = OnlineRoundSeeds(settings.seed);
    m_over = false;
    m_decided = false;
    // No step is drawn until another number is chosen.
    m_drawStep = UINT32_MAX;
    g_replaySession.SetRecordingEnabled(false);
    // Both players are people: a computer player's keys would be this machine's alone.
    cpu::g_opponents.SetControls(cpu::Control::Human, cpu::Control::Human, 0);
    // Must come before StartMatch, so that the match starts on the shared seeds.
    Activate();
    // Both machines start with no sparks or flames, whatever they showed before.
    for (size_t k = 0; k < 2; ++k) {
        const std::vector<effects::EmitterParticle> none(EffectEmitter(k).Particles().size());
        EffectEmitter(k).RestoreParticles(none, 0);
    }
    screens::g_screens.bonusOption = settings.bonusesPerKind;
    screens::g_screens.wallsOption = settings.wallCount;
    screens::g_screens.winsOption = settings.winsNeeded;
    screens::g_screens.exitPrompt = 0;
    screens::g_screens.StartMatch();

    m_replay = BeginReplay();
}

// The seed list and the hook refer to this object, so it must stay in place until End clears both.
void OnlineGame::Activate()
{
    game::PlayRoundSeeds(&m_seeds);
    SetGameKeysHook([this] { ApplyKeys(); });
}

void OnlineGame::End()
{
    SetGameKeysHook(nullptr);
    game::PlayRoundSeeds(nullptr);
    g_replaySession.SetRecordingEnabled(true);
}

// Bit k belongs to m_replay.keys[k]. The fixed rate replaces the measured one, so a step lasts
// equally long on both machines.
void OnlineGame::ApplyKeys() const
{
    shell::g_frameClock.framesPerSecond = std::bit_cast<float>(m_keys.framesPerSecondBits);
    for (size_t k = 0; k < m_replay.keys.size(); ++k) {
        const uint8_t code = m_replay.keys[k];
        shell::g_input.keyDown[code] = (m_keys.keysDown >> k) & 1u;
        shell::g_input.keyPressed[code] = (m_keys.keysPressed >> k) & 1u;
    }
}

// The hook reads m_keys, so it is set before the frame runs. Steps run again count in stepsRun
// too.
void OnlineGame::Step(uint32_t step, net::StepInputs inputs, net::StepInputs previous)
{
    m_keys = MergeOnlineInputs(inputs, previous);
    ++stepsRun;
    if (step == m_drawStep && screens::g_screens.inMenu == 0)
        RunFrame();
    else
        RunUnseenGameFrame();
}

// The slot holds the state after this step. Steps must come once each, in order from 0, as Finish
// takes a frame's index for its step number.
void OnlineGame::Confirmed(uint32_t step, net::StepInputs inputs, net::StepInputs previous, size_t slot)
{
    if (m_over) return;
    const WorldSnapshot& after = m_slots[slot];
    m_lastSlot = slot;
    m_replay.frames.push_back(MergeOnlineInputs(inputs, previous));
    m_over = after.matchOver == 1 || after.inMenu == 1;
    if ((step + 1) % net::kDigestEverySteps == 0 || m_over) m_replay.checkpoints.push_back({step, WorldDigest(after)});
    m_replay.score = {uint8_t(after.roundWins[0]), uint8_t(after.roundWins[1])};
    // Only the seeds already used go into the replay.
    m_replay.roundSeeds.assign(m_seeds.begin(), m_seeds.begin() + long(std::min(after.seeds.nextPlayed, m_seeds.size())));
    if (m_over) m_decided = after.matchOver == 1;
    m_replay.ended = m_decided;
}

void OnlineGame::Finish()
{
    if (m_replay.frames.empty()) return;
    // What is shown from now on is the match as both machines agree it went,
    // not steps run ahead on a guess.
    m_slots[m_lastSlot].Restore();
    const uint32_t last = uint32_t(m_replay.frames.size() - 1);
    // The last frame gets a digest, unless Confirmed just stored one.
    if (m_replay.checkpoints.empty() || m_replay.checkpoints.back().frame != last)
        m_replay.checkpoints.push_back({last, WorldDigest(m_slots[m_lastSlot])});
}

uint64_t OnlineGame::Digest(size_t slot) { return WorldDigest(m_slots[slot]); }

void OnlineGame::DrawWaiting(uint32_t current, const char* note)
{
    if (current == 0) return;
    // The state before the newest step, that step run again with the keys it
    // ran with (the last the session gave), drawn and unheard; then the
    // state after it, as it was.
    m_slots[(current - 1) % net::kStateSlots].Restore();
    if (screens::g_screens.inMenu == 0) {
        game::g_gameAssets.unheard = true;
        SetGameNote(note);
        RunFrame();
        SetGameNote("");
        game::g_gameAssets.unheard = false;
    }
    // With current at 7, step 6 ran again from slot 6 % kStateSlots; this puts back the state step
    // 7 starts from.
    m_slots[current % net::kStateSlots].Restore();
}

}  // namespace loop
