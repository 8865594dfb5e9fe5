#pragma once
// Private to the screens: the text colours the main menu and its pages share
// (players, controls, options, online, replays) and the table layout of the
// settings and online pages. Positions in pixels of the 800 x 600 back buffer.
#include "math/Types.h"

namespace screens {

// The pages draw with blending off, as the main menu's values, so their
// alpha of 0 hides nothing.
inline constexpr math::Color kEntryColor{1.0f, 1.0f, 1.0f, 0.0f};    // an entry, white
inline constexpr math::Color kChosenColor{1.0f, 0.0f, 0.0f, 0.0f};   // the chosen entry, red
inline constexpr math::Color kMessageColor{1.0f, 1.0f, 0.0f, 0.0f};  // a message or notice, yellow

// The settings pages and the online page: a title, then a table of rows.
inline constexpr float kPageTitleTop = 70.0f;
inline constexpr float kPageTableTop = 150.0f;
inline constexpr float kPageLineStep = 34.0f;  // from one row of the table to the next
inline constexpr float kPageLabelLeft = 40.0f;  // left edge of the rows' captions

}  // namespace screens
