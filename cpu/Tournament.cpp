/*
 * Runs whole rounds on the global game world in a plain loop, with game time counted in frames of
 * fixed length instead of read from a clock. A frame clears the input, lets the opponents write
 * their keys and updates the world, while BlastOwners compares the bombs before and after to learn
 * whose fire burns where. RunTournament checks the words, finds the data folder, has
 * PlayTournament play the rounds and prints the totals.
 */
#include "cpu/Tournament.h"

#include "cpu/ArenaView.h"
#include "game/RoundSeed.h"
#include "shell/FrameClock.h"
#include "shell/Input.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

using namespace math;

namespace cpu {

namespace {

constexpr const char* kUsage =
    "usage: fusewick --tournament P1 P2 --rounds N --seed S   (P1, P2: easy, normal, hard, idle or random)";

// The rules seed each round from the millisecond clock; the tournament
// hands them seeds drawn from its own, round by round.
std::vector<uint32_t> RoundSeeds(uint32_t seed, int rounds)
{
    std::vector<uint32_t> seeds;
    for (int round = 0; round < rounds; ++round) {
        // Unsigned arithmetic wraps, and a value depends on the seed and round number alone, so a
        // longer tournament begins with the same rounds as a shorter one.
        uint32_t value = seed * 2654435761u ^ (uint32_t(round) * 40503u + 0x9E37u);
        value ^= value >> 15;
        seeds.push_back(value);
    }
    return seeds;
}

// Which player's bomb lit each cell last: bombs that went off in this frame
// own the new burning cells in their lines.
class BlastOwners {
public:
    // Copied before the update, because a bomb that goes off is no longer active afterwards.
    void Before(const game::GameWorld& world) { m_bombs = world.bombs; }
    void After(const game::GameWorld& world, double frameMs)
    {
        for (const game::Blast& blast : world.blasts) {
            // Takes blasts lit in this frame; the extra 1% absorbs float rounding, so at 60 frames
            // a second the limit is about 16.83 ms.
            if (!blast.active || blast.elapsedMs > static_cast<float>(frameMs) * 1.01f) continue;
            const int cell = CellOf(blast.position);
            for (size_t b = 0; b < m_bombs.size(); ++b) {
                const game::Bomb& bomb = m_bombs[b];
                if (!bomb.active || world.bombs[b].active) continue;
                const int at = CellOf(bomb.position);
                const int rows = std::abs(RowOf(at) - RowOf(cell)), columns = std::abs(ColumnOf(at) - ColumnOf(cell));
                // With range 2, a bomb at row 5, column 5 owns (5, 7) but not (5, 8) or (6, 6).
                // Walls need no check, as the cell is known to burn. If several bombs fit, the one
                // in the last slot owns it.
                if ((rows == 0 || columns == 0) && rows + columns <= bomb.range) m_owner[size_t(cell)] = int8_t(bomb.owner);
            }
        }
    }
    int OwnerAt(Vector3 position) const { return m_owner[size_t(CellOf(position))]; }
    void Reset() { m_owner.fill(-1); }

private:
    std::array<game::Bomb, game::kBombCapacity> m_bombs{};
    // Starts as zeros, which would name player 0, so Reset must run before the first lookup.
    std::array<int8_t, kGridCells> m_owner{};
};

bool ReadCount(const char* text, int& out)
{
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, out);
    // The whole word must be a number that fits an int: "12x" and an empty word fail, while "-3"
    // passes, so the caller checks the sign where it matters.
    return error == std::errc() && rest == end;
}

// The game's data lies beside the program when it is not in the working folder.
void FindGameFolder()
{
    // With an error_code these calls report failure without throwing; if the link can't be read,
    // the working folder stays as it is.
    std::error_code error;
    if (std::filesystem::exists("models/level.txt", error)) return;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) std::filesystem::current_path(program.parent_path(), error);
}

}  // namespace

TournamentResult PlayTournament(Control first, Control second, int rounds, uint32_t seed, double frameMs)
{
    TournamentResult result;
    // Must describe the same step as the frameMs given to the players. frameMs must be above zero:
    // it divides here and also moves the round toward its cap.
    shell::g_frameClock.framesPerSecond = static_cast<float>(1000.0 / frameMs);
    game::g_gameWorld.bonusesPerKind = game::kDefaultBonusOption;
    game::g_gameWorld.wallCount = std::max(game::kDefaultWallsOption, 3 * game::kDefaultBonusOption + 1);
    game::g_gameWorld.winsNeeded = game::kDefaultWinsOption;
    BlastOwners owners;
    const std::vector<uint32_t> seeds = RoundSeeds(seed, rounds);
    game::PlayRoundSeeds(&seeds);
    for (int round = 0; round < rounds; ++round) {
        // Left set, roundOver would end the next round before its first frame; with the wins at
        // zero, a win found after the loop belongs to this round.
        game::g_match.roundOver = 0;
        game::g_match.roundWins = {0, 0};
        game::g_gameWorld.SetupLevel();
        g_opponents.SetControls(first, second, seed * 7919u + uint32_t(round));
        // Ownership outlasts the fire, so marks from the last round would otherwise count in this
        // one.
        owners.Reset();
        double played = 0.0;
        // At 60 frames a second the cap comes after about 18000 frames.
        while (game::g_match.roundOver == 0 && played < kRoundCapMs) {
            shell::g_input.keyDown.fill(0);
            shell::g_input.keyPressed.fill(0);
            g_opponents.WriteKeys(game::g_gameWorld, shell::g_input, static_cast<float>(frameMs));
            owners.Before(game::g_gameWorld);
            game::g_gameWorld.UpdateWorld();
            owners.After(game::g_gameWorld, frameMs);
            played += frameMs;
        }
        ++result.rounds;
        result.longestRoundMs = std::max(result.longestRoundMs, played);
        // Both players can count here in one round, whoever is credited with it.
        for (int i = 0; i < game::kPlayerCount; ++i)
            if (game::g_gameWorld.players[size_t(i)].dead && owners.OwnerAt(game::g_gameWorld.players[size_t(i)].position) == i)
                ++result.ownBombDeaths[size_t(i)];
        if (game::g_match.roundWins[0] > 0)
            ++result.wins[0];
        else if (game::g_match.roundWins[1] > 0)
            ++result.wins[1];
        else
            ++result.draws;
        // A round stopped by the cap is counted here as well as in the result above.
        if (game::g_match.roundOver == 0) ++result.timeouts;
    }
    // The list is a local variable, so its pointer is withdrawn before it goes out of scope.
    game::PlayRoundSeeds(nullptr);
    return result;
}

int RunTournament(int count, char** words)
{
    std::optional<Control> players[2];
    int rounds = 0, seedValue = 0;
    bool ok = count == 6;
    if (ok) {
        players[0] = ControlNamed(words[0]);
        players[1] = ControlNamed(words[1]);
        // The order of the tests matters: a control is dereferenced only once both names are
        // known, and the words are read only when there are six.
        ok = players[0] && players[1] && *players[0] != Control::Human && *players[1] != Control::Human &&
             std::string_view(words[2]) == "--rounds" && ReadCount(words[3], rounds) && rounds > 0 &&
             std::string_view(words[4]) == "--seed" && ReadCount(words[5], seedValue);
    }
    if (!ok) {
        std::fprintf(stderr, "%s\n", kUsage);
        return 2;
    }
    FindGameFolder();
    const TournamentResult result = PlayTournament(*players[0], *players[1], rounds, uint32_t(seedValue));
    std::printf("tournament %s vs %s: %d wins, %d wins, %d draws, rounds %d\n", ControlName(*players[0]),
                ControlName(*players[1]), result.wins[0], result.wins[1], result.draws, result.rounds);
    // Goes to stderr, so that stdout holds just the result line.
    if (std::getenv("FUSEWICK_TOURNAMENT_DETAILS"))
        std::fprintf(stderr, "rounds at the time cap %d, caught by own bomb %d and %d\n", result.timeouts,
                     result.ownBombDeaths[0], result.ownBombDeaths[1]);
    return 0;
}

}  // namespace cpu
