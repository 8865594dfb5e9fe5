#pragma once
// Reading the generated pictures back for the tests: the game's own texture
// loader (with the colour key the game uses for that picture) gives the
// texels exactly as the game will see them, and the file headers give the
// format and bit depth.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace picturetest {

std::filesystem::path GameFile(const std::string& relative);

struct Texels {
    bool loaded = false;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // row by row from the top
    uint32_t At(int x, int y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};

// Loads through the engine's texture loader with `colorKey` (0: none).
Texels Load(const std::string& relative, uint32_t colorKey);

inline uint8_t Alpha(uint32_t t) { return uint8_t(t >> 24); }
inline uint8_t Red(uint32_t t) { return uint8_t(t >> 16); }
inline uint8_t Green(uint32_t t) { return uint8_t(t >> 8); }
inline uint8_t Blue(uint32_t t) { return uint8_t(t); }
inline int Brightest(uint32_t t) { return std::max({Red(t), Green(t), Blue(t)}); }

enum class Kind { Jpeg, Bmp24, Bmp32, Unknown };
// What the file's header says it is: a baseline three-component JPEG, or an
// uncompressed BMP of 24 or 32 bits (32 only with an alpha mask).
Kind FileKind(const std::string& relative);

}  // namespace picturetest
