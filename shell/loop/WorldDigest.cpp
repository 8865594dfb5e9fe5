/*
 * Hashes the state of a match, live or from a snapshot, into one number for comparing two runs.
 * Both overloads gather the flags into MatchFlags and go through DigestOf, so they feed the same
 * fields in the same order. Digests are stored in replays as checkpoints: adding, removing or
 * reordering a field makes existing recordings end as a desync.
 */
#include "shell/loop/WorldDigest.h"

#include "game/GameWorld.h"
#include "game/ReplayFormat.h"
#include "math/MathUtil.h"
#include "screens/Screens.h"
#include "shell/loop/WorldSnapshot.h"

#include <bit>

using namespace math;

namespace loop {

namespace {

// Feeds fields one by one: padding bytes never reach the digest.
class Digest {
public:
    template <class T>
    Digest& operator<<(T value)
    {
        // Floats count by their bits, without tolerance: even 0.0 and -0.0 give different digests.
        if constexpr (std::is_same_v<T, float>) {
            return *this << std::bit_cast<uint32_t>(value);
        } else if constexpr (std::is_same_v<T, bool>) {
            return *this << uint8_t(value ? 1 : 0);
        } else {
            const auto bytes = std::bit_cast<std::array<uint8_t, sizeof(T)>>(value);
            // Each call continues from the previous hash, so the order of the fields matters as
            // well as their values.
            m_hash = game::Fnv1a(bytes, m_hash);
            return *this;
        }
    }
    Digest& operator<<(Vector3 v) { return *this << v.x << v.y << v.z; }
    uint64_t Value() const { return m_hash; }

private:
    uint64_t m_hash = 0xcbf29ce484222325ull;
};

// What the screens add to the world: the score, the round-end, winner, exit
// and menu flags, and the generator's state.
struct MatchFlags {
    std::array<int32_t, 2> roundWins;
    uint8_t roundOver;
    float roundEndTimer;
    uint8_t matchOver;
    uint8_t exitPrompt;
    uint8_t inMenu;
    unsigned int random;
};

uint64_t DigestOf(const game::GameWorld& w, const MatchFlags& m)
{
    Digest d;
    d << w.bonusesPerKind << w.wallCount << w.winsNeeded;
    d << w.blockCount << w.nextBomb << w.nextBlast << w.bonusCount;
    // Inactive entries are fed too, so values left in an unused slot must also agree between two
    // runs. The camera preset is not fed, so a viewer may change it without causing a desync.
    for (const game::Block& b : w.blocks) d << b.active << b.kind << b.fade << b.position;
    for (const game::Bomb& b : w.bombs) d << b.active << b.elapsedMs << b.range << b.owner << b.position;
    for (const game::Blast& b : w.blasts) d << b.active << b.elapsedMs << b.position;
    for (const game::Bonus& b : w.bonuses) d << b.active << b.kind << b.position;
    for (const game::Player& p : w.players)
        d << p.position << p.heading << p.figure << p.speed << p.maxBombs << p.bombsPlaced << p.range << p.speedLevel
          << p.animFrame << p.dead;
    d << m.roundWins[0] << m.roundWins[1] << m.roundOver << m.roundEndTimer << m.matchOver << m.exitPrompt << m.inMenu;
    d << m.random;
    return d.Value();
}

}  // namespace

uint64_t WorldDigest()
{
    const screens::Screens& s = screens::g_screens;
    // The values are matched to MatchFlags by position, so both overloads must follow its member
    // order.
    return DigestOf(game::g_gameWorld, {game::g_match.roundWins, game::g_match.roundOver, s.roundEndTimer, game::g_match.matchOver,
                                  s.exitPrompt, s.inMenu, RandomState()});
}

uint64_t WorldDigest(const WorldSnapshot& s)
{
    return DigestOf(s.world, {s.roundWins, s.roundOver, s.roundEndTimer, s.matchOver, s.exitPrompt, s.inMenu, s.random});
}

}  // namespace loop
