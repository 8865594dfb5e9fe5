// The players: keys, free movement in the plane with two probe points that
// stop a step or turn it into a slide round a block's corner, and the
// walking animation.
#include "game/GameWorld.h"

#include "game/CellSquare.h"
#include "game/GameAssets.h"
#include "math/MathUtil.h"
#include "shell/FrameClock.h"
#include "shell/Input.h"

#include <cmath>

using namespace math;

namespace game {

namespace {

// Headings in radians, with the decimal constants the figures have always
// turned by; the step direction is (sin heading, cos heading) on (x, z).
constexpr float kHeadingDown = 0.0f;    // +z
constexpr float kHeadingUp = 3.14f;     // -z
constexpr float kHeadingLeft = 1.57f;   // +x
constexpr float kHeadingRight = -1.57f; // -x
constexpr float kSideAngle = 1.57f;     // from the heading to a probe's side and to a slide

constexpr float kProbeReach = 5.3f;      // world units ahead of the centre
constexpr float kProbeHalfWidth = 4.0f;  // world units to each side of the centre line
constexpr float kSlideFactor = 1.75f;    // sideways speed of a slide, times the walking speed
// The longest step taken between two probe tests, world units: shorter than
// the probe's reach beyond a cell's edge, so that a long frame walks in
// several steps instead of jumping into a block or out of the arena. At
// 30 frames per second even the fastest player (1.62) takes one step.
constexpr float kMaxStep = 2.0f;

// Animation advance per 1/30 s, times the walking speed.
constexpr float kWalkAnimationRate = 1.4f;
constexpr float kSettleAnimationRate = 1.5f;
constexpr float kWalkCycleFirst = 6.0f;  // the walking loop runs from here ...
constexpr float kWalkCycleLast = 30.0f;  // ... to here, then starts again
constexpr float kStandSplit = 20.0f;     // below it the figure settles to 0, above it to 36
constexpr float kStandHigh = 36.0f;

constexpr float kArenaLow = -5.0f;   // world units; the bounds themselves are inside
constexpr float kArenaHigh = 125.0f;

bool KeyHeld(int32_t code) { return code >= 0 && code < 256 && shell::g_input.keyDown[static_cast<size_t>(code)] != 0; }
bool KeyNewlyPressed(int32_t code)
{
    return code >= 0 && code < 256 && shell::g_input.keyPressed[static_cast<size_t>(code)] != 0;
}

Vector3 Probe(Vector3 center, float heading, float side)
{
    return {center.x + kProbeReach * SinF(heading) + kProbeHalfWidth * SinF(heading + side), 0.0f,
            center.z + kProbeReach * CosF(heading) + kProbeHalfWidth * CosF(heading + side)};
}

void MoveAlong(Vector3& position, float angle, float distance)
{
    position.x += distance * SinF(angle);
    position.z += distance * CosF(angle);
}

// With no direction key held the figure settles into the nearer standing pose.
void Settle(Player& player)
{
    const float step = shell::g_frameClock.PerFrame(player.speed * kSettleAnimationRate);
    if (kStandSplit < player.animFrame && player.animFrame < kStandHigh) player.animFrame += step;
    if (0.0f < player.animFrame && player.animFrame < kStandSplit) player.animFrame -= step;
}

}  // namespace

void GameWorld::UpdatePlayer(int i)
{
    Player& player = players[static_cast<size_t>(i)];
    if (player.dead) return;
    bool walking = true;
    if (KeyHeld(player.downKey))
        MovePlayer(i, kHeadingDown);
    else if (KeyHeld(player.upKey))
        MovePlayer(i, kHeadingUp);
    else if (KeyHeld(player.leftKey))
        MovePlayer(i, kHeadingLeft);
    else if (KeyHeld(player.rightKey))
        MovePlayer(i, kHeadingRight);
    else
        walking = false;
    if (walking) {
        player.animFrame += shell::g_frameClock.PerFrame(player.speed * kWalkAnimationRate);
        if (player.animFrame > kWalkCycleLast) player.animFrame = kWalkCycleFirst;
    } else {
        Settle(player);
    }
    if (KeyNewlyPressed(player.bombKey)) DropBomb(i);
    PickUpBonus(i);
    g_gameAssets.DrawPlayer(player.figure, player.position, player.animFrame, player.heading);
}

// Only the probe points are tested for a step: a slide moves the figure
// sideways until the blocked probe comes free, and the next step goes
// forward; a slide is also refused when it would end inside a blocked cell.
// A frame's walk is cut into steps of at most kMaxStep, each tested.
void GameWorld::MovePlayer(int i, float heading)
{
    Player& player = players[static_cast<size_t>(i)];
    player.heading = heading;
    const float walk = shell::g_frameClock.PerFrame(player.speed);
    const float slide = shell::g_frameClock.PerFrame(player.speed * kSlideFactor);
    const int steps = walk > kMaxStep ? static_cast<int>(std::ceil(walk / kMaxStep)) : 1;
    for (int step = 0; step < steps; ++step) {
        const bool blockedA = IsBlocked(Probe(player.position, heading, kSideAngle), i);
        const bool blockedB = IsBlocked(Probe(player.position, heading, -kSideAngle), i);
        if (blockedA && blockedB) return;
        if (!blockedA && !blockedB) {
            MoveAlong(player.position, heading, walk / static_cast<float>(steps));
            continue;
        }
        // The probes look ahead only: a slide that would end with the centre
        // in a blocked cell beside the player (a crate next to it while a
        // pillar is ahead) is refused, so the figure never stands in a block.
        Vector3 end = player.position;
        MoveAlong(end, blockedA ? heading - kSideAngle : heading + kSideAngle, slide / static_cast<float>(steps));
        if (IsBlocked(end, i)) return;
        player.position = end;
    }
}

bool GameWorld::IsBlocked(Vector3 point, int i) const
{
    return FindBlockAt(point) >= 0 || IsOutsideArena(point) || FindBlockingBomb(point, i) >= 0;
}

bool GameWorld::IsOutsideArena(Vector3 point)
{
    return point.x < kArenaLow || point.z < kArenaLow || point.x > kArenaHigh || point.z > kArenaHigh;
}

// A player may walk off a bomb it stands on (one it has just dropped, or one
// dropped under it); once outside its square, the bomb blocks like a wall.
int GameWorld::FindBlockingBomb(Vector3 point, int i) const
{
    const Vector3 standing = players[static_cast<size_t>(i)].position;
    for (size_t b = 0; b < bombs.size(); ++b) {
        const Bomb& bomb = bombs[b];
        if (!bomb.active || InCellSquare(bomb.position, standing)) continue;
        if (InCellSquare(bomb.position, point)) return static_cast<int>(b);
    }
    return -1;
}

}  // namespace game
