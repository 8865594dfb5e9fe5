#pragma once
// Triangle soups in engine space and the shapes every object of the data set
// is built from. A triangle's corners a, b, c run so that (b - a) x (c - a)
// points out of the object (its front); each file writer turns that into the
// corner order its loader expects.
#include "tools/datagen/geometry/Vec3.h"

#include <functional>
#include <span>
#include <vector>

namespace geometry {

// Texture coordinates as drawn: u left to right, v top to bottom, 0..1 over the picture.
struct Uv {
    float u = 0.0f;
    float v = 0.0f;
};

struct Corner {
    Vec3 position;
    Uv uv;
};

struct Triangle {
    Corner corners[3];
};

using Mesh = std::vector<Triangle>;

Vec3 FaceNormal(const Triangle& triangle);  // unit, outward; zero for a degenerate triangle

// Appends a, b, c unless two corners share a position (a collapsed triangle
// has no normal), so shapes may pinch to a point freely.
void AddTriangle(Mesh& mesh, const Corner& a, const Corner& b, const Corner& c);
// A planar quad a, b, c, d in order round its front: (b - a) x (d - a) points out.
void AddQuad(Mesh& mesh, const Corner& a, const Corner& b, const Corner& c, const Corner& d);
// The same quad cut into a grid of pieces no longer than `maxEdge` on either
// side (positions and texture coordinates interpolated). The scene's segment
// query takes points just outside a long edge for hits, so collidable faces
// near the play area are kept short.
void AddPanel(Mesh& mesh, const Corner& a, const Corner& b, const Corner& c, const Corner& d, float maxEdge);

// One point of a profile turned round an axis: `radius` from the axis at
// `height` along it; `along` is the texture parameter there (0 first point, 1 last).
struct ProfilePoint {
    float radius = 0.0f;
    float height = 0.0f;
    float along = 0.0f;
};

// A profile given from the bottom (lowest height) to the top, turned round the
// frame's y axis in `segments` steps; the frame's +z is the front. The
// texture function takes `around` (0..1 growing rightward as seen from
// outside, 0.5 at the front, the seam at the back) and the profile point's
// `along`. A part of the turn, `aroundFrom` to `aroundTo` (which may run past
// 1 across the seam), gives an open shell, for halves with their own pictures.
using SurfaceUv = std::function<Uv(float around, float along)>;
void AddRevolution(Mesh& mesh, const Frame& frame, std::span<const ProfilePoint> profile, int segments,
                   const SurfaceUv& uv, float aroundFrom = 0.0f, float aroundTo = 1.0f);

// An ellipsoid (unit sphere in the frame, scale the frame for radii), `rings`
// steps from the bottom pole to the top; along = 0 bottom, 1 top.
void AddSphere(Mesh& mesh, const Frame& frame, int segments, int rings, const SurfaceUv& uv, float aroundFrom = 0.0f,
               float aroundTo = 1.0f);
// The point of the unit sphere at (around, along) of AddSphere.
Vec3 SpherePoint(float around, float along);

// A cylinder of `radius` from height `bottom` to `top` on the frame's y
// axis, with the ends asked for (an end standing on something is hidden).
// along: 0..1 over bottom cap, side and top cap by length.
struct Ends {
    bool bottom = true, top = true;
};
void AddCylinder(Mesh& mesh, const Frame& frame, float radius, float bottom, float top, int segments,
                 const SurfaceUv& uv, Ends ends = {});

// A tube of `radius` along `path` (at least two points), its ends closed if asked.
// around: 0..1 round the tube; along: 0 at the first point, 1 at the last.
void AddTube(Mesh& mesh, std::span<const Vec3> path, float radius, int segments, const SurfaceUv& uv, Ends ends = {});

// An axis-aligned box; each face maps the texture with `texelsPerUnit`
// repeats per world unit (planar, u and v along the face as seen from outside).
struct BoxFaces {
    bool bottom = true, top = true, left = true, right = true, back = true, front = true;
};
// `maxEdge` above 0 cuts the faces as AddPanel does.
void AddBox(Mesh& mesh, Vec3 min, Vec3 max, float repeatsPerUnit, BoxFaces faces = {}, float maxEdge = 0.0f);

// Every corner of `mesh` moved by `frame`.
void Transform(Mesh& mesh, const Frame& frame);

}  // namespace geometry
