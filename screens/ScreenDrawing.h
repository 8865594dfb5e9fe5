#pragma once
// Private to the screens: placing and drawing a panel, and the colours the
// screens use.
#include "math/Types.h"
#include "overlay/ScreenPanel.h"

namespace screens {

inline constexpr math::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr math::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr math::Color kYellow{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr math::Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};

// Centre at fractions of the back buffer: (0.5, 0.5) is the middle.
inline void DrawAt(overlay::ScreenPanel& panel, float fx, float fy)
{
    panel.SetPosition(fx, fy);
    panel.Draw();
}

// Centre in pixels.
inline void DrawAtPixels(overlay::ScreenPanel& panel, float x, float y)
{
    panel.center = {x, y, 0.0f};
    panel.Draw();
}

}  // namespace screens
