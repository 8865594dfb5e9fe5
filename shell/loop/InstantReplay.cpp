#include "shell/loop/InstantReplay.h"

#include "game/GameAssets.h"
#include "game/RoundSeed.h"
#include "math/MathUtil.h"
#include "scene/Camera.h"
#include "screens/ReplaysPage.h"
#include "screens/ScreenDrawing.h"
#include "screens/Screens.h"
#include "shell/FrameClock.h"
#include "shell/Input.h"
#include "shell/RenderStates.h"
#include "shell/platform/dinput.h"

#include <algorithm>
#include <bit>
#include <thread>

using namespace math;

namespace loop {

namespace {
constexpr Vector3 kCameraOffset{4.0f, 48.0f, 40.0f};  // from the caught player up and toward the viewer
constexpr const char* kCaption = "INSTANT REPLAY";
constexpr const char* kSkipHint = "RETURN SKIPS";

double FrameMs(const game::ReplayFrame& frame) { return 1000.0 / double(std::bit_cast<float>(frame.framesPerSecondBits)); }

void ApplyKeys(const game::ReplayFrame& frame, const std::array<uint8_t, game::kReplayKeyCount>& keys)
{
    for (size_t k = 0; k < keys.size(); ++k) {
        shell::g_input.keyDown[keys[k]] = (frame.keysDown >> k) & 1u;
        shell::g_input.keyPressed[keys[k]] = (frame.keysPressed >> k) & 1u;
    }
}
}  // namespace

void InstantReplay::TakeSnapshot(uint32_t nextFrame)
{
    m_newest = (m_newest + 1) % kRing;
    m_ring[m_newest].Capture(game::RoundSeedsTaken(), nextFrame);
    m_msSinceSnapshot = 0.0;
}

void InstantReplay::AfterRecordedFrame(const std::vector<game::ReplayFrame>& frames, bool roundSetUp, bool caught)
{
    const uint32_t next = static_cast<uint32_t>(frames.size());
    if (caught) {
        Start(frames);
        return;
    }
    m_msSinceSnapshot += FrameMs(frames.back());
    if (roundSetUp || m_msSinceSnapshot >= 1000.0) TakeSnapshot(next);
}

// The newest snapshot of this round taken at least four seconds of play
// before the catch, or else the round's oldest.
void InstantReplay::Start(const std::vector<game::ReplayFrame>& frames)
{
    const uint32_t catchFrame = static_cast<uint32_t>(frames.size() - 1);
    const WorldSnapshot* chosen = nullptr;
    const WorldSnapshot* oldest = nullptr;
    for (const WorldSnapshot& s : m_ring) {
        if (!s.taken || s.round != game::RoundSeedsTaken() || s.nextFrame > catchFrame) continue;
        if (!oldest || s.nextFrame < oldest->nextFrame) oldest = &s;
        double ms = 0.0;
        for (uint32_t f = s.nextFrame; f <= catchFrame; ++f) ms += FrameMs(frames[f]);
        if (ms >= kReplayedMs && (!chosen || s.nextFrame > chosen->nextFrame)) chosen = &s;
    }
    if (!chosen) chosen = oldest;
    if (!chosen) return;
    m_live.Capture(game::RoundSeedsTaken(), catchFrame + 1);
    m_liveCamera = game::g_gameWorld.cameraPreset;
    chosen->Restore();
    m_next = chosen->nextFrame;
    m_last = catchFrame;
    m_returnWasDown = true;  // a RETURN held at the catch is not a skip
    m_active = true;
}

void InstantReplay::AfterInput(const std::vector<game::ReplayFrame>& frames, const std::array<uint8_t, game::kReplayKeyCount>& keys)
{
    m_frameStart = std::chrono::steady_clock::now();
    // The viewer's RETURN, from the keyboard itself: the key table holds the recorded keys.
    const bool returnDown = (shell::g_input.rawKeys[DIK_RETURN] & 0x80) != 0;
    const bool skip = returnDown && !m_returnWasDown;
    m_returnWasDown = returnDown;
    if (skip) {
        Finish();
        return;
    }
    const game::ReplayFrame& frame = frames[m_next];
    shell::g_frameClock.framesPerSecond = std::bit_cast<float>(frame.framesPerSecondBits);
    m_frameMs = FrameMs(frame);
    ApplyKeys(frame, keys);
    // Frames the caught player (both, when both were caught) where it is in the replayed round.
    Vector3 focus{};
    int count = 0;
    for (size_t i = 0; i < m_live.world.players.size(); ++i)
        if (m_live.world.players[i].dead) {
            focus = Vec3Add(focus, game::g_gameWorld.players[i].position);
            ++count;
        }
    if (count > 0) focus = Vec3Scale(focus, 1.0f / float(count));
    scene::g_camera.target = focus;
    scene::g_camera.eye = Vec3Add(focus, kCameraOffset);
    game::g_gameWorld.cameraPreset = -1;  // the preset cameras leave it alone
}

void InstantReplay::BeforeWorld(const std::vector<game::ReplayFrame>& frames, const std::array<uint8_t, game::kReplayKeyCount>& keys)
{
    if (!m_active) return;
    ApplyKeys(frames[m_next], keys);
    ++m_next;
}

void InstantReplay::DrawCaption() const
{
    if (!m_active) return;
    shell::BlendAlpha();
    overlay::BitmapFont& font = screens::g_screens.largeFont;
    font.color = screens::kRed;  // a red copy under the yellow one, as the exit prompt's shadow
    font.DrawString(290.0f, 98.0f, kCaption);
    font.color = screens::kYellow;
    font.DrawString(292.0f, 100.0f, kCaption);
    font.Flush();
    screens::g_screens.smallFont.color = screens::kYellow;
    screens::g_screens.smallFont.DrawString(344.0f, 130.0f, kSkipHint);
    screens::g_screens.smallFont.Flush();
    shell::BlendOff();
}

void InstantReplay::FrameDone()
{
    if (!m_active) return;
    // m_next is already past the frame just shown, so with m_last 299 the replay ends when it
    // reaches 300.
    if (m_next > m_last) Finish();
    if (!pacing) return;
    // A long recorded frame (a stall) is not waited out in full.
    const double waitMs = std::min(m_frameMs * kSlowdown, 250.0);
    // Measured from the start of the frame, so time spent on drawing counts toward the wait; a
    // moment already past causes no sleep.
    const auto due = m_frameStart + std::chrono::duration<double, std::milli>(waitMs);
    std::this_thread::sleep_until(std::chrono::time_point_cast<std::chrono::steady_clock::duration>(due));
}

void InstantReplay::Finish()
{
    if (!m_active) return;
    m_live.Restore();
    game::g_gameWorld.cameraPreset = m_liveCamera;
    m_active = false;
}

}  // namespace loop
