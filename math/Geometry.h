#pragma once
// Planes and the few geometric tests the scene, its octree and the camera use.
#include "math/Types.h"

namespace math {

// Unit normal normalize((p0 - p1) x (p2 - p1)), d = -n . p1.
Plane PlaneFromPoints(Vector3 p0, Vector3 p1, Vector3 p2);
// Through p, normal pointing from p toward q.
Plane PlaneFromPointToward(Vector3 p, Vector3 q);
float PlaneDotCoord(const Plane& plane, Vector3 p);
// True only when a and b lie strictly on opposite sides; then *hit is the crossing.
bool SegmentPlaneIntersection(const Plane& plane, Vector3 a, Vector3 b, Vector3* hit);
// Angle at p between the directions to a and b, 0..pi; NaN when p is a or b.
float AngleAtPoint(Vector3 p, Vector3 a, Vector3 b);
// Overlap of the open box spanned by p and q (either order) with the open box lo..hi.
bool BoxesOverlap(Vector3 p, Vector3 q, Vector3 lo, Vector3 hi);

}  // namespace math
