#pragma once

namespace game {

// The data files the game reads, each named once: the game and the frame
// loop load them, the data tool writes them and the tests find them here.
// Paths are relative to the game folder (the working folder).

inline constexpr const char* kLevelPath = "models/level.txt";
inline constexpr const char* kScenePath = "models/scene.geo";
inline constexpr const char* kBlockMeshAPath = "models/kockas.ase";  // the block's sides and underside
inline constexpr const char* kBlockMeshBPath = "models/kockav.ase";  // the block's rim and lid
inline constexpr const char* kBombModelPath = "models/bomba.md2";
inline constexpr const char* kPlayerModelPath = "models/player1.md2";

inline constexpr const char* kExplosionSoundPath = "sounds/explode.wav";
inline constexpr const char* kDeathSoundPath = "sounds/death.wav";
inline constexpr const char* kBonusSoundPath = "sounds/bonus.wav";
inline constexpr const char* kMenuSoundPath = "sounds/menu.wav";
inline constexpr const char* kMusicPath = "sounds/music.mp3";

}  // namespace game
