/*
 * Turns integer seeds and lattice coordinates into repeatable pseudo-random values, and builds
 * smooth and cellular noise from them. The noise functions keep no state: they hash the lattice
 * points around a position, wrapping the indices first so that patterns tile. Random advances its
 * own state instead, so its results depend on the order of calls.
 */
#include "tools/datagen/pictures/Noise.h"

#include <cmath>

namespace pictures {

uint32_t Hash(uint32_t value)
{
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

uint32_t Hash(int x, int y, uint32_t seed)
{
    return Hash(uint32_t(x) * 0x9E3779B1U ^ Hash(uint32_t(y) * 0x85EBCA77U ^ Hash(seed)));
}

float HashUnit(int x, int y, uint32_t seed)
{
    // 24 bits fit a float exactly, so the result stays below 1; a full 32-bit value could round up
    // to 1.
    return float(Hash(x, y, seed) >> 8) / float(1u << 24);
}

uint32_t Random::Next()
{
    // A zero state would stay zero through these shifts, hence the lowest bit set in the
    // constructor.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

float Random::Unit()
{
    return float(Next() >> 8) / float(1u << 24);
}

float Random::Range(float low, float high)
{
    return low + (high - low) * Unit();
}

namespace {
int WrapLattice(int value, int period)
{
    if (period <= 0) return value;
    // The remainder takes the sign of `value`: with period 4, -1 gives -1, which becomes 3.
    const int r = value % period;
    return r < 0 ? r + period : r;
}

float Smooth(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}
}  // namespace

float ValueNoise(float x, float y, float cell, int period, uint32_t seed)
{
    const float fx = x / cell, fy = y / cell;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float tx = Smooth(fx - float(x0)), ty = Smooth(fy - float(y0));
    auto corner = [&](int dx, int dy) {
        return HashUnit(WrapLattice(x0 + dx, period), WrapLattice(y0 + dy, period), seed);
    };
    const float top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * tx;
    const float bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * tx;
    return top + (bottom - top) * ty;
}

float Fractal(float x, float y, float cell, int period, int octaves, uint32_t seed, float gain)
{
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += ValueNoise(x, y, cell, period, seed + uint32_t(octave) * 1013u) * weight;
        total += weight;
        weight *= gain;
        cell *= 0.5f;
        // Keeps the repeat distance as cells halve: 4 cells of 32 pixels, then 8 of 16, both 128.
        if (period > 0) period *= 2;
    }
    // Needs at least one octave, or this is 0/0.
    return sum / total;
}

CellDistance Cells(float x, float y, float cell, int period, uint32_t seed)
{
    const float fx = x / cell, fy = y / cell;
    const int cx = int(std::floor(fx)), cy = int(std::floor(fy));
    CellDistance result{1e9f, 1e9f, 0};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int lx = cx + dx, ly = cy + dy;
            const int wx = WrapLattice(lx, period), wy = WrapLattice(ly, period);
            // The hash takes the wrapped cell but the position the unwrapped one, so distances
            // stay continuous across the seam.
            const float px = float(lx) + 0.15f + 0.7f * HashUnit(wx, wy, seed);
            const float py = float(ly) + 0.15f + 0.7f * HashUnit(wx, wy, seed + 77u);
            const float d = std::hypot(fx - px, fy - py);
            if (d < result.nearest) {
                result.second = result.nearest;
                result.nearest = d;
                result.id = Hash(wx, wy, seed + 5u);
            } else if (d < result.second) {
                result.second = d;
            }
        }
    }
    return result;
}

}  // namespace pictures
