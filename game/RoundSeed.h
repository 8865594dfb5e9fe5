#pragma once
// The seed each round's set-up gives the shared generator. In play it is the
// millisecond clock; while a recorded match plays back, the seeds that match's
// rounds had, in turn.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace game {

// The seed for the round being set up now.
uint32_t TakeRoundSeed();
// The seed the last set-up took, and how many set-ups took one since the start.
uint32_t LastRoundSeed();
uint64_t RoundSeedsTaken();

// From now on TakeRoundSeed hands out these seeds in order (the vector must
// outlive the playback); once they are used up it gives 0 and counts the
// set-ups beyond them. nullptr goes back to the clock.
void PlayRoundSeeds(const std::vector<uint32_t>* seeds);
// Set-ups that asked for a seed after the played ones were used up.
int RoundSeedsMissing();

// Where the seeds stand: a snapshot of the match keeps it, so that rounds set
// up again after a restore take the seeds they took the first time.
struct RoundSeedCursor {
    uint32_t lastSeed = 0;
    uint64_t taken = 0;
    size_t nextPlayed = 0;
    int missing = 0;
};
RoundSeedCursor SaveRoundSeedCursor();
void RestoreRoundSeedCursor(const RoundSeedCursor& cursor);

}  // namespace game
