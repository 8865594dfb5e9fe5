#pragma once
// Matches played through the real frame loop with scripted keys, recorded by
// the game as any match is, and the game's own --verify-replay run on what it
// saved.
#include "game/ReplayLibrary.h"
#include "shell/loop/WorldDigest.h"
#include "testsupport/TestDriver.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace replaytest {

namespace fs = std::filesystem;

// A working folder with the game's data linked in (the arena file among it).
class GameFolder {
public:
    GameFolder()
    {
        const fs::path game(FUSEWICK_GAME_DIR);
        for (const char* folder : {"models", "textures", "sounds"})
            fs::create_directory_symlink(game / folder, m_dir.Path() / folder);
    }
    const fs::path& Path() const { return m_dir.Path(); }
    fs::path Replays() const { return m_dir.Path() / "data" / "fusewick" / "replays"; }

private:
    testsupport::TempDir m_dir;
};

struct MatchOptions {
    int32_t bonuses = 0;
    int32_t walls = 0;
    int32_t wins = 1;
    std::array<int32_t, 2> controls{};  // the players page: 0 a person, 1-3 the computer
};

// One frame of a script: the keys held (besides the RETURN presses the
// player makes on the scoreboards) and its duration.
struct ScriptFrame {
    std::vector<int> keys;
    double ms = 1000.0 / 30.0;
};
// Frame k of the match (counted from its first game frame) -> what happens in it.
using MatchScript = std::function<ScriptFrame(int frame)>;

// What the test saw of the match it played.
struct PlayedMatch {
    int frames = 0;                     // game frames, from the first to the one that decided the match
    int roundsDecided = 0;
    std::array<int32_t, 2> score{};
    uint64_t finalDigest = 0;           // of the state the match ended in
    bool ended = false;                 // decided (the winner screen came up)
    bool bonusTaken = false;            // some player had picked up a bonus
    bool chain = false;                 // a blast set off another bomb
    bool draw = false;                  // both players caught in one frame
    std::vector<fs::path> saved;        // the replay library afterwards
    std::string log;
};

inline int ActiveBombs()
{
    int count = 0;
    for (const game::Bomb& b : game::g_gameWorld.bombs) count += b.active ? 1 : 0;
    return count;
}

inline bool ArmedByABlast()
{
    for (const game::Bomb& b : game::g_gameWorld.bombs)
        if (b.active && b.elapsedMs >= 10000.0f) return true;
    return false;
}

// Plays a match from the main menu: the options set, the start item chosen,
// then the script until the match is decided or `maxFrames` pass. RETURN is
// pressed on every scoreboard once it has faded in.
inline PlayedMatch PlayMatch(const GameFolder& folder, MatchOptions options, const MatchScript& script,
                             int maxFrames = 20000)
{
    PlayedMatch played;
    TestDriver driver(folder.Path());
    driver.Frames(3);
    driver.Press(DIK_SPACE);  // past the opening
    screens::g_screens.bonusOption = options.bonuses;
    screens::g_screens.wallsOption = options.walls;
    screens::g_screens.winsOption = options.wins;
    screens::g_screens.controlOption = options.controls;
    driver.Frame({DIK_RETURN});  // the start item: the match begins in the next frame
    bool returnHeld = false;
    while (screens::g_screens.inMenu == 0 && game::g_match.matchOver == 0 && played.frames < maxFrames) {
        ScriptFrame frame = script(played.frames);
        const bool holding = game::g_match.roundOver == 1 && screens::g_screens.roundEndTimer >= 1.0f &&
                             screens::g_screens.roundEndTimer <= 2.0f;
        returnHeld = holding && !returnHeld;
        if (returnHeld) frame.keys.push_back(DIK_RETURN);
        const bool wasOver = game::g_match.roundOver == 1;
        const int bombsBefore = ActiveBombs();
        platform::ClearScriptedKeys();
        for (int key : frame.keys) platform::SetScriptedKey(key, true);
        driver.SetFrameMs(frame.ms);
        loop::RunFrame();
        if (g_pD3DDevice) testsupport::ClearRecordedCalls(*g_pD3DDevice);  // the headless device keeps every call otherwise
        ++played.frames;
        if (!wasOver && game::g_match.roundOver == 1) {
            ++played.roundsDecided;
            if (game::g_gameWorld.players[0].dead && game::g_gameWorld.players[1].dead) played.draw = true;
        }
        for (const game::Player& p : game::g_gameWorld.players)
            if (p.maxBombs > 1 || p.range > 1 || p.speedLevel > 1) played.bonusTaken = true;
        // Two bombs going off in one frame: one set off by the other's blast
        // (or set off for the next frame, when its slot came first).
        if (bombsBefore - ActiveBombs() >= 2 || ArmedByABlast()) played.chain = true;
    }
    played.score = game::g_match.roundWins;
    played.ended = game::g_match.matchOver == 1;
    played.finalDigest = loop::WorldDigest();
    driver.ShutDown();
    played.saved = game::ListReplays(folder.Replays());
    played.log = driver.Log();
    return played;
}

// Keys chosen by a seeded generator: each player walks one way for a while,
// sometimes dropping a bomb, and frames last 8 to 50 ms.
inline MatchScript RandomPlay(uint32_t seed)
{
    struct State {
        std::mt19937 random;
        int held[2] = {-1, -1};
        int left[2] = {0, 0};
    };
    auto state = std::make_shared<State>();
    state->random.seed(seed);
    return [state](int) {
        static constexpr int kWalk[2][4] = {{DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN}, {DIK_A, DIK_D, DIK_W, DIK_S}};
        static constexpr int kBomb[2] = {DIK_RCONTROL, DIK_LCONTROL};
        ScriptFrame frame;
        for (int p = 0; p < 2; ++p) {
            if (state->left[p]-- <= 0) {
                state->held[p] = static_cast<int>(state->random() % 5) - 1;  // -1: stand
                state->left[p] = 5 + static_cast<int>(state->random() % 40);
            }
            if (state->held[p] >= 0) frame.keys.push_back(kWalk[p][state->held[p]]);
            if (state->random() % 60 == 0) frame.keys.push_back(kBomb[p]);
        }
        frame.ms = 8.0 + static_cast<double>(state->random() % 4200) / 100.0;
        return frame;
    };
}

// Both players walk to the middle column, stand on neighbouring cells and
// each drop a bomb: the first bomb sets off the second and both players are
// caught (a draw). In the next round the first player bombs itself.
inline MatchScript MeetInTheMiddle()
{
    auto bombsDropped = std::make_shared<int>(0);
    auto roundsSeen = std::make_shared<int>(0);
    return [=](int frame) {
        ScriptFrame out;
        out.ms = frame % 3 == 0 ? 36.0 : 30.0;
        const math::Vector3 a = game::g_gameWorld.players[0].position;
        const math::Vector3 b = game::g_gameWorld.players[1].position;
        const bool firstRound = game::g_match.roundWins[0] + game::g_match.roundWins[1] == 0 && *roundsSeen == 0;
        if (game::g_match.roundOver == 1) {
            if (game::g_gameWorld.players[0].dead && game::g_gameWorld.players[1].dead) *roundsSeen = 1;
            *bombsDropped = 0;
            return out;
        }
        if (!firstRound) {
            if (*bombsDropped == 0) out.keys.push_back(DIK_RCONTROL);
            *bombsDropped = 1;
            return out;
        }
        const bool aThere = a.z >= 60.0f && a.x >= 60.0f;
        const bool bThere = b.z <= 60.0f && b.x <= 70.0f;
        if (a.z < 60.0f) out.keys.push_back(DIK_DOWN);       // +z
        else if (a.x < 60.0f) out.keys.push_back(DIK_LEFT);  // +x
        if (b.z > 60.0f) out.keys.push_back(DIK_W);           // -z
        else if (b.x > 70.0f) out.keys.push_back(DIK_D);      // -x
        if (aThere && bThere) {
            if (*bombsDropped == 0) out.keys.push_back(DIK_RCONTROL);
            if (*bombsDropped == 6) out.keys.push_back(DIK_LCONTROL);
            ++*bombsDropped;
        }
        return out;
    };
}

struct VerifyRun {
    int status = -1;
    std::string output;
};

// `fusewick --verify-replay FILE` run in the folder.
inline VerifyRun RunVerify(const fs::path& folder, const fs::path& file)
{
    const std::string command = "cd '" + folder.string() + "' && '" FUSEWICK_EXECUTABLE "' --verify-replay '" +
                                file.string() + "' 2>&1";
    VerifyRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline std::string OkLine(const PlayedMatch& match, size_t rounds)
{
    char line[160];
    std::snprintf(line, sizeof line, "replay ok: %d frames, %zu rounds, score %d-%d, state %016" PRIx64 "\n",
                  match.frames, rounds, match.score[0], match.score[1], match.finalDigest);
    return line;
}

}  // namespace replaytest
