#include "model/Normals.h"

#include "math/MathUtil.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

using namespace math;

namespace model {

// The same arithmetic as Vec3Length and Vec3Normalize, with the length taken
// once: smoothing runs this for every corner of every keyframe at start-up.
Vector3 NormalizeOrZero(Vector3 v)
{
    const auto length = static_cast<float>(std::sqrt(static_cast<double>(v.x * v.x + v.y * v.y + v.z * v.z)));
    if (length == 0.0f) return v;
    return {v.x / length, v.y / length, v.z / length};
}

namespace {

// A corner is numbered face * 3 + corner.
Vector3& NormalOf(std::span<ModelFace> faces, int corner) { return faces[corner / 3].normal[corner % 3]; }
const Vector3& PositionOf(std::span<const ModelFace> faces, int corner)
{
    return faces[corner / 3].position[corner % 3];
}

// The bits of a position, with -0 read as +0, so that two keys are equal
// exactly when the floats compare equal.
struct PositionKey {
    uint32_t x = 0, y = 0, z = 0;
    bool operator==(const PositionKey&) const = default;
};

uint32_t KeyBits(float f) { return std::bit_cast<uint32_t>(f == 0.0f ? 0.0f : f); }

struct PositionKeyHash {
    size_t operator()(const PositionKey& key) const
    {
        uint64_t h = key.x;
        h = h * 0x9E3779B97F4A7C15ull ^ key.y;
        h = h * 0x9E3779B97F4A7C15ull ^ key.z;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// Corners sharing one position, each group in ascending corner order.
struct CornerGroups {
    std::vector<int> groupOf;  // per corner; -1 for a position with a NaN, which equals nothing
    std::vector<int> start;    // group g holds members[start[g] .. start[g + 1])
    std::vector<int> members;
};

CornerGroups GroupCornersByPosition(std::span<const ModelFace> faces)
{
    const int cornerCount = static_cast<int>(faces.size()) * 3;
    CornerGroups groups;
    groups.groupOf.assign(cornerCount, -1);
    std::unordered_map<PositionKey, int, PositionKeyHash> groupAt;
    groupAt.reserve(cornerCount);
    std::vector<int> sizes;
    for (int corner = 0; corner < cornerCount; ++corner) {
        const Vector3& p = PositionOf(faces, corner);
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) continue;
        const auto [entry, added] =
            groupAt.try_emplace(PositionKey{KeyBits(p.x), KeyBits(p.y), KeyBits(p.z)}, static_cast<int>(sizes.size()));
        if (added) sizes.push_back(0);
        groups.groupOf[corner] = entry->second;
        ++sizes[entry->second];
    }
    groups.start.assign(sizes.size() + 1, 0);
    for (size_t g = 0; g < sizes.size(); ++g) groups.start[g + 1] = groups.start[g] + sizes[g];
    groups.members.resize(groups.start.back());
    std::vector<int> filled(groups.start.begin(), groups.start.end() - 1);
    for (int corner = 0; corner < cornerCount; ++corner)
        if (groups.groupOf[corner] >= 0) groups.members[filled[groups.groupOf[corner]]++] = corner;
    return groups;
}

bool SamePosition(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool SameBits(Vector3 a, Vector3 b)
{
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

// Once a group's corners have been written they all hold one normal, and
// what any later corner of the group sums to depends on that normal alone:
// it is summed once for each value the group holds (the values settle after
// a corner or two), not once for every corner. A point shared by thousands of
// corners (a damaged file whose triangles all meet in one place) then costs
// thousands of additions instead of millions.
struct SharedNormal {
    bool written = false;  // every corner of the group holds `value`
    Vector3 value;
    bool summed = false;   // `sum` is what a corner sums to while they hold `value`
    Vector3 sum;
};

}  // namespace

void SmoothNormalsGrouped(std::span<ModelFace> faces)
{
    const CornerGroups groups = GroupCornersByPosition(faces);
    std::vector<SharedNormal> shared(groups.start.size() - 1);
    const int cornerCount = static_cast<int>(faces.size()) * 3;
    for (int corner = 0; corner < cornerCount; ++corner) {
        const int g = groups.groupOf[corner];
        if (g < 0) continue;
        const std::span<const int> members(groups.members.data() + groups.start[g],
                                           groups.members.data() + groups.start[g + 1]);
        SharedNormal& group = shared[static_cast<size_t>(g)];
        if (!group.summed) {
            Vector3 sum = NormalOf(faces, corner);
            for (int other : members) sum = NormalizeOrZero(Vec3Add(sum, NormalOf(faces, other)));
            group.sum = sum;
            group.summed = group.written;
        }
        if (group.written && SameBits(group.sum, group.value)) continue;  // every corner holds it already
        for (int other : members) NormalOf(faces, other) = group.sum;
        group.written = true;
        group.value = group.sum;
        group.summed = false;
    }
}

void SmoothNormalsQuadratic(std::span<ModelFace> faces)
{
    const int cornerCount = static_cast<int>(faces.size()) * 3;
    for (int corner = 0; corner < cornerCount; ++corner) {
        const Vector3 p = PositionOf(faces, corner);
        Vector3 sum = NormalOf(faces, corner);
        for (int other = 0; other < cornerCount; ++other)
            if (SamePosition(PositionOf(faces, other), p)) sum = NormalizeOrZero(Vec3Add(sum, NormalOf(faces, other)));
        for (int other = 0; other < cornerCount; ++other)
            if (SamePosition(PositionOf(faces, other), p)) NormalOf(faces, other) = sum;
    }
}

}  // namespace model
