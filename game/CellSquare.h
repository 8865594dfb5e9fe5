#pragma once
// The cell test every rule uses: the open square of side one cell around an
// object's centre. Both bounds are strict, so a point exactly on the border
// between two cells lies in neither square; y is never compared.
#include "game/GameWorld.h"

#include <array>
#include <cstddef>

namespace game {

inline constexpr float kHalfCell = kCellSize / 2.0f;

inline bool InCellSquare(math::Vector3 center, math::Vector3 point)
{
    return center.x - kHalfCell < point.x && point.x < center.x + kHalfCell && center.z - kHalfCell < point.z &&
           point.z < center.z + kHalfCell;
}

// The first active entry of a table whose square holds the point, or -1.
template <class Entry, std::size_t Capacity>
int FindFirstAt(const std::array<Entry, Capacity>& table, math::Vector3 point)
{
    for (std::size_t i = 0; i < Capacity; ++i)
        if (table[i].active && InCellSquare(table[i].position, point)) return static_cast<int>(i);
    return -1;
}

}  // namespace game
