/*
 * Measures loaded meshes for the geometry tests: extents, volumes, areas, texture rectangles and
 * centres. The functions keep no state between calls. PieceVolumes works on vertex indices,
 * because it finds connected pieces by shared vertices; the other mesh measures read the corners
 * stored in each face.
 */
#include "tools/tests/GeometryMeshCheck.h"

#include "math/MathUtil.h"

#include <algorithm>
#include <numeric>

using namespace math;

namespace geometry_test {

Bounds BoundsOf(const std::vector<LoadedFace>& faces)
{
    // An empty list returns these initial values unchanged.
    Bounds bounds;
    for (const LoadedFace& face : faces)
        for (const Vector3& p : face.position) {
            bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y), std::min(bounds.min.z, p.z)};
            bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y), std::max(bounds.max.z, p.z)};
        }
    return bounds;
}

std::vector<float> PieceVolumes(const std::vector<std::array<int, 3>>& corners, const std::vector<Vector3>& vertices)
{
    std::vector<int> parent(vertices.size());
    std::iota(parent.begin(), parent.end(), 0);
    // Follows the parents to the vertex that is its own parent, which stands for the whole piece,
    // and shortens the path on the way.
    const auto root = [&](int v) {
        while (parent[size_t(v)] != v) v = parent[size_t(v)] = parent[size_t(parent[size_t(v)])];
        return v;
    };
    // Faces {0, 1, 2} and {2, 3, 4} share vertex 2, so all five end under root 0. Vertices at the
    // same position but with different indices are not joined.
    for (const auto& face : corners) {
        parent[size_t(root(face[1]))] = root(face[0]);
        parent[size_t(root(face[2]))] = root(face[0]);
    }
    std::vector<double> volume(vertices.size(), 0.0);
    for (const auto& face : corners) {
        const Vector3 &a = vertices[size_t(face[0])], &b = vertices[size_t(face[1])], &c = vertices[size_t(face[2])];
        // a . (b x c) / 6, with (b - a) x (c - a) the outward normal of the loaders' order.
        volume[size_t(root(face[0]))] += Vec3Dot(a, Vec3Cross(c, b)) / 6.0;
    }
    std::vector<float> pieces;
    // Only roots hold a sum. A vertex no face uses is its own root with volume 0 and is left out.
    for (size_t v = 0; v < vertices.size(); ++v)
        if (root(int(v)) == int(v) && volume[v] != 0.0) pieces.push_back(float(volume[v]));
    return pieces;
}

float FaceArea(const LoadedFace& face)
{
    const Vector3 n =
        Vec3Cross(Vec3Subtract(face.position[2], face.position[0]), Vec3Subtract(face.position[1], face.position[0]));
    // The cross product's length is the parallelogram's area: edges of 3 and 4 at a right angle
    // give 12, halved to 6.
    return 0.5f * Vec3Length(n);
}

bool InRect(const DrawnUv& uv, const names::UvRect& rect)
{
    return uv.u >= rect.u0 && uv.u <= rect.u1 && uv.v >= rect.v0 && uv.v <= rect.v1;
}

bool FaceInRect(const LoadedFace& face, const names::UvRect& rect)
{
    return std::all_of(face.uv.begin(), face.uv.end(), [&](const DrawnUv& uv) { return InRect(uv, rect); });
}

Vector3 Centroid(const std::vector<LoadedFace>& faces)
{
    Vector3 sum;
    for (const LoadedFace& face : faces)
        for (const Vector3& p : face.position) sum = Vec3Add(sum, p);
    // The max keeps the divisor above 0 for an empty list. A corner shared by several faces counts
    // once for each of them.
    return Vec3Scale(sum, 1.0f / float(3 * std::max<size_t>(1, faces.size())));
}

}  // namespace geometry_test
