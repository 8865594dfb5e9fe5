#include "tests/robustness/ReaderRuns.h"

#include "shell/platform/test_hooks.h"
#include "tests/robustness/WorldInvariants.h"

#include "game/GameAssets.h"
#include "game/GameWorld.h"
#include "game/ReplayFormat.h"
#include "math/MathUtil.h"
#include "model/Model.h"
#include "net/Peer.h"
#include "net/UdpLink.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "shell/FileReader.h"
#include "shell/FrameClock.h"
#include "shell/Graphics.h"
#include "shell/Input.h"
#include "shell/Log.h"
#include "shell/Settings.h"
#include "shell/loop/FrameLoop.h"
#include "shell/loop/ReplaySession.h"
#include "screens/Screens.h"
#include "shell/platform/win.h"
#include "testsupport/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

using namespace math;

namespace robust {

namespace {

bool g_quick = false;

// Held for the whole process: the folder (removed when the process ends
// normally) and the device.
struct Process {
    testsupport::TempDir folder;
    testsupport::HeadlessDevice device;
};

Process& TheProcess()
{
    static Process process;
    return process;
}

// One input's run: the working directory is the private folder while it lives
// (the caller's own relative paths stay as they were), the device is the
// process's headless one (a test run before may have started and shut down
// the whole program), which keeps no record of the calls while the run lasts
// (no check reads them, and a record left behind would make every input look
// like a leak to the fuzzer, which then runs it again), and the log holds just
// its banner.
class InputRun {
public:
    InputRun() : m_inFolder(TheProcess().folder.Path())
    {
        g_pD3DDevice = &TheProcess().device.Device();
        testsupport::ClearRecordedCalls(*g_pD3DDevice);
        shell::g_graphicsSettings = shell::FixedGraphicsSettings();
        shell::g_graphicsSettings.textureMipLevels = 8;
        shell::LogStart();
    }

    ~InputRun() { platform::StopServingFilesFromMemory(); }

    // The readers find `bytes` at `path`, served from memory by the file reader.
    void Write(const char* path, std::span<const uint8_t> bytes) const
    {
        platform::ServeFileFromMemory(path, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // A refusal is never silent: the log has a line marked "chyba".
    static bool LogReportsFailure()
    {
        std::ifstream in("log.txt", std::ios::binary);
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return log.find("chyba") != std::string::npos || log.find("CHYBA") != std::string::npos;
    }

private:
    testsupport::ScopedWorkingDirectory m_inFolder;
};

// --- Scene ---

constexpr size_t kFacesQueried = 16;

Vector3 Centroid(const scene::SceneFace& face)
{
    const Vector3* p = face.position;
    return {(p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3, (p[0].z + p[1].z + p[2].z) / 3};
}

// Short segments through the first faces along their normals (the way sparks
// meet the scene), and long ones from one face's corner to another's.
void QueryAroundFaces(scene::Scene& scene)
{
    const size_t count = std::min(scene.faces.size(), kFacesQueried);
    for (size_t i = 0; i < count; ++i) {
        const scene::SceneFace& face = scene.faces[i];
        const Vector3 normal{face.plane.a, face.plane.b, face.plane.c};
        const Vector3 middle = Centroid(face);
        scene.SegmentQuery(Vec3Add(middle, Vec3Scale(normal, 2.0f)), Vec3Subtract(middle, Vec3Scale(normal, 2.0f)));
        const scene::SceneFace& other = scene.faces[scene.faces.size() - 1 - i];
        scene.SegmentQuery(face.position[0], other.position[2]);
    }
    scene.SegmentQuery({-1000.0f, 5.0f, -1000.0f}, {1000.0f, 5.0f, 1000.0f});
    scene.SegmentQuery({60.0f, 100.0f, 60.0f}, {60.0f, -100.0f, 60.0f});
}

void DrawTwoFrames(scene::Scene& scene)
{
    scene::g_camera.eye = {60.0f, 80.0f, -40.0f};
    scene::g_camera.target = {60.0f, 0.0f, 60.0f};
    for (const float framesPerSecond : {50.0f, std::numeric_limits<float>::infinity()}) {
        shell::g_frameClock.framesPerSecond = framesPerSecond;
        scene.DrawScene();
    }
}

// --- Models ---

// Every keyframe and `current` have faceCount slots, none filled beyond them;
// a model left empty, or a keyframe left short, was reported in the log.
std::string BrokenModelRule(const model::Model& model)
{
    if (model.frames.size() != size_t(model.frameCount)) return "frames and frameCount disagree";
    if (model.current.faces.size() != size_t(model.faceCount)) return "the current frame has the wrong size";
    bool complete = model.frameCount > 0 && model.faceCount > 0;
    for (const model::ModelFrame& frame : model.frames) {
        if (frame.faces.size() != size_t(model.faceCount) || frame.capacity != model.faceCount)
            return "a keyframe has the wrong size";
        if (frame.count < 0 || frame.count > frame.capacity) return "a keyframe is filled beyond its slots";
        complete = complete && frame.count == frame.capacity;
    }
    if (!complete && !InputRun::LogReportsFailure()) return "an incomplete model without a chyba line in the log";
    return {};
}

// Draws the model at the start of each keyframe and halfway to the next.
void DrawEveryKeyframe(model::Model& model)
{
    model.cull = false;
    for (int k = 0; k < model.frameCount; ++k)
        for (const float blend : {0.0f, 0.5f}) {
            model.frameTime = static_cast<float>(k) + blend;
            model.Draw();
        }
}

// --- Level ---

// The same random seeds on every run: SetupLevel seeds with the clock.
struct ScriptedClock {
    ScriptedClock() { platform::SetScriptedClock(true); }
    ~ScriptedClock() { platform::SetScriptedClock(false); }
};

struct LevelSettings {
    int32_t bonusesPerKind;
    int32_t wallCount;  // as the menu raises it: at least 3 x bonusesPerKind + 1
};
// The frames run on the last: the menu's defaults.
constexpr LevelSettings kLevelSettings[] = {{0, 0}, {10, 31}, {10, 127}, {5, 65}};
// Quick runs: the file's blocks alone (placing walls and bonuses counts the
// cells through the tables, which costs several times more than the rest).
constexpr LevelSettings kQuickLevelSettings[] = {{0, 0}};
// 8 s of game time in frames of 250 ms, the longest the game expects.
constexpr int kLevelFrames = 32;
constexpr int kQuickLevelFrames = 1;
constexpr float kLevelFramesPerSecond = 4.0f;
// 13 rows of 13 cells and a line end, less the last line end.
constexpr size_t kWholeLevelLength = 13 * 14 - 1;

void Hold(int32_t key) { shell::g_input.keyDown[static_cast<size_t>(key)] = 1; }
void Press(int32_t key)
{
    Hold(key);
    shell::g_input.keyPressed[static_cast<size_t>(key)] = 1;
}

// Player 0 walks a square and player 1 a zigzag; each drops a bomb now and then.
void HoldKeys(int frame)
{
    shell::g_input.keyDown.fill(0);
    shell::g_input.keyPressed.fill(0);
    const game::Player& first = game::g_gameWorld.players[0];
    const game::Player& second = game::g_gameWorld.players[1];
    const int32_t firstWalk[] = {first.downKey, first.leftKey, first.upKey, first.rightKey};
    const int32_t secondWalk[] = {second.upKey, second.rightKey};
    Hold(firstWalk[(frame / 3) % 4]);
    Hold(secondWalk[(frame / 2) % 2]);
    if (frame % 5 == 0) Press(first.bombKey);
    if (frame % 7 == 3) Press(second.bombKey);
}

}  // namespace

void SetQuickRuns(bool quick)
{
    g_quick = quick;
    model::SetMd2KeyframesInline(quick);
}

std::string RunSceneInput(std::span<const uint8_t> bytes)
{
    constexpr const char* kPath = "models/scene.geo";
    const InputRun run;
    run.Write(kPath, bytes);
    scene::Scene& scene = scene::g_scene;
    std::string broken;
    if (!scene.LoadScene(kPath)) {
        if (!InputRun::LogReportsFailure()) broken = "a scene refused without a chyba line in the log";
        if (!scene.faces.empty() || !scene.groups.empty()) broken = "a refused scene keeps faces or groups";
    } else if (!scene.root) {
        broken = "a loaded scene has no octree";
    } else if (scene.faces.size() != size_t(scene.NumFaces)) {
        broken = "faces and NumFaces disagree";
    } else {
        QueryAroundFaces(scene);
        DrawTwoFrames(scene);
    }
    scene = scene::Scene{};
    return broken;
}

std::string RunAseInput(std::span<const uint8_t> bytes)
{
    constexpr const char* kFirstPath = "models/kockas.ase";
    constexpr const char* kSecondPath = "models/kockav.ase";
    const auto split = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    const bool twoFiles = split != bytes.end();
    const InputRun run;
    run.Write(kFirstPath, {bytes.begin(), split});
    if (twoFiles) run.Write(kSecondPath, {split + 1, bytes.end()});

    model::Model model;
    model.InitAse(twoFiles ? 2 : 1, kFirstPath);
    model.LoadAseFrame(0, kFirstPath);
    if (twoFiles) model.LoadAseFrame(1, kSecondPath);
    const std::string broken = BrokenModelRule(model);
    if (broken.empty()) DrawEveryKeyframe(model);
    return broken;
}

std::string RunMd2Input(std::span<const uint8_t> bytes)
{
    constexpr const char* kPath = "models/player1.md2";
    constexpr int kKeyframes[] = {1, 2, 50};
    // Quick: 2 keyframes, or 1 when the file has too few frames for 2.
    constexpr int kQuickKeyframes[] = {2, 1};
    for (const int keyframes : g_quick ? std::span<const int>(kQuickKeyframes) : std::span<const int>(kKeyframes)) {
        const InputRun run;
        run.Write(kPath, bytes);
        model::Model model;
        model.LoadMd2(kPath, keyframes);
        const std::string broken = BrokenModelRule(model);
        if (!broken.empty()) return std::to_string(keyframes) + " keyframes: " + broken;
        DrawEveryKeyframe(model);
        if (g_quick && model.frameCount > 0) break;
    }
    return {};
}

std::string RunLevelInput(std::span<const uint8_t> bytes)
{
    constexpr const char* kPath = "models/level.txt";
    const InputRun run;
    run.Write(kPath, bytes);
    const ScriptedClock clock;
    for (const LevelSettings& settings : g_quick ? std::span<const LevelSettings>(kQuickLevelSettings)
                                                 : std::span<const LevelSettings>(kLevelSettings)) {
        game::g_gameWorld = game::GameWorld{};
        game::g_gameWorld.bonusesPerKind = settings.bonusesPerKind;
        game::g_gameWorld.wallCount = settings.wallCount;
        game::g_gameWorld.winsNeeded = 3;
        platform::AdvanceScriptedClock(1.0);
        game::g_gameWorld.SetupLevel();
        if (std::string broken = BrokenWorldRule(game::g_gameWorld); !broken.empty()) return "after a set-up: " + broken;
    }
    shell::g_frameClock.framesPerSecond = kLevelFramesPerSecond;
    for (int frame = 0; frame < (g_quick ? kQuickLevelFrames : kLevelFrames); ++frame) {
        HoldKeys(frame);
        game::g_gameWorld.UpdateWorld();
        testsupport::ClearRecordedCalls(*g_pD3DDevice);  // the headless device records every call
        if (std::string broken = BrokenWorldRule(game::g_gameWorld); !broken.empty())
            return "after frame " + std::to_string(frame) + ": " + broken;
    }
    if (bytes.size() < kWholeLevelLength && !InputRun::LogReportsFailure())
        return "a short level file without a chyba line in the log";
    return {};
}

// --- Replay ---

namespace {
std::string BrokenReplayRule(const game::Replay& replay)
{
    if (replay.frames.empty() || replay.frames.size() > game::kMaxReplayFrames) return "frames out of bounds";
    if (replay.checkpoints.empty() || replay.checkpoints.back().frame + 1 != replay.frames.size())
        return "no digest after the last frame";
    for (size_t k = 1; k < replay.checkpoints.size(); ++k)
        if (replay.checkpoints[k].frame <= replay.checkpoints[k - 1].frame) return "digests out of order";
    for (const game::ReplayFrame& frame : replay.frames)
        if (!game::IsPlayableFrameRate(frame.framesPerSecondBits)) return "a frame rate no frame can have";
    game::Replay again;
    if (game::DecodeReplay(game::EncodeReplay(replay), again) != "") return "its own encoding is refused";
    if (again.frames.size() != replay.frames.size() || again.roundSeeds != replay.roundSeeds ||
        again.score != replay.score)
        return "its own encoding reads back differently";
    return {};
}
}  // namespace

std::string RunReplayInput(std::span<const uint8_t> bytes)
{
    game::Replay replay;
    if (!game::DecodeReplay(bytes, replay).empty()) return {};
    if (std::string broken = BrokenReplayRule(replay); !broken.empty()) return broken;
    const InputRun run;
    const ScriptedClock clock;
    game::g_gameWorld = game::GameWorld{};
    game::g_match.roundWins = {0, 0};
    game::g_gameAssets.AttachEmitters();
    loop::g_replaySession.SetRecordingEnabled(false);
    const size_t frames = replay.frames.size();
    replay.arenaDigest = loop::ArenaFileDigest();  // played on this run's arena
    if (!loop::g_replaySession.StartPlayback(std::move(replay)).empty()) return {};
    size_t played = 0;
    while (loop::g_replaySession.Playing() && played <= frames) {
        loop::RunFrame();
        testsupport::ClearRecordedCalls(*g_pD3DDevice);
        ++played;
    }
    loop::g_replaySession.StopPlayback();
    screens::g_screens.inMenu = 1;
    if (played > frames) return "the playback ran past the recorded frames";
    return {};
}

std::string RunSettingsInput(std::span<const uint8_t> bytes)
{
    std::vector<std::string> problems;
    const shell::Settings read = shell::ParseSettings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), problems);
    const std::string written = shell::FormatSettings(read);
    std::vector<std::string> again;
    if (shell::ParseSettings(written, again) != read) return "the settings written do not read back the same:\n" + written;
    if (!again.empty()) return "the settings written read back with a problem: " + again[0];
    return {};
}

}  // namespace robust

namespace robust {
namespace {

// A game whose steps cost nothing: the peer's bookkeeping is what is checked.
class CountingGame : public net::PeerGame {
public:
    void SaveState(size_t) override {}
    void LoadState(size_t) override {}
    void Step(uint32_t, net::StepInputs, net::StepInputs) override {}
    void Confirmed(uint32_t step, net::StepInputs, net::StepInputs, size_t) override
    {
        if (step != confirmed) broken = "a step was confirmed twice or out of order";
        ++confirmed;
    }
    uint64_t Digest(size_t) override { return 0; }
    uint32_t confirmed = 0;
    std::string broken;
};

}  // namespace

std::string RunPacketInput(std::span<const uint8_t> bytes)
{
    CountingGame game;
    net::MatchPeer peer(game, 0, 0x01020304u);
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t length = std::min<size_t>(bytes[at] % 128, bytes.size() - at - 1);
        std::span<const uint8_t> packet = bytes.subspan(at + 1, length);
        at += 1 + length;
        std::optional<net::Message> message = net::ReadMessage(packet);
        if (!message) {
            if (const std::optional<net::LinkPacket> link = net::ReadLinkPacket(packet)) {
                const net::LinkBytes again = net::WriteLinkPacket(*link);
                if (!std::equal(packet.begin(), packet.end(), again.bytes.begin(), again.bytes.begin() + long(again.size)))
                    return "an accepted link packet is written again to other bytes";
                if (link->message.size() > net::kLongestMessage) return "a link packet carries a message too long";
                packet = link->message;
                message = net::ReadMessage(packet);
            }
        }
        if (message) {
            const net::MessageBytes again = net::WriteMessage(*message);
            if (!std::equal(packet.begin(), packet.end(), again.View().begin(), again.View().end()))
                return "an accepted message is written again to other bytes";
            peer.Take(*message);
        }
        peer.Frame(1);
        if (!game.broken.empty()) return game.broken;
        const net::RollbackSession& session = peer.Session();
        if (session.Current() > session.ConfirmedSteps() + net::kRollbackWindow) return "the session ran past its window";
        if (session.ConfirmedSteps() != game.confirmed) return "the session's count of confirmed steps is not the game's";
    }
    return {};
}

}  // namespace robust
