// Recording matches, checking them with --verify-replay, refusing damaged
// files and keeping the replay library.
#include "shell/loop/tests/ReplayFixtures.h"
#include "game/RoundSeed.h"
#include "shell/FrameClock.h"
#include "shell/Input.h"

#include "game/ReplayFormat.h"
#include "screens/ReplaysPage.h"
#include "shell/loop/ReplaySession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <iterator>

#include <sys/stat.h>

namespace replaytest {
namespace {

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class Replays : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new GameFolder;
        s_match = new PlayedMatch(PlayMatch(*s_folder, {0, 0, 1}, MeetInTheMiddle()));
    }
    static void TearDownTestSuite()
    {
        delete s_match;
        delete s_folder;
    }
    static GameFolder* s_folder;
    static PlayedMatch* s_match;
};
GameFolder* Replays::s_folder = nullptr;
PlayedMatch* Replays::s_match = nullptr;

TEST_F(Replays, AMatchIsSavedAndVerifiesWithItsScoreAndFinalState)
{
    const PlayedMatch& m = *s_match;
    ASSERT_TRUE(m.ended);
    EXPECT_TRUE(m.draw);
    EXPECT_TRUE(m.chain);
    EXPECT_EQ(m.score, (std::array<int32_t, 2>{0, 1}));
    ASSERT_EQ(m.saved.size(), 1u) << m.log;
    const VerifyRun run = RunVerify(s_folder->Path(), m.saved[0]);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, OkLine(m, 2));  // the draw and the decided round
}

// The computer's keys go into the recording like a person's: a match the
// computer wins against a person who stands still plays back, without it,
// to the same end.
TEST_F(Replays, AMatchAgainstTheComputerVerifies)
{
    GameFolder folder;
    const PlayedMatch m = PlayMatch(folder, {5, 65, 1, {0, 3}}, [](int) { return ScriptFrame{}; });
    ASSERT_TRUE(m.ended);
    EXPECT_EQ(m.score, (std::array<int32_t, 2>{0, 1}));
    ASSERT_EQ(m.saved.size(), 1u) << m.log;
    const VerifyRun run = RunVerify(folder.Path(), m.saved[0]);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, OkLine(m, 1));
}

// A match later in a run is played back in a run of its own: it must start
// from the very state a fresh run starts from, down to the tables' unused
// entries, which the digests read too.
TEST(WorldDigest, AMatchStartedAfterAPlayedOneIsAsInAFreshRun)
{
    GameFolder folder;
    testsupport::ScopedWorkingDirectory cwd{folder.Path()};
    const std::vector<uint32_t> seeds = {7, 7};
    game::PlayRoundSeeds(&seeds);
    game::g_gameWorld = game::GameWorld{};
    game::g_match = game::MatchState{};
    game::g_gameWorld.wallCount = 65;
    game::g_gameWorld.bonusesPerKind = 5;
    game::g_gameWorld.winsNeeded = 3;
    shell::g_frameClock.framesPerSecond = 30.0f;
    game::g_gameWorld.SetupLevel();
    const uint64_t fresh = loop::WorldDigest();
    // The first player drops a bomb and stands on it until it and its blast are gone.
    shell::g_input.keyPressed[size_t(game::g_gameWorld.players[0].bombKey)] = 1;
    game::g_gameWorld.UpdateWorld();
    shell::g_input.keyPressed.fill(0);
    for (int frame = 0; frame < 150; ++frame) game::g_gameWorld.UpdateWorld();
    ASSERT_TRUE(game::g_gameWorld.players[0].dead);
    game::g_match = game::MatchState{};  // as the menu starts a match
    game::g_gameWorld.ForgetEarlierMatches();
    game::g_gameWorld.SetupLevel();
    EXPECT_EQ(loop::WorldDigest(), fresh);
    game::PlayRoundSeeds(nullptr);
    game::g_gameWorld = game::GameWorld{};
    game::g_match = game::MatchState{};
}

// A match played with keys of the player's own is recorded with them, and
// plays back the same where the keys are the README's (--verify-replay reads
// no settings): playback gives the players the recorded keys.
TEST(ReplayKeys, AMatchPlayedWithChangedKeysVerifiesWithTheDefaultOnes)
{
    const GameFolder folder;
    const shell::KeyTable changed = {shell::PlayerKeys{DIK_J, DIK_L, DIK_I, DIK_K, DIK_SPACE},
                              shell::PlayerKeys{DIK_F, DIK_H, DIK_T, DIK_G, DIK_TAB}};
    const std::map<int, int> remap = {{DIK_LEFT, DIK_J}, {DIK_DOWN, DIK_K}, {DIK_RCONTROL, DIK_SPACE},
                                      {DIK_W, DIK_T}, {DIK_D, DIK_H}, {DIK_LCONTROL, DIK_TAB}};
    const MatchScript meet = MeetInTheMiddle();
    game::g_playerKeys = changed;
    const PlayedMatch m = PlayMatch(folder, {0, 0, 1}, [&](int frame) {
        ScriptFrame out = meet(frame);
        for (int& key : out.keys)
            if (remap.count(key)) key = remap.at(key);
        return out;
    });
    game::g_playerKeys = shell::DefaultKeyTable();
    ASSERT_TRUE(m.ended);
    EXPECT_TRUE(m.draw) << "the changed keys did not play the match";
    ASSERT_EQ(m.saved.size(), 1u) << m.log;
    game::Replay replay;
    ASSERT_EQ(game::ReadReplayFile(m.saved[0].string(), replay), "");
    EXPECT_EQ(replay.keys[0], DIK_J);
    EXPECT_EQ(replay.keys[9], DIK_TAB);
    const VerifyRun run = RunVerify(folder.Path(), m.saved[0]);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, OkLine(m, 2));
}

TEST_F(Replays, EveryChangedByteAndEveryCutIsRefused)
{
    const std::vector<uint8_t> bytes = ReadBytes(s_match->saved.at(0));
    game::Replay replay;
    ASSERT_EQ(game::DecodeReplay(bytes, replay), "");
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::vector<uint8_t> changed = bytes;
        changed[at] ^= 0x21;
        EXPECT_NE(game::DecodeReplay(changed, replay), "") << "byte " << at << " of " << bytes.size();
        EXPECT_NE(game::DecodeReplay(std::span(bytes).first(at), replay), "") << "cut at " << at;
    }
}

TEST_F(Replays, BadFilesAreRefusedByTheCommandLineNamingTheFile)
{
    const std::vector<uint8_t> bytes = ReadBytes(s_match->saved.at(0));
    const fs::path dir = s_folder->Path();
    std::vector<uint8_t> future = bytes;
    future[8] = 2;  // the format version
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty.fwreplay", {}, "the file is empty"},
        {"cut.fwreplay", std::vector<uint8_t>(bytes.begin(), bytes.end() - 7), "cut short"},
        {"future.fwreplay", future, "format version 2 is newer than this game reads (1)"},
        {"text.fwreplay", {'h', 'e', 'l', 'l', 'o'}, "not a replay file"},
    };
    for (const Case& c : cases) {
        WriteBytes(dir / c.name, c.bytes);
        const VerifyRun run = RunVerify(dir, dir / c.name);
        EXPECT_EQ(run.status, 2) << c.name;
        EXPECT_EQ(run.output.rfind("replay refused: " + (dir / c.name).string() + ": ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    }
    // Larger than any replay: a sparse file, never read.
    { std::ofstream(dir / "huge.fwreplay"); }
    fs::resize_file(dir / "huge.fwreplay", game::kMaxReplayFileBytes + 1);
    EXPECT_EQ(RunVerify(dir, dir / "huge.fwreplay").status, 2);
    EXPECT_EQ(RunVerify(dir, dir / "missing.fwreplay").status, 2);
    // A folder and a FIFO named as replays: refused at once, never read or waited on.
    fs::create_directory(dir / "folder.fwreplay");
    ASSERT_EQ(mkfifo((dir / "fifo.fwreplay").c_str(), 0600), 0);
    for (const char* name : {"folder.fwreplay", "fifo.fwreplay"}) {
        const VerifyRun run = RunVerify(dir, dir / name);
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_NE(run.output.find("not a regular file"), std::string::npos) << run.output;
    }
}

// A recorded key changed (with the checksums made good again) gives another
// match: the playback stops at the first digest after the change.
TEST_F(Replays, AChangedKeyIsADesyncAtTheNextDigest)
{
    game::Replay replay;
    ASSERT_EQ(game::ReadReplayFile(s_match->saved.at(0).string(), replay), "");
    // The first frame in which the first player's bomb key (key 4) went down.
    size_t changed = 0;
    while (changed < replay.frames.size() && !(replay.frames[changed].keysPressed & (1u << 4))) ++changed;
    ASSERT_LT(changed, replay.frames.size());
    replay.frames[changed].keysPressed &= ~(1u << 4);
    uint32_t expected = 0;
    for (const game::ReplayCheckpoint& c : replay.checkpoints)
        if (c.frame >= changed) {
            expected = c.frame;
            break;
        }
    const fs::path file = s_folder->Path() / "changed.fwreplay";
    WriteBytes(file, game::EncodeReplay(replay));
    const VerifyRun run = RunVerify(s_folder->Path(), file);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "replay desync at frame " + std::to_string(expected) + "\n");
}

TEST_F(Replays, APlaybackRefusesAnotherArena)
{
    GameFolder other;
    fs::remove(other.Path() / "models");
    fs::create_directories(other.Path() / "models");
    std::ofstream(other.Path() / "models" / "level.txt") << "0000000000000\n";
    const VerifyRun run = RunVerify(other.Path(), s_match->saved.at(0));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("models/level.txt differs"), std::string::npos) << run.output;
}

TEST(ReplayFormat, EncodesAndDecodesEveryField)
{
    game::Replay replay;
    replay.date = 1766000000;
    replay.bonusesPerKind = 10;
    replay.wallCount = 127;
    replay.winsNeeded = 10;
    replay.arenaDigest = 0x0123456789abcdefull;
    for (size_t k = 0; k < replay.keys.size(); ++k) replay.keys[k] = static_cast<uint8_t>(200 + k);
    replay.score = {10, 3};
    replay.ended = true;
    replay.roundSeeds = {1, 0xffffffffu, 77};
    replay.effects[0].particles.resize(3);
    replay.effects[0].particles[2] = {{1, 2, 3}, {4, 5, 6}, 7.5f, -1.0f, true};
    replay.effects[0].nextSlot = 2;
    replay.effects[1].particles.resize(1);
    // Two chunks and a bit; +infinity is the rate of a 0 ms frame.
    for (uint32_t f = 0; f < 2 * game::kReplayChunkFrames + 5; ++f)
        replay.frames.push_back({std::bit_cast<uint32_t>(f == 7 ? INFINITY : 30.0f + float(f)), uint16_t(f * 7),
                                 uint16_t(f * 13)});
    replay.checkpoints = {{0, 5}, {game::kReplayChunkFrames, 6}, {uint32_t(replay.frames.size() - 1), 7}};

    game::Replay back;
    ASSERT_EQ(game::DecodeReplay(game::EncodeReplay(replay), back), "");
    EXPECT_EQ(back.gameVersion, game::kGameVersion);
    EXPECT_EQ(back.date, replay.date);
    EXPECT_EQ(back.bonusesPerKind, 10);
    EXPECT_EQ(back.wallCount, 127);
    EXPECT_EQ(back.winsNeeded, 10);
    EXPECT_EQ(back.arenaDigest, replay.arenaDigest);
    EXPECT_EQ(back.keys, replay.keys);
    EXPECT_EQ(back.score, replay.score);
    EXPECT_TRUE(back.ended);
    EXPECT_EQ(back.roundSeeds, replay.roundSeeds);
    ASSERT_EQ(back.effects[0].particles.size(), 3u);
    EXPECT_TRUE(back.effects[0].particles[2].alive);
    EXPECT_EQ(back.effects[0].particles[2].velocity.z, 6.0f);
    EXPECT_EQ(back.effects[0].particles[2].age, 7.5f);
    EXPECT_FALSE(back.effects[0].particles[1].alive);
    EXPECT_EQ(back.effects[0].nextSlot, 2);
    ASSERT_EQ(back.frames.size(), replay.frames.size());
    for (size_t f = 0; f < replay.frames.size(); ++f) {
        EXPECT_EQ(back.frames[f].framesPerSecondBits, replay.frames[f].framesPerSecondBits);
        EXPECT_EQ(back.frames[f].keysDown, replay.frames[f].keysDown);
        EXPECT_EQ(back.frames[f].keysPressed, replay.frames[f].keysPressed);
    }
    ASSERT_EQ(back.checkpoints.size(), 3u);
    EXPECT_EQ(back.checkpoints[1].frame, game::kReplayChunkFrames);
    EXPECT_EQ(back.checkpoints[2].digest, 7u);
}

// Frame rates no measured frame has: each would make the rules walk without
// end or compute with NaN.
TEST(ReplayFormat, RefusesFrameRatesNoFrameCanHave)
{
    for (float rate : {0.0f, -30.0f, NAN, -INFINITY, 1e-30f, 0.0009f}) {
        game::Replay replay;
        replay.winsNeeded = 1;
        replay.roundSeeds = {1};
        replay.frames = {{std::bit_cast<uint32_t>(rate), 0, 0}};
        replay.checkpoints = {{0, 1}};
        game::Replay back;
        EXPECT_NE(game::DecodeReplay(game::EncodeReplay(replay), back), "") << rate;
    }
    EXPECT_TRUE(game::IsPlayableFrameRate(std::bit_cast<uint32_t>(0.001f)));  // a frame of 1000 s
}

TEST(ReplayLibrary, KeepsTheNewestFiftyAndNeverWritesThroughALink)
{
    testsupport::TempDir dir;
    const fs::path folder = dir.Path() / "a" / "replays";
    game::Replay replay;
    replay.date = 1766000000;
    fs::path first;
    ASSERT_EQ(game::SaveReplayInto(folder, replay, &first), "");
    // A link where the next file of the same second would go is left alone.
    const fs::path target = dir.Path() / "elsewhere";
    { std::ofstream(target) << "keep"; }
    const fs::path second = first.parent_path() / (first.stem().string() + "_02.fwreplay");
    fs::create_symlink(target, second);
    fs::path saved;
    ASSERT_EQ(game::SaveReplayInto(folder, replay, &saved), "");
    EXPECT_EQ(saved.filename().string(), first.stem().string() + "_03.fwreplay");
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    fs::remove(second);

    for (int k = 1; k <= 51; ++k) {
        replay.date = 1766000000 + 60 * k;
        ASSERT_EQ(game::SaveReplayInto(folder, replay), "");
    }
    const std::vector<fs::path> kept = game::ListReplays(folder);
    ASSERT_EQ(kept.size(), 50u);
    // The two saved first and the one of the next minute went.
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_GT(kept.front().filename(), kept.back().filename());
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().extension(), ".fwreplay") << "a temporary file was left: " << entry.path();
}

TEST(ReplayLibrary, AFolderThatCannotBeMadeLeavesTheMatchUnsavedWithOneLogLine)
{
    GameFolder folder;
    fs::create_directories(folder.Path() / "data");
    { std::ofstream(folder.Path() / "data" / "fusewick") << "a file, not a folder"; }
    auto bombSelf = [](int) { return ScriptFrame{{DIK_RCONTROL}}; };
    const PlayedMatch m = PlayMatch(folder, {0, 0, 1}, bombSelf);
    EXPECT_TRUE(m.ended);
    EXPECT_EQ(m.score, (std::array<int32_t, 2>{0, 1}));
    size_t lines = 0;
    for (size_t at = m.log.find("zaznam zapasu nebol ulozeny"); at != std::string::npos;
         at = m.log.find("zaznam zapasu nebol ulozeny", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << m.log;
}

TEST(CommandLine, HelpListsEveryOptionAndAnUnknownOneFails)
{
    const auto run = [](const std::string& args) {
        VerifyRun result;
        FILE* pipe = popen(("'" FUSEWICK_EXECUTABLE "' " + args + " 2>&1").c_str(), "r");
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
        const int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    };
    const VerifyRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--help", "--replay FILE", "--verify-replay FILE", "--windowed", "--fullscreen", "--no-vsync",
                               "--tournament P1 P2 --rounds N --seed S"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    EXPECT_NE(help.output.find("fusewick/settings.ini"), std::string::npos) << help.output;
    EXPECT_EQ(run("--bogus").status, 2);
    EXPECT_EQ(run("--verify-replay").status, 2);
    // The tournament reads its own words and finds the arena beside the program.
    const VerifyRun tournament = run("--tournament idle idle --rounds 1 --seed 3");
    EXPECT_EQ(tournament.status, 0) << tournament.output;
    EXPECT_EQ(tournament.output, "tournament idle vs idle: 0 wins, 0 wins, 1 draws, rounds 1\n");
    EXPECT_EQ(run("--tournament idle").status, 2);
    // The start switches go before an option, which then runs as usual.
    EXPECT_EQ(run("--windowed --no-vsync --help").status, 0);
    EXPECT_EQ(run("--windowed --bogus").status, 2);
    EXPECT_EQ(run("--help --windowed").status, 2);
}

}  // namespace
}  // namespace replaytest

namespace replaytest {
namespace {

TEST(ReplaysPage, ListsTheSavedMatchesNewestFirstAndMarksAnUnreadableOne)
{
    GameFolder folder;
    game::Replay older;
    older.date = 1766000000;
    older.winsNeeded = 3;
    older.score = {3, 1};
    older.ended = true;
    older.roundSeeds = {1};
    older.frames = {{std::bit_cast<uint32_t>(30.0f), 0, 0}};
    older.checkpoints = {{0, 1}};
    game::Replay newer = older;
    newer.date = older.date + 3600;
    newer.score = {0, 2};
    newer.ended = false;
    fs::path olderPath, newerPath;
    ASSERT_EQ(game::SaveReplayInto(folder.Replays(), older, &olderPath), "");
    ASSERT_EQ(game::SaveReplayInto(folder.Replays(), newer, &newerPath), "");
    const fs::path damaged = folder.Replays() / "2099-01-01_00-00-00.fwreplay";
    { std::ofstream(damaged) << "not a replay"; }

    TestDriver driver(folder.Path());
    driver.Frames(3);
    driver.Press(DIK_SPACE);
    driver.Press(DIK_R);
    ASSERT_TRUE(screens::g_replaysPage.open);
    ASSERT_EQ(screens::g_replaysPage.entries.size(), 3u);
    EXPECT_EQ(screens::g_replaysPage.entries[0].path, damaged);
    EXPECT_FALSE(screens::g_replaysPage.entries[0].readable);
    EXPECT_EQ(screens::g_replaysPage.entries[0].label.rfind("UNREADABLE", 0), 0u);
    EXPECT_EQ(screens::g_replaysPage.entries[1].label, screens::ReplayLabel(newer.date, 0, 2, false));
    EXPECT_EQ(screens::g_replaysPage.entries[2].label, screens::ReplayLabel(older.date, 3, 1, true));
    EXPECT_NE(screens::ReplayLabel(newer.date, 0, 2, false).find("SCORE 0-2  LEFT"), std::string::npos);

    driver.Press(DIK_RETURN);  // on the unreadable file: nothing to watch
    EXPECT_FALSE(screens::g_replaysPage.TakeChosenReplay().has_value());
    driver.Press(DIK_UP);  // wraps to the oldest
    driver.Press(DIK_RETURN);
    EXPECT_EQ(screens::g_replaysPage.TakeChosenReplay(), olderPath);
    EXPECT_EQ(screens::g_screens.selectedItem, screens::kStartItem);  // the menu under the page did not move
    EXPECT_EQ(screens::g_screens.inMenu, 1);
    driver.Press(DIK_ESCAPE);
    EXPECT_FALSE(screens::g_replaysPage.open);
    EXPECT_EQ(screens::g_screens.inMainMenu, 1);
}

}  // namespace
}  // namespace replaytest

namespace replaytest {
namespace {

constexpr double kFrame = 1000.0 / 30.0;

// From the main menu: a match of one win, the first player walking up and
// down for `walkFrames` frames, then dropping a bomb and staying on it, until
// the frame of the catch. Returns the game frames run.
int PlayToTheCatch(TestDriver& driver, int walkFrames)
{
    loop::g_replaySession.Instant().pacing = false;
    driver.Frames(3);
    driver.Press(DIK_SPACE);
    screens::g_screens.winsOption = 1;
    driver.Frame({DIK_RETURN});
    int frames = 0;
    for (; frames < walkFrames; ++frames) driver.Frame({frames % 60 < 30 ? DIK_DOWN : DIK_UP}, kFrame);
    driver.Frame({DIK_RCONTROL}, kFrame);
    for (++frames; game::g_match.roundOver == 0 && !loop::g_replaySession.Instant().Active() && frames < 400; ++frames)
        driver.Frame({}, kFrame);
    return frames;
}

// The first player walks for five seconds, then bombs itself. At the catch
// the seconds before it (back to the snapshot taken each second: four to
// five) run again from the round's own snapshot, framing the caught player;
// then the round goes on from the state the catch left, the same state a
// game without the instant replay is in. The saved match still verifies.
TEST(InstantReplay, ReplaysTheLastSecondsBeforeACatchThenTheRoundGoesOn)
{
    uint64_t withoutInstantReplay = 0;
    {
        GameFolder folder;
        screens::g_instantReplayOn = false;
        TestDriver driver(folder.Path());
        PlayToTheCatch(driver, 150);
        ASSERT_EQ(game::g_match.roundOver, 1);
        withoutInstantReplay = loop::WorldDigest();
    }
    GameFolder folder;
    screens::g_instantReplayOn = true;
    TestDriver driver(folder.Path());
    const int liveFrames = PlayToTheCatch(driver, 150);
    ASSERT_TRUE(loop::g_replaySession.Instant().Active());
    driver.Frame({}, kFrame);
    EXPECT_EQ(game::g_match.roundOver, 0);
    EXPECT_FALSE(game::g_gameWorld.players[0].dead);
    // Framing the caught player where it stood when the frame began: within one frame's walk.
    EXPECT_NEAR(scene::g_camera.target.x, game::g_gameWorld.players[0].position.x, 1.0f);
    EXPECT_NEAR(scene::g_camera.target.z, game::g_gameWorld.players[0].position.z, 1.0f);
    EXPECT_GT(scene::g_camera.eye.y, scene::g_camera.target.y + 20.0f);
    int replayed = 1;
    for (; loop::g_replaySession.Instant().Active() && replayed < 400; ++replayed) driver.Frame({}, kFrame);
    EXPECT_GE(replayed * kFrame, 4000.0);
    EXPECT_LE(replayed * kFrame, 5000.0 + kFrame);
    EXPECT_EQ(loop::WorldDigest(), withoutInstantReplay);
    EXPECT_EQ(game::g_match.roundOver, 1);
    EXPECT_TRUE(game::g_gameWorld.players[0].dead);
    driver.ShutDown();
    screens::g_instantReplayOn = false;
    const std::vector<fs::path> saved = game::ListReplays(folder.Replays());
    ASSERT_EQ(saved.size(), 1u);
    const VerifyRun run = RunVerify(folder.Path(), saved[0]);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.rfind("replay ok: " + std::to_string(liveFrames) + " frames", 0), 0u) << run.output;
}

TEST(InstantReplay, ReturnSkipsItAtOnce)
{
    GameFolder folder;
    screens::g_instantReplayOn = true;
    TestDriver driver(folder.Path());
    PlayToTheCatch(driver, 0);
    driver.Frames(10, {}, kFrame);
    ASSERT_TRUE(loop::g_replaySession.Instant().Active());
    ASSERT_FALSE(game::g_gameWorld.players[0].dead);
    driver.Frame({DIK_RETURN}, kFrame);
    EXPECT_FALSE(loop::g_replaySession.Instant().Active());
    // The skipping frame already runs on from the catch: the scoreboard is fading in.
    EXPECT_EQ(game::g_match.roundOver, 1);
    EXPECT_TRUE(game::g_gameWorld.players[0].dead);
    EXPECT_GT(screens::g_screens.roundEndTimer, 0.0f);
    driver.ShutDown();
    screens::g_instantReplayOn = false;
}

}  // namespace
}  // namespace replaytest
