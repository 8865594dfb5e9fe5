#pragma once

namespace game {

// The level file's layout ("models/level.txt"), the one statement of it: the
// level loader reads by it, the data tool writes by it and the tests check by
// it. Thirteen lines of thirteen cells, row r along x and column c along z;
// any character but the two block kinds is an empty cell.

inline constexpr int kArenaCells = 13;        // cells along each axis
inline constexpr char kLevelSolidCell = '0';  // a block that never breaks
inline constexpr char kLevelBreakableCell = '1';
inline constexpr char kLevelEmptyCell = '.';  // what the data tool writes for an empty cell

}  // namespace game
