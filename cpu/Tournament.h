#pragma once
// Rounds between two players of any control, headless and as fast as the
// processor allows: the real rules on the real arena with the game's default
// options, no window, no device, no sound. Each round is set up from its own
// seed and ends when a player is caught or after five minutes of game time
// (a draw).
//
//     fusewick --tournament hard easy --rounds 200 --seed 1
//     tournament hard vs easy: 187 wins, 9 wins, 4 draws, rounds 200
#include "cpu/Opponents.h"

#include <array>

namespace cpu {

struct TournamentResult {
    std::array<int, game::kPlayerCount> wins{};
    int draws = 0;
    int rounds = 0;
    int timeouts = 0;                                      // draws by the five-minute cap
    std::array<int, game::kPlayerCount> ownBombDeaths{};   // rounds a player was caught by its own bomb
    double longestRoundMs = 0.0;                           // game time of the longest round
};

inline constexpr double kTournamentFrameMs = 1000.0 / 60.0;
inline constexpr double kRoundCapMs = 5.0 * 60.0 * 1000.0;

// Plays `rounds` rounds in the working folder's arena ("models/level.txt").
// The game world, the round flags and the opponents are left as the last round left them.
TournamentResult PlayTournament(Control first, Control second, int rounds, uint32_t seed,
                                double frameMs = kTournamentFrameMs);

// `fusewick --tournament` with the words after it ("P1 P2 --rounds N --seed
// S"): plays the rounds, prints the one line and returns the exit code, 2
// with a usage line for words it cannot read.
int RunTournament(int count, char** words);

}  // namespace cpu
