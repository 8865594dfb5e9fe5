#pragma once
// One computer player: each frame it looks at the arena as a person sees it,
// decides where to go and whether to drop a bomb there, and answers with the
// keys a person would hold. It flees every cell that will burn while it
// stands there, drops a bomb only where it can still get away from it,
// opens crates, picks up the bonuses they free and hunts the other player,
// best of all by leaving it no way out of a bomb's cross.
#include "cpu/ArenaView.h"
#include "cpu/Forecast.h"
#include "cpu/Routes.h"
#include "game/GameWorld.h"

#include <array>
#include <cstdint>

namespace cpu {

enum class Level : int32_t { Easy = 0, Normal = 1, Hard = 2 };

// The computer players' waits were first counted in frames at 60 frames a
// second; they are now this many milliseconds each, so that they last as
// long at any frame rate.
inline constexpr float kMsPerFrameAt60 = 1000.0f / 60.0f;
// Sums of frame times fall a hair short of the wait they add up to (float
// rounding): a wait this close to its end counts as over.
inline constexpr float kDueSlackMs = 0.01f;

// The keys of one player for one frame, by the player's own key names: left
// walks toward +x, right toward -x, up toward -z, down toward +z. `bomb`
// holds the bomb key down (it drops a bomb only in a frame after it was up).
struct Keys {
    bool left = false, right = false, up = false, down = false, bomb = false;
    bool operator==(const Keys&) const = default;
};

// How a level plays.
struct Style {
    float noticeMs;      // the other player's new bombs are seen this late
    float marginMs;      // every forecast burn is widened by this on both sides
    float thinkEveryMs;  // between two decisions; steering runs every frame
    float scoreNoise;    // random spread on the worth of each place, in points
    bool setsTraps;      // looks for bomb places that leave the other player no way out
    bool fearsReply;     // a bomb place must leave a way out even if the other player drops one at once
    float idleBombChance;  // per decision, a bomb dropped where it does no good
    float bonusZeal;       // bonuses in the open are worth this many times their face value
};
Style StyleOf(Level level);

class Brain {
public:
    Brain(Level level, uint32_t seed);

    // Keys for player `self` in this frame. `frameMs` is the duration of the last frame.
    Keys Play(const game::GameWorld& world, int self, float frameMs);

    // The plan of the last decision, for tests: where it goes and whether it bombs there.
    int Goal() const { return m_goal; }
    bool BombsAtGoal() const { return m_bombAtGoal; }
    // Decisions made since the brain started, for tests.
    int Decisions() const { return m_decisions; }

private:
    struct Candidate {
        float score;
        int cell;
        float bombValue;
        bool enemyInCross;
        bool trap;  // the other player has no way out of this bomb's cross
    };

    void Think(const ArenaView& view, int self);
    void Flee(const ArenaView& view, const Forecast& forecast, const Routes& routes, float msPerCell);
    void ChooseAction(const ArenaView& view, const Forecast& forecast, const Routes& routes, int self);
    void Press(const ArenaView& view, const Routes& routes, int self, std::array<Candidate, kGridCells>& candidates,
               int count) const;
    bool Hunt(const ArenaView& view, const Forecast& forecast, const Routes& routes, int self);
    void Follow(const Routes& routes, int goal, bool bomb);
    Keys Steer(const PlayerSighting& me);
    void BackOffWhenStuck(const PlayerSighting& me, const Keys& keys, float frameMs);
    Keys ToCenter(const PlayerSighting& me, int cell, float tolerance) const;
    float BombValue(const ArenaView& view, const Forecast& forecast, int cell, int range, int enemyCell,
                    bool& enemyInCross) const;
    float Noise();
    // Keeps a way out from the other player's possible answer (early in a round).
    bool Careful() const;

    Level m_level;
    Style m_style;
    uint32_t m_random;
    float m_thinkInMs = 0.0f;    // until the next decision is due
    bool m_thinkNow = true;      // decide in the next frame, whatever is due
    int m_decisions = 0;
    float m_sinceThinkMs = 0.0f;
    float m_roundMs = 0.0f;  // since this player's round began
    std::array<int16_t, kGridCells> m_path{};
    std::array<float, kGridCells> m_pathDepart{};
    int m_pathLength = 0;
    int m_goal = -1;
    bool m_bombAtGoal = false;
    bool m_bombKeyDown = false;
    math::Vector3 m_lastPosition;
    float m_stuckMs = 0.0f;    // walking without moving, so far
    float m_backOffMs = 0.0f;  // of walking back still to go
    Keys m_backOffKeys;
};

// True when a bomb of `range` dropped in `cell` at `dropMs` from now leaves
// the walker a cell it can reach and stay in for good.
bool CanEscapeBomb(const ArenaView& view, int cell, int range, int owner, const Walker& walker, float marginMs);
// The cells other than `except` the walker can reach within `withinMs` in
// the view and stay in, counted up to `enough`.
int StayCells(const ArenaView& view, const Walker& walker, float marginMs, float withinMs, int enough, int except);

}  // namespace cpu
