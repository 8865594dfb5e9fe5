#pragma once
// "models/level.txt": 13 lines of 13 cells, row r along x, column c along z.
#include <string>

namespace geometry {

inline constexpr int kArenaCells = 13;

// A solid block '0' on every cell whose row and column are both odd (36
// pillars) and '.' elsewhere: the start cells stay free and the breakable
// walls come from the random placement of each round.
std::string FormatLevel();

}  // namespace geometry
