#pragma once
// The three halves of the game data; each writes its files below `root`
// (the game folder) and returns false if a file could not be written.
#include <filesystem>

bool WriteGeometry(const std::filesystem::path& root);  // models/
bool WritePictures(const std::filesystem::path& root);  // textures/
bool WriteSounds(const std::filesystem::path& root);    // sounds/
