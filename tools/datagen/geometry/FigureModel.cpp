#include "tools/datagen/geometry/FigureModel.h"

#include "tools/datagen/Names.h"

#include <algorithm>
#include <cmath>

namespace geometry {

namespace {

namespace skin = names::skin;

// Model units; the hips are the pivot of the legs and of the upper body.
constexpr float kHipHeight = 12.0f;
constexpr float kHipSpread = 5.0f;
constexpr Vec3 kBodyRadii = {10.5f, 10.0f, 9.0f};
constexpr float kBodyCentre = 8.0f;  // above the hips
constexpr float kHeadRadius = 9.5f;
constexpr Vec3 kNeck = {0.0f, 25.0f, 0.6f};  // head centre, from the hips
constexpr float kHelmetRadius = 10.2f;
constexpr Vec3 kShoulder = {10.2f, 13.5f, 0.0f};  // the right one, from the hips
constexpr float kArmTilt = 0.17f;                 // radians outward at rest
constexpr float kLegRadius = 3.1f;
constexpr float kArmRadius = 2.4f;

constexpr float kStride = 0.58f;    // leg swing amplitude, radians
constexpr float kArmSwing = 0.55f;  // arm swing amplitude, radians
constexpr float kWalkLean = 0.08f;  // upper body forward, radians

// Angles in radians; a positive swing moves a foot or hand forward (+z).
struct Pose {
    float rightLeg = 0.0f, leftLeg = 0.0f;
    float rightArm = 0.0f, leftArm = 0.0f;
    float lean = 0.0f;   // upper body forward
    float twist = 0.0f;  // upper body about the vertical
    float nod = 0.0f;    // head forward
    float turnHead = 0.0f;
    float breath = 0.0f;  // 0..1 chest rise
};

Pose Blend(const Pose& a, const Pose& b, float t)
{
    const auto mix = [t](float x, float y) { return x + (y - x) * t; };
    return {mix(a.rightLeg, b.rightLeg), mix(a.leftLeg, b.leftLeg),   mix(a.rightArm, b.rightArm),
            mix(a.leftArm, b.leftArm),   mix(a.lean, b.lean),         mix(a.twist, b.twist),
            mix(a.nod, b.nod),           mix(a.turnHead, b.turnHead), mix(a.breath, b.breath)};
}

// The stride at `phase` (radians, one cycle 2 pi): legs in opposition, each
// arm swinging with the opposite leg, the upper body turning against the hips.
Pose Walk(float phase)
{
    const float s = std::sin(phase);
    Pose pose;
    pose.rightLeg = kStride * s;
    pose.leftLeg = -kStride * s;
    pose.rightArm = -kArmSwing * s;
    pose.leftArm = kArmSwing * s;
    pose.lean = kWalkLean;
    pose.twist = -0.1f * s;
    pose.nod = 0.04f * std::cos(2.0f * phase);
    return pose;
}

Pose Idle(float phase)
{
    Pose pose;
    pose.breath = 0.5f - 0.5f * std::cos(phase);
    pose.rightArm = 0.04f * std::sin(phase);
    pose.leftArm = -0.04f * std::sin(phase);
    pose.turnHead = 0.25f * std::sin(phase) * std::sin(phase * 0.5f);
    return pose;
}

Pose PoseOf(int frame)
{
    const Pose stand;
    const Pose stride = Walk(0.0f);
    if (frame >= kWalkFirstFrame && frame <= kWalkLastFrame)
        return Walk(2.0f * kPi * float(frame - kWalkFirstFrame) / float(kWalkLastFrame - kWalkFirstFrame));
    if (frame < kWalkFirstFrame) return Blend(stand, stride, float(frame) / float(kWalkFirstFrame));
    if (frame < 36) return Blend(stride, stand, float(frame - kWalkLastFrame) / 6.0f);
    return Idle(2.0f * kPi * float(frame - 36) / float(kFigureFrames - 36));
}

Uv InRect(const names::UvRect& rect, float u, float v)
{
    // Kept half a texel inside so that no neighbouring area bleeds in.
    constexpr float kMargin = 1.5f / 256.0f;
    u = std::clamp(u, 0.0f, 1.0f);
    v = std::clamp(v, 0.0f, 1.0f);
    return {rect.u0 + kMargin + (rect.u1 - rect.u0 - 2.0f * kMargin) * u,
            rect.v0 + kMargin + (rect.v1 - rect.v0 - 2.0f * kMargin) * v};
}

// Texture functions of the parts. Pictures run top to bottom, so v = 1 - along.
SurfaceUv Wrapped(const names::UvRect& rect, float vTop = 0.0f, float vBottom = 1.0f)
{
    return [rect, vTop, vBottom](float around, float along) {
        return InRect(rect, around, vBottom + (vTop - vBottom) * along);
    };
}

void AddHead(Mesh& mesh, const Frame& head)
{
    const Frame sphere = Scaled({}, {kHeadRadius, kHeadRadius, kHeadRadius}).In(head);
    // The front half is projected flat onto the face picture: eyes level with
    // the head's centre plus a little, mouth below.
    AddSphere(
        mesh, sphere, 10, 12,
        [](float around, float along) {
            const Vec3 p = SpherePoint(around, along);
            return InRect(skin::kFace, 0.5f - 0.5f * p.x, 0.45f - 0.5f * p.y);
        },
        0.25f, 0.75f);
    AddSphere(
        mesh, sphere, 10, 12,
        [](float around, float along) { return InRect(skin::kHeadBack, (around - 0.75f) * 2.0f, 1.0f - along); }, 0.75f,
        1.25f);

    // The helmet: a brim ring just above the eyes, then the dome.
    std::vector<ProfilePoint> helmet = {
        {kHeadRadius * 0.93f, 3.0f, 0.0f},
        {kHelmetRadius + 0.9f, 3.3f, 0.08f},
        {kHelmetRadius + 0.9f, 4.3f, 0.16f},
    };
    constexpr int kDomeRings = 6;
    for (int k = 0; k <= kDomeRings; ++k) {
        const float elevation = 0.45f + (kPi / 2.0f - 0.45f) * float(k) / float(kDomeRings);
        const float radius = k == kDomeRings ? 0.0f : kHelmetRadius * std::cos(elevation);
        helmet.push_back({radius, 0.9f + kHelmetRadius * std::sin(elevation), 0.24f + 0.76f * float(k) / kDomeRings});
    }
    AddRevolution(mesh, head, helmet, 16, Wrapped(skin::kHelmet));
}

void AddLimb(Mesh& mesh, const Frame& joint, float radius, float length)
{
    const ProfilePoint profile[] = {
        {0.0f, -length - radius * 0.3f, 0.0f}, {radius * 0.8f, -length, 0.08f},       {radius, -length * 0.8f, 0.2f},
        {radius, -length * 0.1f, 0.8f},        {radius * 0.8f, radius * 0.5f, 0.92f}, {0.0f, radius * 0.8f, 1.0f},
    };
    AddRevolution(mesh, joint, profile, 10, Wrapped(skin::kLimbs));
}

void AddLeg(Mesh& mesh, const Frame& hip)
{
    constexpr float kLength = 8.0f;
    AddLimb(mesh, hip, kLegRadius, kLength);
    // The boot reaches forward, its sole at the hip height below the hip.
    const Frame boot = Scaled({0.0f, -kHipHeight + 2.5f, 1.4f}, {3.7f, 2.5f, 5.0f}).In(hip);
    AddSphere(mesh, boot, 12, 8, Wrapped(skin::kHandsBoots, 0.5f, 1.0f));
}

void AddArm(Mesh& mesh, const Frame& shoulder)
{
    constexpr float kLength = 8.5f;
    AddLimb(mesh, shoulder, kArmRadius, kLength);
    const Frame glove = Scaled({0.0f, -kLength - 1.8f, 0.3f}, {3.0f, 3.1f, 3.0f}).In(shoulder);
    AddSphere(mesh, glove, 10, 7, Wrapped(skin::kHandsBoots, 0.0f, 0.5f));
}

// The figure's right is +x (left-handed, facing +z, y up).
Mesh Build(const Pose& pose)
{
    Mesh mesh;
    const Frame hips = RotatedY({0.0f, kHipHeight, 0.0f}, pose.twist * 0.4f);
    const Frame torso = RotatedY({}, pose.twist * 0.6f).In(RotatedX({}, pose.lean).In(hips));

    const float chest = 1.0f + 0.025f * pose.breath;
    AddSphere(mesh,
              Scaled({0.0f, kBodyCentre, 0.0f}, {kBodyRadii.x * chest, kBodyRadii.y, kBodyRadii.z * chest}).In(torso),
              16, 10, Wrapped(skin::kBody));

    const Frame neck = RotatedY({0.0f, kNeck.y + 0.4f * pose.breath, kNeck.z}, pose.turnHead).In(torso);
    AddHead(mesh, RotatedX({}, pose.nod).In(neck));

    // RotatedX turns +y toward +z, so a hanging limb swings forward with a negative angle.
    for (const float side : {1.0f, -1.0f}) {
        const float legSwing = side > 0.0f ? pose.rightLeg : pose.leftLeg;
        const float armSwing = side > 0.0f ? pose.rightArm : pose.leftArm;
        AddLeg(mesh, RotatedX({side * kHipSpread, 0.0f, 0.0f}, -legSwing).In(hips));
        const Frame shoulder = RotatedZ({}, side * kArmTilt)
                                   .In(RotatedX({side * kShoulder.x, kShoulder.y, kShoulder.z}, -armSwing).In(torso));
        AddArm(mesh, shoulder);
    }

    // Whatever the pose, the lowest point stands on the ground.
    float lowest = mesh.front().corners[0].position.y;
    for (const Triangle& triangle : mesh)
        for (const Corner& corner : triangle.corners) lowest = std::min(lowest, corner.position.y);
    Transform(mesh, Translated({0.0f, -lowest, 0.0f}));
    return mesh;
}

}  // namespace

Mesh FigureFrame(int frame) { return Build(PoseOf(frame)); }

std::string FigureFrameName(int frame)
{
    const char* kind = frame == 0 || frame == 36                             ? "stand"
                       : frame >= kWalkFirstFrame && frame <= kWalkLastFrame ? "walk"
                       : frame < 36                                          ? "step"
                                                                             : "idle";
    return kind + std::to_string(frame);
}

}  // namespace geometry
