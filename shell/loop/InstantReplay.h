#pragma once
// The instant replay: when a catch decides a round, the last four seconds
// before it are played again at half speed from a camera that frames the
// caught player, under a caption, before the scoreboard; RETURN skips it.
//
// While a match is recorded, the world, the score screens' state, the random
// generator and the effects are copied into a ring of snapshots, one a second
// of play and one when a round is set up. At a catch the live state is put
// aside, the newest snapshot of the round at least four seconds old (or the
// round's first) is restored, and the recorded frames from there to the catch
// run again through the frame loop with their own rates and keys. Then the
// live state comes back and the round ends as it would have.
#include "game/ReplayFormat.h"
#include "shell/loop/WorldSnapshot.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace loop {

class InstantReplay {
public:
    static constexpr double kReplayedMs = 4000.0;
    static constexpr double kSlowdown = 2.0;  // half speed
    static constexpr size_t kRing = 6;

    // A match starts (its first round is set up) or a round is set up.
    void Reset() { m_ring = {}; m_newest = 0; m_msSinceSnapshot = 0.0; }
    // After each recorded frame (`frames` holds it as its last entry).
    void AfterRecordedFrame(const std::vector<game::ReplayFrame>& frames, bool roundSetUp, bool caught);
    void TakeSnapshot(uint32_t nextFrame);

    bool Active() const { return m_active; }
    // The hooks of the frame loop while it is active: the frame's rate and
    // keys from the recording, the framing camera, the caption, the pacing.
    void AfterInput(const std::vector<game::ReplayFrame>& frames, const std::array<uint8_t, game::kReplayKeyCount>& keys);
    void BeforeWorld(const std::vector<game::ReplayFrame>& frames, const std::array<uint8_t, game::kReplayKeyCount>& keys);
    void DrawCaption() const;
    void FrameDone();
    // Ends it at once: the live state comes back.
    void Finish();

    // Real-time pacing at half speed (tests on a scripted clock turn it off).
    bool pacing = true;

private:
    void Start(const std::vector<game::ReplayFrame>& frames);

    std::array<WorldSnapshot, kRing> m_ring{};
    size_t m_newest = 0;
    double m_msSinceSnapshot = 0.0;
    bool m_active = false;
    WorldSnapshot m_live;           // the state at the catch, put back at the end
    int32_t m_liveCamera = 0;
    uint32_t m_next = 0;            // the recorded frame that runs next
    uint32_t m_last = 0;            // the catch's frame
    bool m_returnWasDown = true;
    std::chrono::steady_clock::time_point m_frameStart;
    double m_frameMs = 0.0;
};

}  // namespace loop
