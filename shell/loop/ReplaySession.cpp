/*
 * Moves between idle, recording and playing as the frame hooks are called. Recording starts when
 * FrameDone sees the menu give way to a match; BeforeWorld then appends a frame of keys, and
 * FrameDone adds round seeds and digests until the match ends and the saver gets it. Playback
 * starts with StartPlayback, which sets up the same match; the hooks then write the recorded keys,
 * and FrameDone compares digests. Both modes share m_replay, so starting one replaces the other's
 * data. While an instant replay is active during recording, the hooks go to m_instant and no
 * frames are captured.
 */
#include "shell/loop/ReplaySession.h"

#include "game/AssetPaths.h"
#include "game/GameAssets.h"
#include "game/GameWorld.h"
#include "game/ReplayLibrary.h"
#include "game/RoundSeed.h"
#include "shell/loop/WorldDigest.h"
#include "shell/loop/WorldSnapshot.h"
#include "screens/ReplaysPage.h"
#include "screens/Screens.h"
#include "shell/FrameClock.h"
#include "shell/Input.h"
#include "shell/Log.h"
#include "shell/platform/dinput.h"
#include "shell/platform/file_read.h"

#include <bit>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>

namespace loop {

ReplaySession g_replaySession;

namespace {
constexpr double kCheckpointMs = 1000.0;  // a digest per second of play
constexpr size_t kReservedFrames = 16384;  // about four and a half minutes at 60 frames per second

bool MatchEndedOrLeft() { return game::g_match.matchOver == 1 || screens::g_screens.inMenu == 1; }

void DefaultSaver(const game::Replay& replay)
{
    const std::string problem = game::SaveToReplayLibrary(replay);
    if (!problem.empty()) shell::LogFormat("chyba: zaznam zapasu nebol ulozeny: %s", problem.c_str());
}
}  // namespace

std::array<uint8_t, game::kReplayKeyCount> ReplayGameKeys()
{
    // The position in this array is also the bit number in a frame's key masks, and StartPlayback
    // reads the players' keys back by position. Changing the order would change the meaning of
    // replays already saved.
    std::array<uint8_t, game::kReplayKeyCount> keys{};
    size_t k = 0;
    for (const game::Player& p : game::g_gameWorld.players)
        for (int32_t code : {p.leftKey, p.rightKey, p.upKey, p.downKey, p.bombKey})
            keys[k++] = static_cast<uint8_t>(code & 0xFF);
    keys[k++] = DIK_RETURN;
    keys[k++] = DIK_ESCAPE;
    return keys;
}

uint64_t ArenaFileDigest()
{
    // Read as the level loader reads it: a folder, a FIFO or a huge file there
    // is no arena (the loader logs why), and digests as none.
    std::string refusal;
    const std::optional<std::string> text = platform::ReadDataFileQuietly(game::kLevelPath, platform::kDataFileLimit, refusal);
    // 0 then compares like any other digest: a match recorded without a readable arena plays only
    // where there is still none.
    if (!text) return 0;
    const std::vector<uint8_t> bytes(text->begin(), text->end());
    return game::Fnv1a(bytes);
}

void ReplaySession::AfterInput()
{
    // Only looks at the frame at m_next; BeforeWorld is what moves on to the next one.
    if (m_mode == Mode::Recording && m_instant.Active()) m_instant.AfterInput(m_replay.frames, m_replay.keys);
    if (m_mode != Mode::Playing || m_next >= m_replay.frames.size()) return;
    const game::ReplayFrame& frame = m_replay.frames[m_next];
    // The rate travels as raw bits, so playback gets exactly the recorded float and time steps
    // computed from it repeat.
    shell::g_frameClock.framesPerSecond = std::bit_cast<float>(frame.framesPerSecondBits);
    ApplyFrame(frame);
}

void ReplaySession::BeforeWorld()
{
    if (m_mode == Mode::Recording && m_instant.Active()) {
        m_instant.BeforeWorld(m_replay.frames, m_replay.keys);
    } else if (m_mode == Mode::Recording) {
        CaptureFrame();
    } else if (m_mode == Mode::Playing && m_next < m_replay.frames.size()) {
        ApplyFrame(m_replay.frames[m_next]);
        ++m_next;
        m_advanced = true;
    }
}

void ReplaySession::FrameDone()
{
    // Attract mode's show matches are not the players' and are not kept.
    if (m_mode == Mode::Idle && m_recordingEnabled && m_wasInMenu && screens::g_screens.inMenu == 0 && screens::g_screens.inAttract == 0)
        BeginRecording();
    // Updated after the test above, which needs the previous frame's value to see the step from
    // menu to match.
    m_wasInMenu = screens::g_screens.inMenu == 1;
    if (m_mode == Mode::Playing) {
        CheckPlayedFrame();
        return;
    }
    // The frame that begins a recording leaves here: nothing is captured yet, and BeginRecording
    // has already stored the first round's seed.
    if (m_mode != Mode::Recording || m_replay.frames.empty()) return;
    if (m_instant.Active()) {
        m_instant.FrameDone();
        return;
    }
    // A changed count means a round was set up in this frame; its seed is appended so that
    // playback can hand the seeds out in the same order.
    const bool roundSetUp = game::RoundSeedsTaken() != m_seedsSeen;
    if (roundSetUp) {
        m_seedsSeen = game::RoundSeedsTaken();
        m_replay.roundSeeds.push_back(game::LastRoundSeed());
    }
    const bool caught = !m_wasRoundOver && game::g_match.roundOver == 1;
    m_wasRoundOver = game::g_match.roundOver == 1;
    const uint32_t last = static_cast<uint32_t>(m_replay.frames.size() - 1);
    const bool over = MatchEndedOrLeft();
    // At 50 frames per second each frame adds 20 ms, so a digest is taken every 50 frames. The
    // deciding or leaving frame gets one whatever the time, so the end state is compared too.
    if (m_msSinceCheckpoint >= kCheckpointMs || over) {
        m_msSinceCheckpoint = 0.0;
        m_replay.checkpoints.push_back({last, WorldDigest()});
    }
    if (over)
        FinishRecording(game::g_match.matchOver == 1);
    else if (screens::g_instantReplayOn)
        m_instant.AfterRecordedFrame(m_replay.frames, roundSetUp, caught);
}

void ReplaySession::ShutDown()
{
    m_instant.Finish();
    if (m_mode == Mode::Recording && !m_replay.frames.empty()) {
        const uint32_t last = static_cast<uint32_t>(m_replay.frames.size() - 1);
        // The last frame may already have its digest. Playback compares at most one checkpoint per
        // frame, so a second is not added.
        if (m_replay.checkpoints.empty() || m_replay.checkpoints.back().frame != last)
            m_replay.checkpoints.push_back({last, WorldDigest()});
        FinishRecording(false);
    }
    if (m_mode == Mode::Playing) StopPlayback();
    m_mode = Mode::Idle;
    m_wasInMenu = true;  // a program started again in the same process begins in its menu
}

game::Replay BeginReplay()
{
    game::Replay replay;
    replay.date = static_cast<int64_t>(std::time(nullptr));
    replay.bonusesPerKind = game::g_gameWorld.bonusesPerKind;
    replay.wallCount = game::g_gameWorld.wallCount;
    replay.winsNeeded = game::g_gameWorld.winsNeeded;
    replay.arenaDigest = ArenaFileDigest();
    replay.keys = ReplayGameKeys();
    // The effects draw from the same random generator as the rules, so their particles must start
    // out alike for the draws to repeat.
    for (size_t k = 0; k < replay.effects.size(); ++k) {
        const effects::Emitter& emitter = EffectEmitter(k);
        replay.effects[k].particles.assign(emitter.Particles().begin(), emitter.Particles().end());
        replay.effects[k].nextSlot = emitter.NextSlot();
    }
    return replay;
}

// The menu frame that started the match has just set up its first round.
void ReplaySession::BeginRecording()
{
    m_mode = Mode::Recording;
    m_replay = BeginReplay();
    m_replay.roundSeeds.push_back(game::LastRoundSeed());
    // Counts the first round as seen; otherwise FrameDone would store its seed a second time.
    m_seedsSeen = game::RoundSeedsTaken();
    m_msSinceCheckpoint = 0.0;
    m_wasRoundOver = false;
    // Room for a match of a few minutes at once: the frames are not moved
    // from one allocation to the next as the match goes on.
    m_replay.frames.reserve(kReservedFrames);
    // Integer division: 16384 / 30 makes room for 546 digests.
    m_replay.checkpoints.reserve(kReservedFrames / 30);
    m_instant.Reset();
    // Frame 0 is the next to be recorded, so this snapshot is the state before any recorded input.
    if (screens::g_instantReplayOn) m_instant.TakeSnapshot(0);
}

void ReplaySession::CaptureFrame()
{
    // At the limit the whole recording is dropped, not saved cut short. The match goes on
    // unrecorded, since a new recording needs another step out of the menu.
    if (m_replay.frames.size() >= game::kMaxReplayFrames) {
        shell::LogFormat("chyba: zapas je dlhsi nez %u snimok, zaznam konci", game::kMaxReplayFrames);
        m_mode = Mode::Idle;
        m_replay = game::Replay{};
        return;
    }
    game::ReplayFrame frame;
    frame.framesPerSecondBits = std::bit_cast<uint32_t>(shell::g_frameClock.framesPerSecond);
    for (size_t k = 0; k < m_replay.keys.size(); ++k) {
        const uint8_t code = m_replay.keys[k];
        // Bit k stands for m_replay.keys[k]: the first player's left key is bit 0 and the bomb key
        // bit 4, so holding both gives 1 + 16 = 17. Presses are kept apart from held keys because
        // the game reads both tables.
        if (shell::g_input.keyDown[code]) frame.keysDown |= uint16_t(1u << k);
        if (shell::g_input.keyPressed[code]) frame.keysPressed |= uint16_t(1u << k);
    }
    m_replay.frames.push_back(frame);
    m_msSinceCheckpoint += shell::g_frameClock.FrameMs(1.0f);
}

void ReplaySession::FinishRecording(bool ended)
{
    // True only for a decided match; one left for the menu or cut off by the shutdown is saved
    // with false.
    m_replay.ended = ended;
    m_replay.score = {static_cast<uint8_t>(game::g_match.roundWins[0]), static_cast<uint8_t>(game::g_match.roundWins[1])};
    m_mode = Mode::Idle;
    if (m_saver)
        m_saver(m_replay);
    else
        DefaultSaver(m_replay);
}

void ReplaySession::ApplyFrame(const game::ReplayFrame& frame) const
{
    // Only the recorded keys are overwritten; the rest of the table keeps what the keyboard gave.
    for (size_t k = 0; k < m_replay.keys.size(); ++k) {
        const uint8_t code = m_replay.keys[k];
        shell::g_input.keyDown[code] = (frame.keysDown >> k) & 1u;
        shell::g_input.keyPressed[code] = (frame.keysPressed >> k) & 1u;
    }
}

std::string ReplaySession::StartPlayback(game::Replay replay)
{
    // Saves the running match as left before m_replay is replaced below.
    if (m_mode == Mode::Recording) FinishRecording(false);
    // The arena and effects checks come before any game state is replaced, so a replay refused by
    // them leaves the options, keys and particles alone.
    if (replay.arenaDigest != ArenaFileDigest())
        return std::string("the arena file ") + game::kLevelPath + " differs from the one the match was played on";
    for (size_t k = 0; k < replay.effects.size(); ++k)
        if (replay.effects[k].particles.size() != EffectEmitter(k).Particles().size())
            return "the effects of this game differ from the recorded ones";
    m_replay = std::move(replay);
    // The rounds give the players the keys they had when the match was played.
    if (m_mode != Mode::Playing) m_keysBeforePlayback = game::g_playerKeys;
    // The settings' keys were kept just above only if no playback was running. Otherwise
    // g_playerKeys would hold the old recording's keys, and those would be given back at the end.
    for (size_t player = 0; player < game::g_playerKeys.size(); ++player)
        for (size_t k = 0; k < shell::kPlayerKeyCount; ++k) game::g_playerKeys[player][k] = m_replay.keys[player * shell::kPlayerKeyCount + k];
    for (size_t k = 0; k < m_replay.effects.size(); ++k)
        EffectEmitter(k).RestoreParticles(m_replay.effects[k].particles, m_replay.effects[k].nextSlot);
    m_mode = Mode::Playing;
    m_next = 0;
    m_nextCheckpoint = 0;
    m_result = PlaybackResult::Running;
    m_resultFrame = 0;
    // Passes the address of the seeds inside m_replay, so m_replay must stay in place until
    // StopPlayback passes null. It comes before StartMatch so that the first round finds its
    // recorded seed.
    game::PlayRoundSeeds(&m_replay.roundSeeds);
    screens::g_screens.bonusOption = m_replay.bonusesPerKind;
    screens::g_screens.wallsOption = m_replay.wallCount;
    screens::g_screens.winsOption = m_replay.winsNeeded;
    screens::g_screens.exitPrompt = 0;
    screens::g_screens.StartMatch();
    // A playback stopped before its first FrameDone would otherwise look like a match just started
    // from the menu and be recorded.
    m_wasInMenu = false;
    // Reads the options back from the world after the match is set up: if one did not arrive as
    // recorded, the match would take another course.
    if (game::g_gameWorld.bonusesPerKind != m_replay.bonusesPerKind || game::g_gameWorld.wallCount != m_replay.wallCount ||
        game::g_gameWorld.winsNeeded != m_replay.winsNeeded) {
        StopPlayback();
        return "the recorded options are not ones the menu can set";
    }
    return "";
}

void ReplaySession::StopPlayback()
{
    // Does nothing outside playback, so callers may stop one that has already ended by itself.
    if (m_mode != Mode::Playing) return;
    m_mode = Mode::Idle;
    game::PlayRoundSeeds(nullptr);
    game::g_playerKeys = m_keysBeforePlayback;
}

float ReplaySession::NextFrameRate() const
{
    // An infinite rate makes the frame's duration 1000 / infinity = 0.
    if (m_mode != Mode::Playing || m_next >= m_replay.frames.size()) return INFINITY;
    return std::bit_cast<float>(m_replay.frames[m_next].framesPerSecondBits);
}

void ReplaySession::CheckPlayedFrame()
{
    if (!m_advanced) {
        // The recording has frames left, but the match has already ended or left.
        EndPlayback(PlaybackResult::Desync, m_next);
        return;
    }
    m_advanced = false;
    // BeforeWorld has already moved m_next on, so after the first frame m_next is 1 and the frame
    // played is 0.
    const uint32_t played = m_next - 1;
    if (game::RoundSeedsMissing() > 0) return EndPlayback(PlaybackResult::Desync, played);
    // Relies on checkpoints in rising frame order, as recording appends them. One for a frame
    // already passed would never match and would hold back all later comparisons.
    if (m_nextCheckpoint < m_replay.checkpoints.size() && m_replay.checkpoints[m_nextCheckpoint].frame == played) {
        if (m_replay.checkpoints[m_nextCheckpoint].digest != WorldDigest())
            return EndPlayback(PlaybackResult::Desync, played);
        ++m_nextCheckpoint;
    }
    // With frames left the match must still be running; after the last one only the score remains
    // to be compared.
    if (m_next < m_replay.frames.size()) {
        if (MatchEndedOrLeft()) EndPlayback(PlaybackResult::Desync, played);
        return;
    }
    const bool scoreAgrees = game::g_match.roundWins[0] == m_replay.score[0] && game::g_match.roundWins[1] == m_replay.score[1];
    EndPlayback(scoreAgrees ? PlaybackResult::Finished : PlaybackResult::Desync, played);
}

// The result outlives the playback: StopPlayback leaves it and m_replay alone, so callers can read
// both once Playing() is false.
void ReplaySession::EndPlayback(PlaybackResult result, uint32_t frame)
{
    m_result = result;
    m_resultFrame = frame;
    StopPlayback();
}

}  // namespace loop
