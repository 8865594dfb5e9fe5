#pragma once
// Small arenas drawn as text for the computer players' tests, and the frames
// that run them: the opponents write their keys, then the real rules update
// the world, as in the game's own frame, at 60 frames per second or another rate.
//
// Each string is one row (x / 10), each character one column (z / 10):
// '#' wall, 'x' crate, 'h' crate with a flame bonus inside, 'b' flame bonus
// in the open, '.' open, 'A' and 'B' the two players, 'o' a bomb of B's
// just dropped, '*' a cell that has just caught fire. Rows and columns left
// out are walls.
#include "cpu/Opponents.h"
#include "game/GameWorld.h"
#include "screens/Screens.h"
#include "shell/FrameClock.h"
#include "shell/Input.h"
#include "shell/platform/dinput.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace cputest {

inline constexpr float kFrameMs = 1000.0f / 60.0f;

inline math::Vector3 Cell(int row, int column) { return {10.0f * float(row), 0.0f, 10.0f * float(column)}; }

inline void ResetPlayer(int i, math::Vector3 position)
{
    game::Player& player = game::g_gameWorld.players[size_t(i)];
    player = game::Player{};
    player.position = position;
    player.figure = i;
    player.speed = 0.82f;
    player.maxBombs = 1;
    player.range = 1;
    player.speedLevel = 1;
    player.leftKey = i == 0 ? DIK_LEFT : DIK_A;
    player.rightKey = i == 0 ? DIK_RIGHT : DIK_D;
    player.upKey = i == 0 ? DIK_UP : DIK_W;
    player.downKey = i == 0 ? DIK_DOWN : DIK_S;
    player.bombKey = i == 0 ? DIK_RCONTROL : DIK_LCONTROL;
}

// Lays the drawing out in the global world; player B has one bomb on the arena per 'o'.
inline void LayOut(const std::vector<std::string>& lines)
{
    game::g_gameWorld.ClearTables();
    game::g_match.roundOver = 0;
    game::g_match.roundWins = {0, 0};
    shell::g_frameClock.framesPerSecond = 1000.0f / kFrameMs;
    ResetPlayer(0, Cell(0, 0));
    ResetPlayer(1, Cell(12, 12));
    for (int r = 0; r < game::kArenaCells; ++r)
        for (int c = 0; c < game::kArenaCells; ++c) {
            const char mark = r < int(lines.size()) && c < int(lines[size_t(r)].size()) ? lines[size_t(r)][size_t(c)] : '#';
            const math::Vector3 at = Cell(r, c);
            switch (mark) {
            case '#': game::g_gameWorld.AddBlock(at, game::kSolidBlock); break;
            case 'x': game::g_gameWorld.AddBlock(at, game::kBreakableBlock); break;
            case 'h':
                game::g_gameWorld.AddBlock(at, game::kBreakableBlock);
                game::g_gameWorld.AddBonus(at, game::kBonusFlame);
                break;
            case 'b': game::g_gameWorld.AddBonus(at, game::kBonusFlame); break;
            case 'A': game::g_gameWorld.players[0].position = at; break;
            case 'B': game::g_gameWorld.players[1].position = at; break;
            case '*': game::g_gameWorld.AddBlast(at); break;
            case 'o': {
                game::Bomb& bomb = game::g_gameWorld.bombs[size_t(game::g_gameWorld.nextBomb++)];
                bomb = {at, 0.0f, true, 1, 1};
                ++game::g_gameWorld.players[1].bombsPlaced;
                break;
            }
            default: break;
            }
        }
}

inline void LayOut(std::initializer_list<std::string> rows) { LayOut(std::vector<std::string>(rows)); }

// One frame: the opponents' keys, then the rules. `watch` runs after each
// frame. Frames last `frameMs` each (60 frames per second unless said).
inline void RunFrames(int count, const std::function<void()>& watch = {}, float frameMs = kFrameMs)
{
    shell::g_frameClock.framesPerSecond = 1000.0f / frameMs;
    for (int frame = 0; frame < count; ++frame) {
        shell::g_input.keyDown.fill(0);
        shell::g_input.keyPressed.fill(0);
        cpu::g_opponents.WriteKeys(game::g_gameWorld, shell::g_input, frameMs);
        game::g_gameWorld.UpdateWorld();
        if (watch) watch();
    }
}

inline int ActiveBombs()
{
    int count = 0;
    for (const game::Bomb& bomb : game::g_gameWorld.bombs) count += bomb.active ? 1 : 0;
    return count;
}

inline bool CrateStands(int row, int column) { return game::g_gameWorld.FindBlockAt(Cell(row, column)) >= 0; }

}  // namespace cputest
