#pragma once
// The three halves of the game data; each writes its files below `root`
// (the game folder) and returns false if a file could not be written.
#include <filesystem>

// Each half keeps its names in its own namespace, apart from the engine's
// (a test program links both, and the engine has types of the same names).
namespace geometry {
bool WriteGeometry(const std::filesystem::path& root);  // models/
}
namespace pictures {
bool WritePictures(const std::filesystem::path& root);  // textures/
}
namespace synth {
bool WriteSounds(const std::filesystem::path& root);  // sounds/
}
