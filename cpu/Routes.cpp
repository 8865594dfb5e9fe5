#include "cpu/Routes.h"

#include <algorithm>
#include <cmath>

using namespace math;

namespace cpu {

namespace {

// Plans cover the corners and slides of real walking.
constexpr float kWalkSlack = 1.1f;

float Distance(Vector3 a, Vector3 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z)); }

// The earliest departure at or after `earliest` at which the walker, taking
// `travel` ms to the next centre and entering the next cell `enter` ms after
// leaving, has the next cell free of fire from entering until it could walk on;
// kNever if waiting longer than kLongestWaitMs would be needed.
float EarliestDeparture(const Forecast& forecast, int next, float earliest, float enter, float travel, float half)
{
    float depart = earliest;
    for (int pass = 0; pass <= Forecast::kBurnsPerCell; ++pass) {
        bool moved = false;
        for (int k = 0; k < forecast.BurnCount(next); ++k) {
            const Burn& burn = forecast.BurnOf(next, k);
            const float from = depart + enter, to = depart + travel + half;
            if (burn.from <= to && from <= burn.to) {
                depart = burn.to - enter + 1.0f;
                moved = true;
            }
        }
        if (!moved) return depart - earliest > kLongestWaitMs ? kNever : depart;
    }
    return kNever;
}

}  // namespace

int Routes::PathTo(int cell, std::array<int16_t, kGridCells>& path) const
{
    if (!Reaches(cell)) return 0;
    int count = 0;
    for (int at = cell; at >= 0 && count < kGridCells; at = previous[size_t(at)]) path[size_t(count++)] = int16_t(at);
    std::reverse(path.begin(), path.begin() + count);
    return count;
}

// Dijkstra on the cells: few cells, so the next cell is found by a scan.
Routes PlanRoutes(const ArenaView& view, const Forecast& forecast, const Walker& walker)
{
    Routes routes;
    routes.arrive.fill(kNever);
    routes.depart.fill(kNever);
    routes.previous.fill(-1);
    routes.start = CellOf(walker.position);
    const float cellMs = walker.msPerCell * kWalkSlack;
    const float half = cellMs * 0.5f;
    std::array<bool, kGridCells> settled{};
    routes.arrive[size_t(routes.start)] = walker.startMs;
    for (;;) {
        int from = -1;
        for (int cell = 0; cell < kGridCells; ++cell)
            if (!settled[size_t(cell)] && routes.arrive[size_t(cell)] < kNever &&
                (from < 0 || routes.arrive[size_t(cell)] < routes.arrive[size_t(from)]))
                from = cell;
        if (from < 0) break;
        settled[size_t(from)] = true;
        const float arrived = routes.arrive[size_t(from)];
        for (int arm = 0; arm < 4; ++arm) {
            const int row = RowOf(from) + kStepRow[arm], column = ColumnOf(from) + kStepColumn[arm];
            if (!OnGrid(row, column)) continue;
            const int next = CellAt(row, column);
            if (settled[size_t(next)] || !view.Passable(next)) continue;
            float travel = cellMs, enter = half;
            if (from == routes.start) {
                // From where the centre is, not from the start cell's centre.
                travel = Distance(walker.position, CenterOf(next)) / game::kCellSize * cellMs;
                enter = std::max(0.0f, travel - half);
            }
            const float depart = EarliestDeparture(forecast, next, arrived, enter, travel, half);
            if (depart >= kNever) continue;
            // Staying here until the centre is out must be safe too, unless
            // this is the walker leaving at once from where it is: nothing
            // it could do would be better.
            const bool leavingAtOnce = from == routes.start && depart == arrived;
            if (!leavingAtOnce && !forecast.SafeDuring(from, arrived, depart + enter)) continue;
            if (depart + travel < routes.arrive[size_t(next)]) {
                routes.arrive[size_t(next)] = depart + travel;
                routes.depart[size_t(next)] = depart;
                routes.previous[size_t(next)] = int16_t(from);
            }
        }
    }
    return routes;
}

}  // namespace cpu
