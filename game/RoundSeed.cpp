/*
 * Supplies round seeds from timeGetTime or, while a caller's list is set, from that list in order.
 * File-level variables hold the list, its position and the counts, without locking. Setting a list
 * rewinds the position, so a saved cursor must be restored after that call.
 */
#include "game/RoundSeed.h"

#include "shell/platform/win.h"

#include <cstddef>

namespace game {

namespace {
uint32_t g_lastSeed = 0;
uint64_t g_seedsTaken = 0;
const std::vector<uint32_t>* g_playedSeeds = nullptr;
size_t g_nextPlayed = 0;
int g_missing = 0;
}  // namespace

uint32_t TakeRoundSeed()
{
    uint32_t seed = 0;
    if (!g_playedSeeds)
        seed = timeGetTime();
    else if (g_nextPlayed < g_playedSeeds->size())
        seed = (*g_playedSeeds)[g_nextPlayed++];
    else
        ++g_missing;
    g_lastSeed = seed;
    ++g_seedsTaken;
    return seed;
}

uint32_t LastRoundSeed() { return g_lastSeed; }
uint64_t RoundSeedsTaken() { return g_seedsTaken; }

void PlayRoundSeeds(const std::vector<uint32_t>* seeds)
{
    g_playedSeeds = seeds;
    g_nextPlayed = 0;
    g_missing = 0;
}

int RoundSeedsMissing() { return g_missing; }

// The list pointer is not saved; a restored position counts in whatever list is set.
RoundSeedCursor SaveRoundSeedCursor() { return {g_lastSeed, g_seedsTaken, g_nextPlayed, g_missing}; }

void RestoreRoundSeedCursor(const RoundSeedCursor& cursor)
{
    g_lastSeed = cursor.lastSeed;
    g_seedsTaken = cursor.taken;
    g_nextPlayed = cursor.nextPlayed;
    g_missing = cursor.missing;
}

}  // namespace game
