#pragma once
// Deterministic randomness for painting: a seeded generator and noise that
// tiles, so repeating textures have no seams. The same seed gives the same
// values on every run.
#include <cstdint>

namespace pictures {

uint32_t Hash(uint32_t value);
uint32_t Hash(int x, int y, uint32_t seed);
float HashUnit(int x, int y, uint32_t seed);  // 0-1 from a lattice point

class Random {
public:
    explicit Random(uint32_t seed) : m_state(Hash(seed) | 1u) {}
    uint32_t Next();
    float Unit();                            // 0 up to 1
    float Range(float low, float high);      // low up to high

private:
    uint32_t m_state;
};

// Smooth value noise 0-1 with one lattice cell per `cell` pixels, repeating
// every `period` cells (period 0: no repeat).
float ValueNoise(float x, float y, float cell, int period, uint32_t seed);

// Several octaves of value noise, each half the cell of the one before and
// with `gain` of its weight; 0-1 around 0.5. Repeats like ValueNoise.
float Fractal(float x, float y, float cell, int period, int octaves, uint32_t seed, float gain = 0.5f);

// Distance in cells from (x, y) to the nearest of one jittered point per cell,
// and to the second nearest (cracks, pebbles, stone cells). Repeats like ValueNoise.
struct CellDistance {
    float nearest = 0.0f;
    float second = 0.0f;
    uint32_t id = 0;  // which point is nearest, for a per-cell shade
};
CellDistance Cells(float x, float y, float cell, int period, uint32_t seed);

}  // namespace pictures
