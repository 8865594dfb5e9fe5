/*
 * Builds planes as a unit normal plus offset and tests points, segments, angles and boxes; the
 * segment test relies on the sign of PlaneDotCoord to tell a plane's sides apart.
 */
#include "math/Geometry.h"

#include "math/MathUtil.h"

#include <cmath>

namespace math {

Plane PlaneFromPoints(Vector3 p0, Vector3 p1, Vector3 p2)
{
    // The order of the points sets the facing: (1,0,0), (0,0,0), (0,1,0) give the normal (0,0,-1).
    Vector3 n = Vec3Cross(Vec3Subtract(p2, p1), Vec3Subtract(p0, p1));
    Vec3Normalize(n);
    return {n.x, n.y, n.z, -Vec3Dot(n, p1)};
}

Plane PlaneFromPointToward(Vector3 p, Vector3 q)
{
    Vector3 n = Vec3Subtract(q, p);
    Vec3Normalize(n);
    return {n.x, n.y, n.z, -Vec3Dot(n, p)};
}

float PlaneDotCoord(const Plane& plane, Vector3 p)
{
    return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
}

bool SegmentPlaneIntersection(const Plane& plane, Vector3 a, Vector3 b, Vector3* hit)
{
    const float da = PlaneDotCoord(plane, a);
    const float db = PlaneDotCoord(plane, b);
    // An endpoint exactly on the plane is no crossing, and *hit stays untouched. Passing also
    // rules out a segment parallel to the plane, which would make the divisor below zero.
    if (!((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f))) return false;
    Vector3 dir = Vec3Subtract(b, a);
    Vec3Normalize(dir);
    const Vector3 n{plane.a, plane.b, plane.c};
    const float t = (-plane.d - Vec3Dot(n, a)) / Vec3Dot(n, dir);
    if (hit) *hit = Vec3Add(a, Vec3Scale(dir, t));
    return true;
}

float AngleAtPoint(Vector3 p, Vector3 a, Vector3 b)
{
    const Vector3 u = Vec3Subtract(a, p);
    const Vector3 w = Vec3Subtract(b, p);
    const float c = Vec3Dot(u, w) / (Vec3Length(u) * Vec3Length(w));
    return std::fabs(ArcCosF(c));
}

namespace {
bool AxisOverlaps(float p, float q, float lo, float hi)
{
    // Either of p and q may be the lower; touching ends do not count, so 3..5 misses 0..3.
    return (p < hi && q > lo) || (p > lo && q < hi);
}
}  // namespace

bool BoxesOverlap(Vector3 p, Vector3 q, Vector3 lo, Vector3 hi)
{
    return AxisOverlaps(p.x, q.x, lo.x, hi.x) && AxisOverlaps(p.y, q.y, lo.y, hi.y) &&
           AxisOverlaps(p.z, q.z, lo.z, hi.z);
}

}  // namespace math
