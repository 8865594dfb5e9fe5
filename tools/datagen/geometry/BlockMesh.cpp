#include "tools/datagen/geometry/BlockMesh.h"

namespace geometry {

namespace {

constexpr float kBevelBottom = 8.6f;  // where the sides end and the rim begins
constexpr float kLidHalf = 3.9f;      // half-width of the flat lid at the top

// The four sides by their outward direction and their rightward direction
// as seen from outside (left-handed: right x down points outward).
struct Side {
    Vec3 out;
    Vec3 right;
};
constexpr Side kSides[] = {
    {{0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}},
    {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    {{0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}},
    {{-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
};

Vec3 At(const Side& side, float out, float right, float y)
{
    return side.out * out + side.right * right + Vec3{0.0f, y, 0.0f};
}

}  // namespace

Mesh BlockBody()
{
    Mesh mesh;
    const float h = kBlockHalf;
    for (const Side& side : kSides)
        AddQuad(mesh, {At(side, h, -h, kBevelBottom), {0.0f, 0.0f}}, {At(side, h, h, kBevelBottom), {1.0f, 0.0f}},
                {At(side, h, h, 0.0f), {1.0f, 1.0f}}, {At(side, h, -h, 0.0f), {0.0f, 1.0f}});
    AddBox(mesh, {-h, 0.0f, -h}, {h, 0.0f, h}, 1.0f / (2.0f * h),
           {.bottom = true, .top = false, .left = false, .right = false, .back = false, .front = false});
    return mesh;
}

Mesh BlockTop()
{
    Mesh mesh;
    const float h = kBlockHalf, lid = kLidHalf;
    const float inset = (h - lid) / (2.0f * h);  // where the lid's edge falls in the picture
    for (const Side& side : kSides)
        AddQuad(mesh, {At(side, lid, -lid, kBlockHeight), {inset, 0.0f}},
                {At(side, lid, lid, kBlockHeight), {1.0f - inset, 0.0f}}, {At(side, h, h, kBevelBottom), {1.0f, 1.0f}},
                {At(side, h, -h, kBevelBottom), {0.0f, 1.0f}});
    AddBox(mesh, {-lid, kBlockHeight, -lid}, {lid, kBlockHeight, lid}, 1.0f / (2.0f * lid),
           {.bottom = false, .top = true, .left = false, .right = false, .back = false, .front = false});
    return mesh;
}

}  // namespace geometry
