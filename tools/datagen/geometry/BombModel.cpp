#include "tools/datagen/geometry/BombModel.h"

#include "tools/datagen/Names.h"

#include <cmath>

namespace geometry {

namespace {

constexpr float kCapRadius = 1.35f;
constexpr float kCapTop = 2.0f * kBombRadius + 0.55f;
constexpr float kFuseRadius = 0.34f;

Uv InRect(const names::UvRect& rect, float u, float v)
{
    return {rect.u0 + (rect.u1 - rect.u0) * u, rect.v0 + (rect.v1 - rect.v0) * v};
}

}  // namespace

Mesh BombModel()
{
    Mesh mesh;
    const Vec3 centre = {0.0f, kBombRadius, 0.0f};
    // The shell is black iron all over: its latitudes take the picture's rows
    // between the cap band and the fuse strip, so the brass stays on the collar.
    const float shellTop = names::bomb::kCapBandV + 0.02f, shellBottom = names::bomb::kFuse.v0 - 0.02f;
    AddSphere(mesh, Scaled(centre, {kBombRadius, kBombRadius, kBombRadius}), 20, 14,
              [=](float around, float along) { return Uv{around, shellTop + (shellBottom - shellTop) * (1.0f - along)}; });

    // The cap: a brass collar rising out of the shell, painted by the top band.
    const float capBase = kBombRadius + std::sqrt(kBombRadius * kBombRadius - kCapRadius * kCapRadius) - 0.3f;
    const ProfilePoint collar[] = {
        {kCapRadius, capBase - kBombRadius, 0.0f},
        {kCapRadius, kCapTop - kBombRadius - 0.2f, 0.6f},
        {kCapRadius - 0.25f, kCapTop - kBombRadius, 0.8f},
        {0.0f, kCapTop - kBombRadius, 1.0f},
    };
    const float band = names::bomb::kCapBandV;
    AddRevolution(mesh, Translated(centre), collar, 16, [band](float around, float along) {
        return Uv{around, band * (0.9f - 0.8f * along)};
    });

    // The fuse: a short cord bending away from the cap, its tip at the end of its strip.
    Vec3 path[7];
    for (int i = 0; i < 7; ++i) {
        const float t = float(i) / 6.0f;
        path[i] = {1.6f * t * t, kCapTop - 0.1f + 2.1f * t - 0.4f * t * t, 0.6f * t * t};
    }
    AddTube(mesh, path, kFuseRadius, 6, [](float around, float along) {
        return InRect(names::bomb::kFuse, 0.02f + 0.96f * along, 0.1f + 0.8f * around);
    });
    return mesh;
}

}  // namespace geometry
