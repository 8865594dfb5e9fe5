#pragma once
// The level file (game/LevelLayout.h).
#include "game/LevelLayout.h"

#include <string>

namespace geometry {

// A solid block '0' on every cell whose row and column are both odd (36
// pillars) and '.' elsewhere: the start cells stay free and the breakable
// walls come from the random placement of each round.
std::string FormatLevel();

}  // namespace geometry
