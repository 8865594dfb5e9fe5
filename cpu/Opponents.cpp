/*
 * Once a frame, WriteKeys turns the control chosen for a player into held and newly pressed keys
 * in the input. When NewRound sees a fresh arena the brains restart first; then a Brain or
 * RandomKeys answers with Keys, which go out under the player's own key codes. The last frame's
 * keys are kept to tell a fresh press from a held one. Controls begin as Human, so the input is
 * left alone until SetControls is called.
 */
#include "cpu/Opponents.h"

namespace cpu {

Opponents g_opponents;

namespace {
// Indexed by the value of Control, so the order must match the enum.
constexpr const char* kControlNames[kControlCount] = {"human", "easy", "normal", "hard", "idle", "random"};
constexpr float kShortestHoldMs = 150.0f;
constexpr uint32_t kHoldSpreadMs = 900;
// The bomb key goes down about every 1.5 s: a frame's chance is its share of
// that time, spread over 90 slots of one frame at 60 frames a second each.
constexpr uint32_t kBombSlots = 90;
constexpr float kBombSlotMs = kMsPerFrameAt60;

void WriteKey(shell::InputState& input, int32_t code, bool down, bool wasDown)
{
    // A code outside 0 to 255 is skipped before it can index the key arrays.
    if (code < 0 || code >= 256) return;
    input.keyDown[size_t(code)] = down ? 1 : 0;
    input.keyPressed[size_t(code)] = down && !wasDown ? 1 : 0;
}
}  // namespace

const char* ControlName(Control control)
{
    const int32_t index = static_cast<int32_t>(control);
    return index >= 0 && index < kControlCount ? kControlNames[index] : "?";
}

std::optional<Control> ControlNamed(std::string_view name)
{
    for (int32_t index = 0; index < kControlCount; ++index)
        if (name == kControlNames[index]) return static_cast<Control>(index);
    return std::nullopt;
}

uint32_t RandomKeys::Next()
{
    // Xorshift: a state of 0 would yield 0 forever, which the constructor's seed | 1 rules out.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

// One draw read as a number spread evenly over [0, 90): the slot is its
// remainder by 90 and the quotient places it within the slot. A frame of
// `frameMs` covers frameMs / kBombSlotMs slots, so that at 60 frames a
// second the key goes down exactly on the draws whose remainder is 0.
bool RandomKeys::BombNow(float frameMs)
{
    const uint32_t draw = Next();
    const double inSlot = double(draw / kBombSlots) / (double(UINT32_MAX / kBombSlots) + 1.0);
    // At 30 frames a second a frame covers 2 slots, so remainders 0 and 1 press the key; at 120 it
    // covers half a slot, so remainder 0 does when inSlot is below 0.5.
    return double(draw % kBombSlots) + inSlot < double(frameMs / kBombSlotMs);
}

Keys RandomKeys::Play(float frameMs)
{
    m_holdMs -= frameMs;
    if (m_holdMs <= 0.0f) {
        m_held = {};
        switch (Next() % 5) {
        case 0: m_held.left = true; break;
        case 1: m_held.right = true; break;
        case 2: m_held.up = true; break;
        case 3: m_held.down = true; break;
        default: break;  // stands
        }
        // 150 to 1049 ms.
        m_holdMs = kShortestHoldMs + static_cast<float>(Next() % kHoldSpreadMs);
    }
    Keys keys = m_held;
    // The key is down for one frame and then up for at least one, since holding it drops no second
    // bomb.
    keys.bomb = !m_bombDown && BombNow(frameMs);
    m_bombDown = keys.bomb;
    return keys;
}

void Opponents::SetControls(Control first, Control second, uint32_t seed)
{
    m_controls = {first, second};
    m_seed = seed;
    StartBrains();
}

void Opponents::StartBrains()
{
    // Rounds get different seeds, yet the same SetControls seed repeats the whole series.
    ++m_seed;
    for (int i = 0; i < game::kPlayerCount; ++i) {
        const uint32_t own = m_seed * 2654435761u + 97u * uint32_t(i + 1);
        m_brains[size_t(i)].reset();
        const Control control = m_controls[size_t(i)];
        if (control == Control::Easy) m_brains[size_t(i)].emplace(Level::Easy, own);
        if (control == Control::Normal) m_brains[size_t(i)].emplace(Level::Normal, own);
        if (control == Control::Hard) m_brains[size_t(i)].emplace(Level::Hard, own);
        m_random[size_t(i)] = RandomKeys(own);
        // With these cleared, a key still held across the restart counts as newly pressed.
        m_lastKeys[size_t(i)] = {};
    }
}

bool Opponents::NewRound(const game::GameWorld& world)
{
    int standing = 0;
    for (const game::Block& block : world.blocks) standing += block.active ? 1 : 0;
    bool revived = false;
    // No early exit: m_dead must be refreshed for both players before the next frame.
    for (int i = 0; i < game::kPlayerCount; ++i) {
        revived = revived || (m_dead[size_t(i)] && !world.players[size_t(i)].dead);
        m_dead[size_t(i)] = world.players[size_t(i)].dead;
    }
    const bool fresh = standing > m_blocksStanding || revived;
    m_blocksStanding = standing;
    return fresh;
}

bool Opponents::AnyComputer() const
{
    for (Control control : m_controls)
        if (control != Control::Human) return true;
    return false;
}

void Opponents::WriteKeys(const game::GameWorld& world, shell::InputState& input, float frameMs)
{
    // NewRound is called first so that its records stay current even when people drive both
    // players.
    if (NewRound(world) && AnyComputer()) StartBrains();
    for (int i = 0; i < game::kPlayerCount; ++i) {
        const Control control = m_controls[size_t(i)];
        if (control == Control::Human) continue;
        // Stays all up for Idle and is still written, which overrides the keyboard on that
        // player's keys.
        Keys keys;
        if (m_brains[size_t(i)])
            keys = m_brains[size_t(i)]->Play(world, i, frameMs);
        else if (control == Control::Random)
            keys = m_random[size_t(i)].Play(frameMs);
        const game::Player& player = world.players[size_t(i)];
        const Keys& was = m_lastKeys[size_t(i)];
        WriteKey(input, player.leftKey, keys.left, was.left);
        WriteKey(input, player.rightKey, keys.right, was.right);
        WriteKey(input, player.upKey, keys.up, was.up);
        WriteKey(input, player.downKey, keys.down, was.down);
        WriteKey(input, player.bombKey, keys.bomb, was.bomb);
        m_lastKeys[size_t(i)] = keys;
    }
}

}  // namespace cpu
