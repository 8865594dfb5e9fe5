#pragma once
// Who drives each player: a person at the keyboard, or the computer at one
// of three levels; for tournaments also a player that never presses a key
// and one that presses keys at random. The computer drives a player only
// through the keys: once per frame, after the keyboard is read and before
// the world is updated, it writes its players' five keys into the input.
#include "cpu/Brain.h"
#include "game/GameWorld.h"
#include "shell/Input.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace cpu {

enum class Control : int32_t { Human = 0, Easy = 1, Normal = 2, Hard = 3, Idle = 4, Random = 5 };
inline constexpr int32_t kMenuControlCount = 4;  // the menu offers Human to Hard
inline constexpr int32_t kControlCount = 6;

// "human", "easy", "normal", "hard", "idle", "random".
const char* ControlName(Control control);
std::optional<Control> ControlNamed(std::string_view name);

// Keys pressed at random: a direction held for a random while (sometimes
// none), and now and then the bomb key.
class RandomKeys {
public:
    explicit RandomKeys(uint32_t seed = 1) : m_state(seed | 1u) {}
    Keys Play(float frameMs);

private:
    uint32_t Next();
    bool BombNow(float frameMs);
    uint32_t m_state;
    Keys m_held;
    float m_holdMs = 0.0f;
    bool m_bombDown = false;
};

class Opponents {
public:
    // The controls for both players; every computer player starts afresh.
    void SetControls(Control first, Control second, uint32_t seed);
    Control ControlOf(int i) const { return m_controls[size_t(i)]; }
    bool AnyComputer() const;
    // The computer player driving player i, or none.
    const Brain* BrainOf(int i) const { return m_brains[size_t(i)] ? &*m_brains[size_t(i)] : nullptr; }

    // Writes the keys of the computer-driven players into `input`: each of
    // their five keys held or not, and newly pressed when it goes down after
    // a frame up. The keys of players a person drives are left alone.
    void WriteKeys(const game::GameWorld& world, shell::InputState& input, float frameMs);

private:
    // A round set up since the last frame: more blocks stand than before, or
    // a caught player is back. The computer players then start afresh.
    bool NewRound(const game::GameWorld& world);
    void StartBrains();

    std::array<Control, game::kPlayerCount> m_controls{};
    uint32_t m_seed = 0;
    int m_blocksStanding = 0;
    std::array<bool, game::kPlayerCount> m_dead{};
    std::array<std::optional<Brain>, game::kPlayerCount> m_brains;
    std::array<RandomKeys, game::kPlayerCount> m_random;
    std::array<Keys, game::kPlayerCount> m_lastKeys{};
};

extern Opponents g_opponents;

}  // namespace cpu
