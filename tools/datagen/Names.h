#pragma once
// The file names the game data shares between its halves: the scene names its
// textures, the pictures half paints them. Paths are relative to the game folder.
namespace names {
}  // namespace names
