#pragma once
// What the two halves of the game data agree on: the scene's texture files
// (the geometry names them, the pictures half paints them) and the texture
// layouts of the meshes (the geometry maps its faces into these areas, the
// pictures half paints them). Paths are relative to the game folder.
#include <array>

namespace names {

// Scene textures: powers of two, JPEG unless they need exact key colours.
inline constexpr const char* kFloor = "textures/scene/floor.jpg";    // 256x256: 2x2 slate tiles, one tile per cell
inline constexpr const char* kDetail = "textures/scene/detail.jpg";  // 256x256: grime around mid-grey 128
inline constexpr const char* kWall = "textures/scene/wall.jpg";      // 256x256: the border wall's stone blocks
inline constexpr const char* kIron = "textures/scene/iron.jpg";      // 256x256: dark riveted iron plate
inline constexpr const char* kBrass = "textures/scene/brass.jpg";    // 128x128: brushed brass and copper
inline constexpr const char* kRoof = "textures/scene/roof.jpg";      // 256x256: tar-paper rooftop around the foundry
inline constexpr const char* kWood = "textures/scene/wood.jpg";      // 256x256: planks (stands, stacked crates)
inline constexpr const char* kGlow = "textures/scene/glow.jpg";      // 128x128: a lamp's halo on black (added)
inline constexpr const char* kGrate = "textures/scene/grate.bmp";    // 128x128 24-bit: iron grate, holes exact magenta
inline constexpr std::array<const char*, 6> kEmber = {
    "textures/scene/ember1.jpg", "textures/scene/ember2.jpg", "textures/scene/ember3.jpg",
    "textures/scene/ember4.jpg", "textures/scene/ember5.jpg", "textures/scene/ember6.jpg",
};  // 128x128 each: glowing ember channel, a seamless loop of six frames

// Rectangles in texture space, u and v from 0 (left, top) to 1 (right, bottom).
struct UvRect {
    float u0, v0, u1, v1;
};

// The player skin, one 256x256 layout for "textures/player1.jpg" and
// "textures/player2.jpg"; the player's colour sits on the helmet, the suit
// and the limbs, so the two skins differ only there.
namespace skin {
inline constexpr UvRect kFace = {0.0f, 0.0f, 0.5f, 0.5f};          // front of the head: eyes at v ~0.25, mouth ~0.38
inline constexpr UvRect kHeadBack = {0.5f, 0.0f, 1.0f, 0.25f};     // sides and back of the head (skin, hair)
inline constexpr UvRect kHelmet = {0.5f, 0.25f, 1.0f, 0.5f};       // helmet dome: player colour, brass rim at the bottom
inline constexpr UvRect kBody = {0.0f, 0.5f, 0.5f, 1.0f};          // round body: player colour suit, belt at v ~0.8, badge at its centre
inline constexpr UvRect kLimbs = {0.5f, 0.5f, 0.75f, 1.0f};        // arms and legs: player colour, a little darker
inline constexpr UvRect kHandsBoots = {0.75f, 0.5f, 1.0f, 1.0f};   // gloves (top half) and boots (bottom half): dark leather
}  // namespace skin

// The bomb "textures/bomba.jpg", 256x256: a sphere mapped by longitude
// (u, once round) and latitude (v, 0 at the top pole, 1 at the bottom); the
// shell is black iron. The top band v < 0.2 is the brass cap; the fuse is
// mapped to the rectangle kFuse.
namespace bomb {
inline constexpr float kCapBandV = 0.2f;
inline constexpr UvRect kFuse = {0.0f, 0.9f, 1.0f, 1.0f};          // braided cord, bright tip at u ~1
}  // namespace bomb

// The block textures (stena1a/1b breakable, stena2a/2b solid), 256x256 each:
// every face maps the whole picture, u left to right and v top to bottom as
// seen from outside the block.

}  // namespace names
