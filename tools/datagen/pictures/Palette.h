#pragma once
// The game's colours: a fireworks foundry on a rooftop at dusk. Every
// picture takes its colours from here so that the whole game reads as one.
#include "tools/datagen/pictures/Canvas.h"

namespace pictures::palette {

// Sky, top to horizon.
inline constexpr Rgba kSkyTop = Hex(0x1b1740);
inline constexpr Rgba kSkyMid = Hex(0x4a3a78);
inline constexpr Rgba kHorizon = Hex(0xd9824a);

// Slate stone and floor, dark to light, and the grout between tiles.
inline constexpr Rgba kSlateDark = Hex(0x3b4049);
inline constexpr Rgba kSlateLight = Hex(0x6d7480);
inline constexpr Rgba kGrout = Hex(0x23262c);

// Metal.
inline constexpr Rgba kIron = Hex(0x2a2d33);
inline constexpr Rgba kIronLight = Hex(0x4a4f58);
inline constexpr Rgba kBrass = Hex(0xb8863b);
inline constexpr Rgba kBrassLight = Hex(0xe8c27a);
inline constexpr Rgba kCopper = Hex(0xc9653a);

// Crate wood, light to dark.
inline constexpr Rgba kWoodLight = Hex(0xa8713a);
inline constexpr Rgba kWoodDark = Hex(0x6b4423);

// Fire, hottest first, and its smoke.
inline constexpr Rgba kFireCore = Hex(0xfff4c2);
inline constexpr Rgba kFireOrange = Hex(0xff9a2e);
inline constexpr Rgba kFireRed = Hex(0xc2331b);
inline constexpr Rgba kSmoke = Hex(0x6a6470);

// The two players: figures, status boxes and labels.
inline constexpr Rgba kPlayerOne = Hex(0x2fa3d6);  // teal-blue
inline constexpr Rgba kPlayerTwo = Hex(0xd63a3a);  // crimson

// Lettering on black: white faces with a warm rim.
inline constexpr Rgba kWhite = Hex(0xffffff);
inline constexpr Rgba kWarmRim = Hex(0xd9824a);
inline constexpr Rgba kParchment = Hex(0xf3ead2);  // light fields behind dark numbers

}  // namespace pictures::palette
