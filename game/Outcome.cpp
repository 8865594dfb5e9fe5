// The round outcome: a player whose centre is in a burning cell is caught;
// one caught player gives the round to the other, both caught is a draw.
#include "game/GameWorld.h"

#include "game/GameAssets.h"

namespace game {

// Runs after both players have moved, so a player who walks into a burning
// cell and a cell lit in this frame are both seen in this frame.
void GameWorld::CheckOutcome()
{
    if (g_match.roundOver) return;
    bool caught[kPlayerCount];
    for (int i = 0; i < kPlayerCount; ++i) caught[i] = FindBlastAt(players[static_cast<size_t>(i)].position) >= 0;
    if (!caught[0] && !caught[1]) return;
    if (caught[0] != caught[1]) ++g_match.roundWins[caught[0] ? 1 : 0];
    for (int i = 0; i < kPlayerCount; ++i) {
        if (!caught[i]) continue;
        players[static_cast<size_t>(i)].dead = true;
        g_gameAssets.EmitBurst(players[static_cast<size_t>(i)].position);
    }
    g_gameAssets.PlayDeathSound();
    g_match.roundOver = 1;
}

}  // namespace game
