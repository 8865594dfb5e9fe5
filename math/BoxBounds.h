#pragma once
// The running box of the loaders, the draw and the octree: it starts at +-10000 and takes
// a component only where a point lies strictly beyond it, so an axis whose
// points all lie beyond 10000 keeps the start value there.
#include "math/Types.h"

namespace math {

struct BoxBounds {
    Vector3 lo = {10000.0f, 10000.0f, 10000.0f};
    Vector3 hi = {-10000.0f, -10000.0f, -10000.0f};

    void Add(Vector3 p)
    {
        if (p.x < lo.x) lo.x = p.x;
        if (p.y < lo.y) lo.y = p.y;
        if (p.z < lo.z) lo.z = p.z;
        if (p.x > hi.x) hi.x = p.x;
        if (p.y > hi.y) hi.y = p.y;
        if (p.z > hi.z) hi.z = p.z;
    }
};

}  // namespace math
