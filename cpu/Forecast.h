#pragma once
// When each cell will burn: the cells burning now, and every bomb's cross at
// the moment it goes off, by its own fuse or set off by another bomb's arm,
// with arms stopped by walls and by crates that still stand at that moment.
// Times are milliseconds from now; each burn is widened by a margin on both
// sides for the frames the forecast cannot see exactly.
#include "cpu/ArenaView.h"

#include <array>
#include <cstdint>

namespace cpu {

struct Burn {
    float from = 0.0f;
    float to = 0.0f;
};

class Forecast {
public:
    static constexpr int kBurnsPerCell = 8;

    // True when the cell does not burn at any time in [from, to].
    bool SafeDuring(int cell, float from, float to) const;
    // The end of the cell's last burn, 0 when it never burns: from then on it is safe.
    float SafeFrom(int cell) const;
    // The start of the cell's first burn, kNever when it never burns.
    float FirstBurn(int cell) const;
    int BurnCount(int cell) const { return m_count[size_t(cell)]; }
    const Burn& BurnOf(int cell, int k) const { return m_burns[size_t(cell)][size_t(k)]; }
    // When a blast reaches the crate in the cell, kNever when none does.
    float CrateHitMs(int cell) const { return m_crateHit[size_t(cell)]; }
    // When bomb k of the view goes off.
    float ExplodesMs(int k) const { return m_explodes[size_t(k)]; }

    void AddBurn(int cell, float from, float to);

    std::array<float, kGridCells> m_crateHit{};
    std::array<float, kMaxBombs> m_explodes{};

private:
    std::array<std::array<Burn, kBurnsPerCell>, kGridCells> m_burns{};
    std::array<uint8_t, kGridCells> m_count{};
};

// The forecast for the view, each burn widened by marginMs.
Forecast Predict(const ArenaView& view, float marginMs);

}  // namespace cpu
