#include "tools/datagen/geometry/LevelFile.h"

namespace geometry {

std::string FormatLevel()
{
    std::string text;
    for (int row = 0; row < kArenaCells; ++row) {
        for (int column = 0; column < kArenaCells; ++column) text += (row % 2 == 1 && column % 2 == 1) ? kLevelSolidCell : kLevelEmptyCell;
        text += '\n';
    }
    return text;
}

}  // namespace geometry
