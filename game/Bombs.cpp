// Bombs and blasts: dropping, the fuse, the explosion's cross of burning
// cells with its chain reactions, the blast lifetime, and the fading of the
// breakable blocks a blast reaches.
#include "game/GameWorld.h"

#include "game/GameAssets.h"
#include "math/MathUtil.h"
#include "scene/Camera.h"
#include "shell/FrameClock.h"

#include <cassert>

using namespace math;

namespace game {

namespace {

constexpr float kFuseMs = 3000.0f;          // a bomb explodes in the first frame past this
constexpr float kChainTriggerMs = 10000.0f; // written into a bomb an arm reaches: it explodes when next updated
constexpr float kBlastLifetimeMs = 580.0f;  // a cell goes out in the first frame past this
constexpr float kHitFade = 0.89f;           // a breakable block's fade when a blast reaches it
constexpr float kFadingBelow = 0.95f;       // a block below this fade is fading away
constexpr float kFadeRate = 0.05f;          // fade lost per 1/30 s
constexpr float kPulseRate = 0.01f;         // bomb pulse: sin(elapsedMs x this)
constexpr Vector3 kExplosionShake{0.3f, 2.0f, 0.3f};

// The centre of the nearest cell along one axis; halves round up.
float NearestCellCenter(float coordinate)
{
    return kCellSize * static_cast<float>(static_cast<int>(coordinate * 0.1 + 0.5));
}

// The four arms of an explosion, in the order they spread: +x, -x, +z, -z.
struct ArmDirection {
    float dx, dz;
};
constexpr ArmDirection kArms[] = {{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}};

}  // namespace

void GameWorld::DropBomb(int i)
{
    Player& player = players[static_cast<size_t>(i)];
    if (player.bombsPlaced == player.maxBombs) return;
    if (FindBombAt(player.position) >= 0) return;
    Bomb& bomb = bombs[static_cast<size_t>(nextBomb)];
    bomb.active = true;
    bomb.position = {NearestCellCenter(player.position.x), 0.0f, NearestCellCenter(player.position.z)};
    bomb.elapsedMs = 0.0f;
    bomb.range = player.range;
    bomb.owner = i;
    ++player.bombsPlaced;
    nextBomb = (nextBomb + 1) % kBombCapacity;
}

// A bomb that an arm sets off explodes later in this pass when its slot comes
// after the exploding one, and in the next frame when it comes before.
void GameWorld::UpdateBombs()
{
    const float elapsed = shell::g_frameClock.FrameMs(1.0f);
    for (Bomb& bomb : bombs) {
        if (!bomb.active) continue;
        bomb.elapsedMs += elapsed;
        if (bomb.elapsedMs > kFuseMs)
            Explode(bomb);
        else
            g_gameAssets.DrawBomb(bomb.position, SinF(bomb.elapsedMs * kPulseRate));
    }
}

void GameWorld::Explode(Bomb& bomb)
{
    scene::g_camera.StartShake(kExplosionShake);
    g_gameAssets.PlayExplosionSound();
    bomb.elapsedMs = 0.0f;
    bomb.active = false;
    assert(bomb.owner >= 0 && bomb.owner < kPlayerCount && "A bomb's owner is the player who dropped it");
    --players[static_cast<size_t>(bomb.owner)].bombsPlaced;
    g_gameAssets.EmitBurst(bomb.position);
    AddBlast(bomb.position);
    for (const ArmDirection& arm : kArms) SpreadArm(bomb.position, arm.dx, arm.dz, bomb.range);
}

// An arm ends at the arena's border, at a solid block (which does not burn)
// and at the first breakable block (which burns and starts to fade). Bombs in
// its way are set off and do not stop it.
void GameWorld::SpreadArm(Vector3 center, float dx, float dz, int range)
{
    for (int k = 1; k <= range; ++k) {
        const float reach = kCellSize * static_cast<float>(k);
        const Vector3 cell{center.x + reach * dx, 0.0f, center.z + reach * dz};
        if (IsOutsideArena(cell)) return;
        const int bomb = FindBombAt(cell);
        if (bomb >= 0) bombs[static_cast<size_t>(bomb)].elapsedMs = kChainTriggerMs;
        const int found = FindBlockAt(cell);
        if (found < 0) {
            AddBlast(cell);
            continue;
        }
        Block& block = blocks[static_cast<size_t>(found)];
        if (block.kind == kBreakableBlock) {
            AddBlast(cell);
            block.fade = kHitFade;
        }
        return;
    }
}

// A new cell takes the next slot whether or not it still burns there: after
// 200 cells within one blast lifetime the oldest go out early.
void GameWorld::AddBlast(Vector3 cell)
{
    Blast& blast = blasts[static_cast<size_t>(nextBlast)];
    blast.active = true;
    blast.position = cell;
    blast.elapsedMs = 0.0f;
    nextBlast = (nextBlast + 1) % kBlastCapacity;
    g_gameAssets.EmitBlastFlame(cell);
}

void GameWorld::UpdateBlasts()
{
    const float elapsed = shell::g_frameClock.FrameMs(1.0f);
    for (Blast& blast : blasts) {
        if (!blast.active) continue;
        blast.elapsedMs += elapsed;
        if (blast.elapsedMs > kBlastLifetimeMs) {
            blast.elapsedMs = 0.0f;
            blast.active = false;
        }
    }
}

// A hit block still stands until its fade drops below 0: it blocks players
// and ends arms until then.
void GameWorld::UpdateBlocks()
{
    for (Block& block : blocks) {
        if (!block.active) continue;
        if (block.fade < kFadingBelow) block.fade -= shell::g_frameClock.PerFrame(kFadeRate);
        if (block.fade < 0.0f)
            block.active = false;
        else
            g_gameAssets.DrawBlock(block.kind, block.position, block.fade);
    }
}

}  // namespace game
