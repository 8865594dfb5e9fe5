#pragma once
// The earliest safe arrival at every cell from a player's position: a walk
// from cell to cell that never has the player's centre in a cell while the
// forecast says it burns, waiting in a safe cell for a blast ahead to end
// when that is the way through. Crates, walls and bombs block the way; the
// bomb the player stands on does not (it may walk off it).
#include "cpu/Forecast.h"

#include <array>
#include <cstdint>

namespace cpu {

struct Routes {
    std::array<float, kGridCells> arrive{};   // the centre reaches the cell's centre, ms from now; kNever if never
    std::array<float, kGridCells> depart{};   // leaves the previous cell toward this one
    std::array<int16_t, kGridCells> previous{};
    int start = 0;

    bool Reaches(int cell) const { return arrive[size_t(cell)] < kNever; }
    // Cells from the start to `cell`, the start first; returns the count (0 when unreachable).
    int PathTo(int cell, std::array<int16_t, kGridCells>& path) const;
    // Whether the player can stay in the cell for good once it has arrived.
    bool CanStay(const Forecast& forecast, int cell, float msPerCell) const
    {
        return Reaches(cell) &&
               (forecast.BurnCount(cell) == 0 || forecast.SafeFrom(cell) < arrive[size_t(cell)] - msPerCell * 0.5f);
    }
};

struct Walker {
    math::Vector3 position; // where the centre is now
    float msPerCell;        // walking time of one cell
    float startMs = 0.0f;   // the walk begins this long from now
};

// Waiting in one cell is never planned longer than this.
inline constexpr float kLongestWaitMs = 3000.0f;

Routes PlanRoutes(const ArenaView& view, const Forecast& forecast, const Walker& walker);

}  // namespace cpu
