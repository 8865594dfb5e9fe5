#pragma once
// A fast 64-bit digest of everything a match's course depends on: the world's
// tables and players, the score and the round-end and exit screens' state,
// and the shared random generator (which the effects also draw from). Two
// runs of a match that agree on it are in the same state.
#include <cstdint>

namespace loop {

struct WorldSnapshot;

uint64_t WorldDigest();
// The same digest of a snapshot: what WorldDigest() gives once it is restored.
uint64_t WorldDigest(const WorldSnapshot& snapshot);

}  // namespace loop
