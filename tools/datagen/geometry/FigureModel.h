#pragma once
// The player figure: a stocky, friendly character (big head under a helmet,
// round body, short limbs) in model units, about 31 wide and 48 tall, feet
// on y = 0, facing +z. The game draws it scaled by (0.26, 0.32, 0.26).
#include "tools/datagen/geometry/Mesh.h"

#include <string>

namespace geometry {

inline constexpr int kFigureFrames = 50;
inline constexpr int kWalkFirstFrame = 6;  // frames 6 to 30 are one walking cycle,
inline constexpr int kWalkLastFrame = 30;  // 30 the same pose as 6 (the game wraps 30 to 6)

// Frame 0 stands; 1-5 ease from standing into the stride of frame 6; 6-30
// walk; 31-35 ease back; 36 stands; 37-49 idle (breathing, a glance round).
Mesh FigureFrame(int frame);
std::string FigureFrameName(int frame);  // at most 15 characters

}  // namespace geometry
