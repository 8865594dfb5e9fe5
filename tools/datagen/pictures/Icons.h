#pragma once
// The three bonus icons, drawn at any size: the bonus badges show them large,
// the status boxes small beside their numbers, the help picture beside the
// bomb keys. `size` is the icon's height in pixels, `centre` its middle.
#include "tools/datagen/pictures/Canvas.h"
#include "tools/datagen/pictures/Shapes.h"

namespace pictures {

void PaintBombIcon(Canvas& canvas, Point centre, float size);   // one more bomb
void PaintFlameIcon(Canvas& canvas, Point centre, float size);  // longer blast
void PaintBoltIcon(Canvas& canvas, Point centre, float size);   // faster feet

}  // namespace pictures
