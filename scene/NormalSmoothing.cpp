#include "scene/NormalSmoothing.h"

#include "math/MathUtil.h"

#include <bit>
#include <cmath>
#include <unordered_map>
#include <vector>

using namespace math;

namespace scene {

namespace {

struct CornerRef {
    int32_t face = 0;
    int32_t corner = 0;  // 0, 1 or 2
};

// Positions compare as floats: -0 equals 0, so both hash alike. Positions
// with a NaN equal nothing, not even themselves, and are kept out of the map.
struct PositionHash {
    size_t operator()(Vector3 p) const
    {
        const auto bits = [](float f) { return size_t(std::bit_cast<uint32_t>(f + 0.0f)); };
        return (bits(p.x) * 0x9E3779B1u) ^ (bits(p.y) * 0x85EBCA77u) ^ (bits(p.z) * 0xC2B2AE3Du);
    }
};
struct PositionEqual {
    bool operator()(Vector3 a, Vector3 b) const { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

bool HasNaN(Vector3 p) { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }

bool SameBits(Vector3 a, Vector3 b)
{
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

// The corners at one position. Once written they all hold one normal, and
// what any later corner sums to depends on that normal alone: it is summed
// once for each value they hold (the values settle after a corner or two),
// not once for every corner, so a point that thousands of faces share costs
// thousands of additions instead of millions.
struct SharedCorners {
    std::vector<CornerRef> corners;  // in face order and corner order
    bool written = false;            // every corner holds `value`
    Vector3 value;
    bool summed = false;             // `sum` is what a corner sums to while they hold `value`
    Vector3 sum;
};

}  // namespace

void SmoothGroupNormals(std::span<SceneFace> faces, std::span<const int32_t> groupFaces)
{
    // The corners at each position, in face order and corner order: the order
    // in which their normals are added, so the sums round as a corner-by-corner
    // search over the whole group would.
    std::unordered_map<Vector3, SharedCorners, PositionHash, PositionEqual> cornersAt;
    cornersAt.reserve(groupFaces.size() * 3);
    for (const int32_t f : groupFaces)
        for (int32_t k = 0; k < 3; ++k)
            if (!HasNaN(faces[f].position[k])) cornersAt[faces[f].position[k]].corners.push_back({f, k});

    for (const int32_t f : groupFaces)
        for (int32_t k = 0; k < 3; ++k) {
            const auto found = cornersAt.find(faces[f].position[k]);
            if (found == cornersAt.end()) continue;  // a NaN position matches no corner
            SharedCorners& shared = found->second;
            if (!shared.summed) {
                Vector3 sum = faces[f].normal[k];
                for (const CornerRef& c : shared.corners) sum = Vec3Add(sum, faces[c.face].normal[c.corner]);
                if (Vec3Length(sum) != 0.0f) Vec3Normalize(sum);  // only faces of zero area there: stays 0
                shared.sum = sum;
                shared.summed = shared.written;
            }
            if (shared.written && SameBits(shared.sum, shared.value)) continue;  // every corner holds it already
            for (const CornerRef& c : shared.corners) faces[c.face].normal[c.corner] = shared.sum;
            shared.written = true;
            shared.value = shared.sum;
            shared.summed = false;
        }
}

}  // namespace scene
