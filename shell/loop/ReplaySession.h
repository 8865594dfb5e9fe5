#pragma once
// Records every match as it is played and plays recorded ones back, through
// the frame loop's own frames. The frame loop calls the three hooks:
//
//   AfterInput   after the keyboard is read: in playback, the recorded frame
//                rate and game keys replace the measured ones;
//   BeforeWorld  right before the rules run (after anything else that
//                writes game keys): the keys are recorded, or written again;
//   FrameDone    at the end of the frame: a match that started is recorded,
//                digests are taken or compared, an ended match is saved.
//
// A match is recorded from the menu frame that starts it to the frame that
// decides it (the winner screen comes up) or leaves it (back to the menu),
// or to the shutdown.
#include "game/GameWorld.h"
#include "game/ReplayFormat.h"
#include "shell/loop/InstantReplay.h"

#include <cstdint>
#include <functional>
#include <string>

namespace loop {

enum class PlaybackResult { Running, Finished, Desync };

class ReplaySession {
public:
    void AfterInput();
    void BeforeWorld();
    void FrameDone();
    // Over the game frame's screens: the instant replay's caption.
    void DrawOverlay() const { m_instant.DrawCaption(); }
    // A match still being recorded is saved as left.
    void ShutDown();

    // Starts playing `replay` (kept by the session) as a new match: the
    // options, the effects at its start and its rounds' seeds. Returns why it
    // can't be played, or an empty string.
    std::string StartPlayback(game::Replay replay);
    // Ends a playback early; the match stays where it is.
    void StopPlayback();
    bool Playing() const { return m_mode == Mode::Playing; }
    bool Recording() const { return m_mode == Mode::Recording; }
    // The game keys of this frame come from a recording (a playback or an
    // instant replay), not from the players.
    bool KeysFromRecording() const { return m_mode == Mode::Playing || m_instant.Active(); }
    PlaybackResult Result() const { return m_result; }
    // The frame at which a playback ended or diverged, counted from 0.
    uint32_t ResultFrame() const { return m_resultFrame; }
    uint32_t NextFrame() const { return m_next; }
    const game::Replay& Played() const { return m_replay; }
    // Playback: the frame rate of the frame about to run (+infinity at the end).
    float NextFrameRate() const;

    // Where a finished recording goes; by default the replay library.
    void SetSaver(std::function<void(const game::Replay&)> saver) { m_saver = std::move(saver); }
    // Whether matches are recorded at all (true by default).
    void SetRecordingEnabled(bool enabled) { m_recordingEnabled = enabled; }
    InstantReplay& Instant() { return m_instant; }

private:
    enum class Mode { Idle, Recording, Playing };
    void BeginRecording();
    void CaptureFrame();
    void FinishRecording(bool ended);
    void ApplyFrame(const game::ReplayFrame& frame) const;
    void CheckPlayedFrame();
    void EndPlayback(PlaybackResult result, uint32_t frame);

    Mode m_mode = Mode::Idle;
    bool m_recordingEnabled = true;
    bool m_wasInMenu = true;
    bool m_wasRoundOver = false;   // recording: the scoreboard was up after the last frame
    InstantReplay m_instant;
    game::Replay m_replay;
    uint64_t m_seedsSeen = 0;
    double m_msSinceCheckpoint = 0.0;
    uint32_t m_next = 0;           // playback: the frame about to run
    size_t m_nextCheckpoint = 0;   // playback: the next digest to compare
    bool m_advanced = false;       // playback: this frame ran the rules
    PlaybackResult m_result = PlaybackResult::Running;
    uint32_t m_resultFrame = 0;
    std::function<void(const game::Replay&)> m_saver;
    shell::KeyTable m_keysBeforePlayback{};  // the settings' keys, given back when a playback ends
};

extern ReplaySession g_replaySession;

// The keys a replay records, in its order: each player's left, right, up,
// down and bomb keys as the players are set up now, then RETURN and ESCAPE.
std::array<uint8_t, game::kReplayKeyCount> ReplayGameKeys();
// The digest of the level file the rounds are laid out from (0 when it can't be read).
uint64_t ArenaFileDigest();
// A new replay's header for the match just set up: the date, the three
// options, the arena's digest, the game keys and the effects as they stand.
game::Replay BeginReplay();

}  // namespace loop
