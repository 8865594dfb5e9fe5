#include "tools/datagen/geometry/Mesh.h"

#include <algorithm>
#include <cmath>

namespace geometry {

namespace {

bool SamePosition(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Exactly zero on the axis, so that all corners of a pole share one position.
float Radius(float radius) { return std::abs(radius) < 1e-6f ? 0.0f : radius; }

}  // namespace

Vec3 FaceNormal(const Triangle& triangle)
{
    const Vec3 a = triangle.corners[0].position;
    return Normalized(Cross(triangle.corners[1].position - a, triangle.corners[2].position - a));
}

void AddTriangle(Mesh& mesh, const Corner& a, const Corner& b, const Corner& c)
{
    if (SamePosition(a.position, b.position) || SamePosition(b.position, c.position) ||
        SamePosition(c.position, a.position))
        return;
    mesh.push_back({{a, b, c}});
}

void AddQuad(Mesh& mesh, const Corner& a, const Corner& b, const Corner& c, const Corner& d)
{
    AddTriangle(mesh, a, b, c);
    AddTriangle(mesh, a, c, d);
}

void AddPanel(Mesh& mesh, const Corner& a, const Corner& b, const Corner& c, const Corner& d, float maxEdge)
{
    const auto pieces = [maxEdge](float length) { return std::max(1, int(std::ceil(length / maxEdge - 1e-4f))); };
    const int across = pieces(std::max(Length(b.position - a.position), Length(c.position - d.position)));
    const int down = pieces(std::max(Length(d.position - a.position), Length(c.position - b.position)));
    const auto at = [&](int i, int j) {
        const float s = float(i) / float(across), t = float(j) / float(down);
        const auto mix = [&](float pa, float pb, float pc, float pd) {
            return (pa * (1.0f - s) + pb * s) * (1.0f - t) + (pd * (1.0f - s) + pc * s) * t;
        };
        const Vec3 p = {mix(a.position.x, b.position.x, c.position.x, d.position.x),
                        mix(a.position.y, b.position.y, c.position.y, d.position.y),
                        mix(a.position.z, b.position.z, c.position.z, d.position.z)};
        return Corner{p, {mix(a.uv.u, b.uv.u, c.uv.u, d.uv.u), mix(a.uv.v, b.uv.v, c.uv.v, d.uv.v)}};
    };
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i) AddQuad(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
}

void AddRevolution(Mesh& mesh, const Frame& frame, std::span<const ProfilePoint> profile, int segments,
                   const SurfaceUv& uv, float aroundFrom, float aroundTo)
{
    const auto corner = [&](int i, size_t j) {
        // Turning grows with i so that the quads keep their outward order.
        const float turn = (1.0f - aroundTo) + (aroundTo - aroundFrom) * float(i) / float(segments);
        // Wrapped into 0..1 so that points at the same turn get the same bits
        // (normals are smoothed over exactly equal positions).
        const float angle = 2.0f * kPi * (turn - std::floor(turn)) + kPi;  // the seam at the back
        const ProfilePoint& point = profile[j];
        const float radius = Radius(point.radius);
        // x = r sin, z = r cos: with the profile running upward this turns the
        // faces outward (d/d turn x d/d along points away from the axis).
        const Vec3 local = {radius * std::sin(angle), point.height, radius * std::cos(angle)};
        // Seen from outside (left-handed), growing turns move left: `around`
        // runs the other way so that pictures are not mirrored.
        return Corner{frame.Point(local), uv(1.0f - turn, point.along)};
    };
    for (size_t j = 0; j + 1 < profile.size(); ++j)
        for (int i = 0; i < segments; ++i)
            AddQuad(mesh, corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1));
}

Vec3 SpherePoint(float around, float along)
{
    const float turn = 1.0f - around;
    const float angle = 2.0f * kPi * (turn - std::floor(turn)) + kPi;
    const float radius = std::sin(kPi * along);
    return {radius * std::sin(angle), -std::cos(kPi * along), radius * std::cos(angle)};
}

void AddSphere(Mesh& mesh, const Frame& frame, int segments, int rings, const SurfaceUv& uv, float aroundFrom,
               float aroundTo)
{
    std::vector<ProfilePoint> profile;
    for (int k = 0; k <= rings; ++k) {
        const float polar = kPi * float(k) / float(rings);  // 0 at the bottom pole
        const bool pole = k == 0 || k == rings;
        profile.push_back({pole ? 0.0f : std::sin(polar), -std::cos(polar), float(k) / float(rings)});
    }
    AddRevolution(mesh, frame, profile, segments, uv, aroundFrom, aroundTo);
}

void AddCylinder(Mesh& mesh, const Frame& frame, float radius, float bottom, float top, int segments,
                 const SurfaceUv& uv, Ends ends)
{
    const float total = 2.0f * radius + (top - bottom);
    std::vector<ProfilePoint> profile;
    if (ends.bottom) profile.push_back({0.0f, bottom, 0.0f});
    profile.push_back({radius, bottom, radius / total});
    profile.push_back({radius, top, (radius + top - bottom) / total});
    if (ends.top) profile.push_back({0.0f, top, 1.0f});
    AddRevolution(mesh, frame, profile, segments, uv);
}

void AddTube(Mesh& mesh, std::span<const Vec3> path, float radius, int segments, const SurfaceUv& uv, Ends ends)
{
    const size_t last = path.size() - 1;
    const auto tangent = [&](size_t j) { return Normalized(path[std::min(j + 1, last)] - path[j == 0 ? 0 : j - 1]); };
    // Rings in frames (side, up, tangent) with side x up = tangent, which
    // turns the quads between them outward.
    const auto ring = [&](size_t j, int i, float r) {
        const Vec3 t = tangent(j);
        const Vec3 reference = std::abs(t.y) < 0.9f ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{1.0f, 0.0f, 0.0f};
        const Vec3 side = Normalized(Cross(reference, t));
        const Vec3 up = Cross(t, side);
        const float angle = 2.0f * kPi * float(i) / float(segments);
        const Vec3 offset = (side * std::cos(angle) + up * std::sin(angle)) * r;
        return Corner{path[j] + offset, uv(float(i) / float(segments), float(j) / float(last))};
    };
    for (size_t j = 0; j < last; ++j)
        for (int i = 0; i < segments; ++i)
            AddQuad(mesh, ring(j, i, radius), ring(j, i + 1, radius), ring(j + 1, i + 1, radius),
                    ring(j + 1, i, radius));
    for (int i = 0; i < segments; ++i) {
        if (ends.bottom) AddTriangle(mesh, ring(0, 0, 0.0f), ring(0, i + 1, radius), ring(0, i, radius));
        if (ends.top) AddTriangle(mesh, ring(last, 0, 0.0f), ring(last, i, radius), ring(last, i + 1, radius));
    }
}

void AddBox(Mesh& mesh, Vec3 min, Vec3 max, float repeatsPerUnit, BoxFaces faces, float maxEdge)
{
    const float k = repeatsPerUnit;
    // Each face from its top left corner as seen from outside. In a
    // left-handed world right x down points toward the viewer, so the order
    // top left, top right, bottom right, bottom left runs round the front.
    const auto face = [&](Vec3 topLeft, Vec3 right, Vec3 down) {
        const float w = Length(right) * k, h = Length(down) * k;
        const Corner a = {topLeft, {0.0f, 0.0f}}, b = {topLeft + right, {w, 0.0f}};
        const Corner c = {topLeft + right + down, {w, h}}, d = {topLeft + down, {0.0f, h}};
        if (maxEdge > 0.0f)
            AddPanel(mesh, a, b, c, d, maxEdge);
        else
            AddQuad(mesh, a, b, c, d);
    };
    const Vec3 d = max - min;
    const Vec3 dx = {d.x, 0.0f, 0.0f}, dy = {0.0f, d.y, 0.0f}, dz = {0.0f, 0.0f, d.z};
    // The top is seen with its upper edge toward -z, the far side from the cameras.
    if (faces.top) face({max.x, max.y, min.z}, dx * -1.0f, dz);
    if (faces.bottom) face({max.x, min.y, max.z}, dx * -1.0f, dz * -1.0f);
    if (faces.front) face({max.x, max.y, max.z}, dx * -1.0f, dy * -1.0f);
    if (faces.back) face({min.x, max.y, min.z}, dx, dy * -1.0f);
    if (faces.left) face({min.x, max.y, max.z}, dz * -1.0f, dy * -1.0f);
    if (faces.right) face({max.x, max.y, min.z}, dz, dy * -1.0f);
}

void Transform(Mesh& mesh, const Frame& frame)
{
    for (Triangle& triangle : mesh)
        for (Corner& corner : triangle.corners) corner.position = frame.Point(corner.position);
}


}  // namespace geometry
