#include "cpu/Forecast.h"

#include <algorithm>
#include <utility>

namespace cpu {

bool Forecast::SafeDuring(int cell, float from, float to) const
{
    const auto& burns = m_burns[size_t(cell)];
    for (int k = 0; k < m_count[size_t(cell)]; ++k)
        if (burns[size_t(k)].from <= to && from <= burns[size_t(k)].to) return false;
    return true;
}

float Forecast::SafeFrom(int cell) const
{
    const int count = m_count[size_t(cell)];
    return count == 0 ? 0.0f : m_burns[size_t(cell)][size_t(count - 1)].to;
}

float Forecast::FirstBurn(int cell) const
{
    return m_count[size_t(cell)] == 0 ? kNever : m_burns[size_t(cell)][0].from;
}

// Keeps the burns sorted and merges those that overlap; when the cell's table
// is full the new burn widens the last one, which only ever errs on the safe side.
void Forecast::AddBurn(int cell, float from, float to)
{
    auto& burns = m_burns[size_t(cell)];
    uint8_t& count = m_count[size_t(cell)];
    Burn burn{from, to};
    int k = 0;
    std::array<Burn, kBurnsPerCell> merged{};
    int out = 0;
    for (; k < count; ++k) {
        const Burn& old = burns[size_t(k)];
        if (old.to < burn.from || burn.to < old.from) {
            if (out < kBurnsPerCell) merged[size_t(out++)] = old;
            continue;
        }
        burn.from = std::min(burn.from, old.from);
        burn.to = std::max(burn.to, old.to);
    }
    if (out < kBurnsPerCell) {
        merged[size_t(out++)] = burn;
    } else {
        merged[size_t(out - 1)].from = std::min(merged[size_t(out - 1)].from, burn.from);
        merged[size_t(out - 1)].to = std::max(merged[size_t(out - 1)].to, burn.to);
    }
    for (int i = 1; i < out; ++i)  // a handful of burns: insertion keeps them in order of start
        for (int j = i; j > 0 && merged[size_t(j)].from < merged[size_t(j - 1)].from; --j)
            std::swap(merged[size_t(j)], merged[size_t(j - 1)]);
    burns = merged;
    count = static_cast<uint8_t>(out);
}

// The bombs go off in time order; each arm lights cells until the border, a
// wall, or a crate still standing at that moment (which burns and goes
// about 0.6 s later), and sets off the bombs it crosses.
Forecast Predict(const ArenaView& view, float marginMs)
{
    Forecast forecast;
    forecast.m_crateHit.fill(kNever);
    std::array<float, kGridCells> crateGone = view.crateGoneMs;
    for (int cell = 0; cell < kGridCells; ++cell)
        if (view.burningMs[size_t(cell)] > 0.0f) forecast.AddBurn(cell, 0.0f, view.burningMs[size_t(cell)] + marginMs);

    std::array<bool, kMaxBombs> done{};
    for (int k = 0; k < view.bombCount; ++k) forecast.m_explodes[size_t(k)] = view.bombs[size_t(k)].fuseLeftMs;
    for (int round = 0; round < view.bombCount; ++round) {
        int next = -1;
        for (int k = 0; k < view.bombCount; ++k)
            if (!done[size_t(k)] && (next < 0 || forecast.m_explodes[size_t(k)] < forecast.m_explodes[size_t(next)]))
                next = k;
        done[size_t(next)] = true;
        const BombSighting& bomb = view.bombs[size_t(next)];
        const float at = forecast.m_explodes[size_t(next)];
        const float from = std::max(0.0f, at - marginMs);
        const float to = at + kBurnMs + marginMs;
        forecast.AddBurn(bomb.cell, from, to);
        for (int arm = 0; arm < 4; ++arm) {
            int row = RowOf(bomb.cell), column = ColumnOf(bomb.cell);
            for (int k = 1; k <= bomb.range; ++k) {
                row += kStepRow[arm];
                column += kStepColumn[arm];
                if (!OnGrid(row, column)) break;
                const int cell = CellAt(row, column);
                const int other = view.bomb[size_t(cell)];
                if (other >= 0 && !done[size_t(other)])
                    forecast.m_explodes[size_t(other)] = std::min(forecast.m_explodes[size_t(other)], at);
                const uint8_t terrain = view.terrain[size_t(cell)];
                if (terrain == kWall) break;
                if (terrain == kCrate && crateGone[size_t(cell)] > at) {
                    forecast.AddBurn(cell, from, to);
                    forecast.m_crateHit[size_t(cell)] = std::min(forecast.m_crateHit[size_t(cell)], at);
                    crateGone[size_t(cell)] = std::min(crateGone[size_t(cell)], at + kCrateFadeMs);
                    break;
                }
                forecast.AddBurn(cell, from, to);
            }
        }
    }
    return forecast;
}

}  // namespace cpu
