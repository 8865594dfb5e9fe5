/*
 * Builds the level as text, one character per cell and one newline-ended line per row, first row
 * first.
 */
#include "tools/datagen/geometry/LevelFile.h"

namespace geometry {

std::string FormatLevel()
{
    std::string text;
    for (int row = 0; row < game::kArenaCells; ++row) {
        for (int column = 0; column < game::kArenaCells; ++column) text += (row % 2 == 1 && column % 2 == 1) ? game::kLevelSolidCell : game::kLevelEmptyCell;
        text += '\n';
    }
    return text;
}

}  // namespace geometry
