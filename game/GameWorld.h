#pragma once
// Everything the rules know about a round: the settings chosen in the menu,
// the wall blocks, the rings of bombs and burning blast cells, the hidden
// bonuses and the two players, with the operations that set up a round and
// run it one frame at a time.
//
// The arena is 13 x 13 cells on the ground plane y = 0, each 10 units wide.
// Cell (r, c) has its centre at x = 10 r, z = 10 c, so centres run from 0 to
// 120 on both axes. The square of an object centred at (ex, ez) is the open
// square ex - 5 < x < ex + 5, ez - 5 < z < ez + 5: a point exactly on the
// border between two cells lies in neither. y is never compared.
//
// The record is plain data with tables of fixed capacity; entries are
// switched off, never removed, and reused in place.
#include "game/LevelLayout.h"
#include "math/Types.h"
#include "shell/Settings.h"

#include <array>
#include <cstdint>

namespace game {

inline constexpr float kCellSize = 10.0f;    // world units
inline constexpr int kBlockCapacity = 200;
inline constexpr int kBombCapacity = 200;    // a ring
inline constexpr int kBlastCapacity = 200;   // a ring
inline constexpr int kBonusCapacity = 50;
inline constexpr int kPlayerCount = 2;

inline constexpr int32_t kSolidBlock = 0;      // never destroyed, stops blasts
inline constexpr int32_t kBreakableBlock = 1;  // burnt away by the first blast that reaches it

inline constexpr int32_t kBonusBomb = 0;   // one more bomb at a time
inline constexpr int32_t kBonusFlame = 1;  // blasts one cell longer
inline constexpr int32_t kBonusSpeed = 2;  // faster walking

struct Block {
    math::Vector3 position;      // cell centre
    int32_t kind = 0;            // kSolidBlock or kBreakableBlock
    float fade = 0.0f;           // 1 while standing; 0.89 when hit, then falling; drawn as opacity
    bool active = false;         // exists: blocks players and blasts, is drawn
};

struct Bomb {
    math::Vector3 position;   // centre of the cell it was dropped in
    float elapsedMs = 0.0f;   // milliseconds since it was dropped
    bool active = false;      // on the arena
    int32_t range = 0;        // blast length in cells, the owner's range when dropped
    int32_t owner = 0;        // the player who dropped it, 0 or 1
};

// One burning cell of an explosion.
struct Blast {
    math::Vector3 position;   // cell centre
    float elapsedMs = 0.0f;   // milliseconds since it caught fire
    bool active = false;      // burning: a player whose centre is in it is caught
};

struct Bonus {
    math::Vector3 position;      // centre of the cell of the breakable block it was hidden under
    bool active = false;         // not yet picked up
    int32_t kind = 0;            // kBonusBomb, kBonusFlame or kBonusSpeed
};

struct Player {
    math::Vector3 position;     // centre of the figure; y stays 0
    float heading = 0.0f;       // radians: 0 (+z), 3.14 (-z), 1.57 (+x) or -1.57 (-x)
    int32_t figure = 0;         // which figure model draws the player
    float speed = 0.0f;         // walking distance per 1/30 s, world units
    int32_t maxBombs = 0;       // bombs the player may have on the arena at once
    int32_t bombsPlaced = 0;    // the player's bombs on the arena now
    int32_t range = 0;          // blast length of the player's next bombs, cells
    int32_t speedLevel = 0;     // 1 + speed bonuses collected (shown by the status display)
    float animFrame = 0.0f;     // walking animation: 6-30 walking, settles to 0 or 36 standing
    int32_t leftKey = 0;        // DIK_ codes; left walks toward +x (heading 1.57)
    int32_t rightKey = 0;       // toward -x (heading -1.57)
    int32_t upKey = 0;          // toward -z (heading 3.14)
    int32_t downKey = 0;        // toward +z (heading 0)
    int32_t bombKey = 0;
    bool dead = false;          // caught by a blast this round: neither moved nor drawn
};

class GameWorld {
public:
    // Builds a round: clears the tables, lays out the level file
    // "models/level.txt", seeds the random generator with the millisecond
    // clock, places wallCount breakable walls and bonusesPerKind bonuses of
    // each kind under breakable blocks, and puts both players at their start.
    // A missing or short level file, or too few free cells, is logged and the
    // round is set up with what there is.
    void SetupLevel();
    // Before a match's first set-up: every entry of the tables as a fresh
    // run has it, not only switched off. A recorded match is played back in
    // a run of its own, and the state digests read the unused entries too:
    // a match later in a run must start from the very state the first does.
    void ForgetEarlierMatches();
    // One game frame, inside the device's scene pass: blocks, bombs, blasts,
    // bonuses, both players, then the round outcome. Draws as it goes.
    void UpdateWorld();

    void ClearTables();
    void AddBlock(math::Vector3 position, int kind);
    void AddBonus(math::Vector3 position, int kind);

    // The index of the first active entry, in table order, whose square holds
    // the point's x and z; -1 when there is none. Every slot is scanned.
    int FindBlockAt(math::Vector3 point) const;
    int FindBombAt(math::Vector3 point) const;
    int FindBlastAt(math::Vector3 point) const;
    int FindBonusAt(math::Vector3 point) const;

    // Players.
    // Keys, movement, bomb key, bonus pick-up and drawing of player i.
    void UpdatePlayer(int i);
    // Turns player i to `heading` and walks the frame's distance in steps of
    // at most 2 units, each a step forward, a slide, or nothing, as the two
    // probe points ahead of it decide.
    void MovePlayer(int i, float heading);
    // A block, the outside of the arena, or a bomb that blocks player i.
    bool IsBlocked(math::Vector3 point, int i) const;
    // x or z below -5 or above 125; the bounds themselves are inside.
    static bool IsOutsideArena(math::Vector3 point);
    // The first active bomb whose square holds the point, skipping any bomb
    // whose square holds player i's own centre; -1 when there is none.
    int FindBlockingBomb(math::Vector3 point, int i) const;

    // Bombs, blasts and blocks.
    // A bomb on the centre of player i's cell, unless the player has all its
    // bombs out or stands on a bomb.
    void DropBomb(int i);
    // Advances fuses, explodes bombs with their arms and chain reactions, and
    // draws the bombs that did not explode.
    void UpdateBombs();
    // Lights one blast cell in the next ring slot, with its flame.
    void AddBlast(math::Vector3 cell);
    // Ages the blast cells and puts out those past their lifetime.
    void UpdateBlasts();
    // Fades hit blocks, removes faded ones, draws the others.
    void UpdateBlocks();

    // Bonuses and the round outcome.
    void DrawBonuses();
    // Player i picks up the first active bonus under its centre, if any.
    void PickUpBonus(int i);
    // Marks the players whose centre is in a burning cell, scores the round
    // and hands it to the round-end screen. Does nothing once the round is over.
    void CheckOutcome();

    // The settings of a match, set by the menu before the first SetupLevel.
    int32_t bonusesPerKind = 0;  // bonuses of each kind hidden per round (0-10)
    int32_t wallCount = 0;       // breakable walls placed at random per round (0-127)
    int32_t winsNeeded = 0;      // round wins that end the match (1-10)
    int32_t cameraPreset = 0;    // the camera preset the frame applies, 0-6

    std::array<Block, kBlockCapacity> blocks{};
    int32_t blockCount = 0;      // entries filled since the last set-up
    std::array<Bomb, kBombCapacity> bombs{};
    int32_t nextBomb = 0;        // the slot the next dropped bomb takes
    std::array<Blast, kBlastCapacity> blasts{};
    int32_t nextBlast = 0;       // the slot the next blast cell takes
    std::array<Bonus, kBonusCapacity> bonuses{};
    int32_t bonusCount = 0;      // entries filled since the last set-up
    std::array<Player, kPlayerCount> players{};

private:
    void ReadLevelFile();
    void PlaceWalls();
    void PlaceBonuses();
    void ResetPlayers();
    void Explode(Bomb& bomb);
    void SpreadArm(math::Vector3 center, float dx, float dz, int range);
};

extern GameWorld g_gameWorld;

// The match settings a fresh start offers (the menu's options, the headless rounds).
inline constexpr int32_t kDefaultBonusOption = 5;
inline constexpr int32_t kDefaultWallsOption = 65;
inline constexpr int32_t kDefaultWinsOption = 3;

// The keys each round gives the players, by player (the settings' keys; a
// replay's own while it plays). The README's keys until something sets them.
extern shell::KeyTable g_playerKeys;

// Where the match stands. The round outcome raises a counter and sets
// `roundOver`; the screens read it, and the round-end sequence clears
// `roundOver`, sets `matchOver` and starts a match afresh.
struct MatchState {
    std::array<int32_t, 2> roundWins{};  // rounds won in this match by the first and the second player
    uint8_t roundOver = 0;               // the round-end scoreboard runs
    uint8_t matchOver = 0;               // the match-winner screen is shown: the world is frozen
};

extern MatchState g_match;

}  // namespace game
