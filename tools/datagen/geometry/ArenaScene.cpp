#include "tools/datagen/geometry/ArenaScene.h"

#include "tools/datagen/Names.h"

#include <algorithm>

namespace geometry {

namespace {

// Heights in world units.
constexpr float kDeck = -2.0f;         // the roof round the raised test floor
constexpr float kChannelDepth = 1.5f;  // ember surface below the deck
constexpr float kFarWallTop = 7.0f;    // far and side walls
constexpr float kNearWallTop = 2.5f;   // near side kept low: every camera looks over it
constexpr float kArenaMin = -5.0f;     // inner faces of the border wall
constexpr float kArenaMax = 125.0f;
constexpr float kWallThickness = 5.0f;

struct Rect {
    float x0, z0, x1, z1;
    bool Contains(float x, float z) const { return x > x0 && x < x1 && z > z0 && z < z1; }
};

// The ember channel ring round the plinth: outer and inner edges.
constexpr Rect kChannelOuter = {-21.0f, -21.0f, 141.0f, 141.0f};
constexpr Rect kChannelInner = {-15.0f, -15.0f, 135.0f, 135.0f};
constexpr Rect kPlinth = {kArenaMin - kWallThickness, kArenaMin - kWallThickness, kArenaMax + kWallThickness,
                          kArenaMax + kWallThickness};
// The roof deck: a narrow ledge round the channel on the far side and the
// two sides, ending at a parapet with a railing; beyond it the view falls
// away to the city and the evening sky, which the high cameras see past the
// far and side edges. The near side runs on under the cameras.
constexpr Rect kDeckArea = {-27.0f, -27.0f, 147.0f, 232.5f};
constexpr float kParapetTop = 1.0f;
constexpr float kParapetThickness = 1.5f;
constexpr float kRailTop = 5.0f;
constexpr float kRailEndZ = 150.0f;  // the side railings stop where the cameras stand

// The scene's extent, chosen for the octree. The tree is a cube of half-width
// 180 round the centre of this box, three levels deep (leaves 45 wide), so
// its planes lie at the centre plus multiples of 45: with the centre at
// (55.25, 19.75, 53.75) every plane is a quarter off the half units that all
// flat collidable faces lie on, far from y = 0 and from the cell centres
// (multiples of 10) where vertical segments probe the floor. Two chimneys
// mark the far corners (see AddChimneys); the deck's near end closes the box
// toward the cameras.
constexpr float kSceneMinX = -124.75f, kSceneMaxX = 235.25f;
constexpr float kSceneMinZ = -125.0f;
constexpr float kSceneMinY = -80.5f;  // the city's streets, far below the roof
constexpr float kSceneMaxY = 120.0f;  // the chimney tops
constexpr float kChannelBed = kDeck - kChannelDepth;

enum GroupIndex : int {
    kFloorGroup,
    kWallGroup,
    kIronGroup,
    kBrassRoundGroup,
    kIronRoundGroup,
    kRoofGroup,
    kWoodGroup,
    kEmberGroup,
    kGlowGroup,
    kGrateGroup,
    kCopingGroup,
    kGroupCount
};

SceneDescription EmptyGroups()
{
    SceneDescription scene;
    // Nodes of half-width 22.5 are leaves: the tree stays three levels deep.
    scene.minPolygonsInNode = 25;
    scene.groups.resize(kGroupCount);
    SceneGroup& floor = scene.groups[kFloorGroup];
    floor.textures = {names::kFloor, names::kDetail};
    floor.textureMode = 2;
    scene.groups[kWallGroup].textures = {names::kWall};
    SceneGroup& iron = scene.groups[kIronGroup];
    iron.textures = {names::kIron};
    iron.materialKind = 1;
    iron.specular = 1;
    SceneGroup& brass = scene.groups[kBrassRoundGroup];
    brass.textures = {names::kBrass};
    brass.materialKind = 1;
    brass.specular = 1;
    brass.smoothNormals = 1;
    SceneGroup& ironRound = scene.groups[kIronRoundGroup];
    ironRound.textures = {names::kIron};
    ironRound.materialKind = 1;
    ironRound.specular = 1;
    ironRound.smoothNormals = 1;
    scene.groups[kRoofGroup].textures = {names::kRoof};
    scene.groups[kWoodGroup].textures = {names::kWood};
    SceneGroup& ember = scene.groups[kEmberGroup];
    ember.textures.assign(names::kEmber.begin(), names::kEmber.end());
    ember.textureMode = 1;
    ember.frameDuration = 110.0f;
    SceneGroup& glow = scene.groups[kGlowGroup];
    glow.textures = {names::kGlow};
    glow.blendMode = 2;
    glow.noCollision = 1;
    // The walls' iron coping is seen from above by every camera: without a
    // specular highlight, so that it stays dark iron instead of shining white.
    SceneGroup& coping = scene.groups[kCopingGroup];
    coping.textures = {names::kIron};
    coping.materialKind = 1;
    SceneGroup& grate = scene.groups[kGrateGroup];
    grate.textures = {names::kGrate};
    grate.blendMode = 1;
    grate.noCollision = 1;
    return scene;
}

Mesh& Faces(SceneDescription& scene, GroupIndex group) { return scene.groups[group].faces; }

// The floor, textured by position: one slate tile per cell (the picture
// holds 2 x 2). Its quads are shifted off the cells so that no cell centre
// lies on a triangle's edge, where the segment query would be unsure.
void AddFloor(SceneDescription& scene)
{
    std::vector<float> lines = {kArenaMin};
    for (float x = 2.5f; x < kArenaMax; x += 10.0f) lines.push_back(x);
    lines.push_back(kArenaMax);
    const auto corner = [](float x, float z) { return Corner{{x, 0.0f, z}, {(x + 5.0f) / 20.0f, (z + 5.0f) / 20.0f}}; };
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        for (size_t j = 0; j + 1 < lines.size(); ++j) {
            const float x0 = lines[i], x1 = lines[i + 1], z0 = lines[j], z1 = lines[j + 1];
            // Split along the diagonal from (x0, z1) to (x1, z0), away from the cell centres.
            AddTriangle(Faces(scene, kFloorGroup), corner(x0, z0), corner(x0, z1), corner(x1, z0));
            AddTriangle(Faces(scene, kFloorGroup), corner(x0, z1), corner(x1, z1), corner(x1, z0));
        }
}

constexpr BoxFaces kNoFaces = {
    .bottom = false, .top = false, .left = false, .right = false, .back = false, .front = false};

// A box whose faces toward the arena and top are cut short (sparks meet
// them) and whose other faces stay whole; `toArena` marks the first kind.
void AddArenaBox(Mesh& mesh, Vec3 min, Vec3 max, float repeatsPerUnit, BoxFaces toArena, BoxFaces others)
{
    constexpr float kPiece = 6.5f;  // see AddPanel
    AddBox(mesh, min, max, repeatsPerUnit, toArena, kPiece);
    AddBox(mesh, min, max, repeatsPerUnit, others);
}

void AddBorderWall(SceneDescription& scene)
{
    Mesh& wall = Faces(scene, kWallGroup);
    Mesh& iron = Faces(scene, kCopingGroup);
    const float lo = kArenaMin - kWallThickness, hi = kArenaMax + kWallThickness;
    constexpr float kTile = 0.1f;  // one picture of stones per 10 units
    BoxFaces toFront = kNoFaces, toBack = kNoFaces, toLeft = kNoFaces, toRight = kNoFaces;
    toFront.front = toBack.back = toLeft.left = toRight.right = true;
    // The far wall, the two sides between the far and the near wall, and the low near wall.
    AddArenaBox(wall, {lo, kDeck, lo}, {hi, kFarWallTop, kArenaMin}, kTile, toFront,
                {.bottom = false, .top = false, .front = false});
    AddArenaBox(wall, {lo, kDeck, kArenaMin}, {kArenaMin, kFarWallTop, kArenaMax}, kTile, toRight,
                {.bottom = false, .top = false, .right = false, .back = false});
    AddArenaBox(wall, {kArenaMax, kDeck, kArenaMin}, {hi, kFarWallTop, kArenaMax}, kTile, toLeft,
                {.bottom = false, .top = false, .left = false, .back = false});
    AddArenaBox(wall, {lo, kDeck, kArenaMax}, {hi, kNearWallTop, hi}, kTile, toBack,
                {.bottom = false, .top = false, .back = false});
    // Iron coping along the tops, flush with the inner faces, overhanging outside.
    constexpr float kCoping = 0.6f, kOverhang = 0.5f;
    toFront.top = toBack.top = toLeft.top = toRight.top = true;
    AddArenaBox(iron, {lo - kOverhang, kFarWallTop, lo - kOverhang}, {hi + kOverhang, kFarWallTop + kCoping, kArenaMin},
                kTile, toFront, {.bottom = false, .top = false, .front = false});
    AddArenaBox(iron, {lo - kOverhang, kFarWallTop, kArenaMin}, {kArenaMin, kFarWallTop + kCoping, kArenaMax}, kTile,
                toRight, {.bottom = false, .top = false, .right = false, .back = false});
    AddArenaBox(iron, {kArenaMax, kFarWallTop, kArenaMin}, {hi + kOverhang, kFarWallTop + kCoping, kArenaMax}, kTile,
                toLeft, {.bottom = false, .top = false, .left = false, .back = false});
    AddArenaBox(iron, {lo - kOverhang, kNearWallTop, kArenaMax},
                {hi + kOverhang, kNearWallTop + kCoping, hi + kOverhang}, kTile, toBack,
                {.bottom = false, .top = false, .back = false});
}

SurfaceUv Wrap(float aroundRepeats, float alongRepeats)
{
    return [=](float around, float along) { return Uv{around * aroundRepeats, (1.0f - along) * alongRepeats}; };
}

// A round iron column with a brass foot and head, standing on `foot`.
void AddColumn(SceneDescription& scene, Vec3 foot, float height, float radius)
{
    constexpr Ends kStanding = {.bottom = false};
    AddCylinder(Faces(scene, kIronRoundGroup), Translated(foot), radius, 0.0f, height, 12, Wrap(2.0f, height / 10.0f),
                {.bottom = false, .top = false});
    AddCylinder(Faces(scene, kBrassRoundGroup), Translated(foot), radius * 1.25f, 0.0f, 1.2f, 12, Wrap(2.0f, 0.5f),
                kStanding);
    AddCylinder(Faces(scene, kBrassRoundGroup), Translated(foot), radius * 1.3f, height, height + 1.4f, 12,
                Wrap(2.0f, 0.5f), kStanding);
}

// A glow facing the cameras' side of the arena (+z and up).
void AddGlow(SceneDescription& scene, Vec3 centre, float size)
{
    const Vec3 right = {-size, 0.0f, 0.0f};
    const Vec3 up = Normalized({0.0f, 1.0f, -0.8f}) * size;
    AddQuad(Faces(scene, kGlowGroup), {centre - right + up, {0.0f, 0.0f}}, {centre + right + up, {1.0f, 0.0f}},
            {centre + right - up, {1.0f, 1.0f}}, {centre - right - up, {0.0f, 1.0f}});
}

void AddCornerColumns(SceneDescription& scene)
{
    const float a = kArenaMin - kWallThickness / 2.0f, b = kArenaMax + kWallThickness / 2.0f;
    for (const float x : {a, b}) {
        AddColumn(scene, {x, kFarWallTop, a}, 10.0f, 2.2f);
        AddGlow(scene, {x, kFarWallTop + 15.5f, a - 1.0f}, 5.0f);
        AddColumn(scene, {x, kNearWallTop, b}, 3.0f, 2.2f);
    }
}

// The deck: a grid over every edge of the areas it leaves out (the plinth
// and the channel ring), each cell laid unless it falls into one of them.
void AddDeck(SceneDescription& scene)
{
    const Rect& o = kChannelOuter;
    const Rect& n = kChannelInner;
    const Rect holes[] = {kPlinth,
                          {o.x0, o.z0, o.x1, n.z0},
                          {o.x0, n.z1, o.x1, o.z1},
                          {o.x0, n.z0, n.x0, n.z1},
                          {n.x1, n.z0, o.x1, n.z1}};
    std::vector<float> xs = {kDeckArea.x0, kDeckArea.x1}, zs = {kDeckArea.z0, kDeckArea.z1};
    for (const Rect& hole : holes) {
        xs.insert(xs.end(), {hole.x0, hole.x1});
        zs.insert(zs.end(), {hole.z0, hole.z1});
    }
    std::sort(xs.begin(), xs.end());
    std::sort(zs.begin(), zs.end());
    constexpr float kTile = 1.0f / 20.0f;
    const auto corner = [](float x, float z) { return Corner{{x, kDeck, z}, {x * kTile, z * kTile}}; };
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < zs.size(); ++j) {
            const float x0 = xs[i], x1 = xs[i + 1], z0 = zs[j], z1 = zs[j + 1];
            const float cx = (x0 + x1) / 2.0f, cz = (z0 + z1) / 2.0f;
            const bool inHole = std::any_of(std::begin(holes), std::end(holes),
                                            [&](const Rect& hole) { return hole.Contains(cx, cz); });
            if (x1 > x0 && z1 > z0 && !inHole)
                AddQuad(Faces(scene, kRoofGroup), corner(x0, z0), corner(x0, z1), corner(x1, z1), corner(x1, z0));
        }
}

// The ember channel sunk into the deck round the plinth; a grate covers
// its near side (below the arena's level, so nothing of the game is behind it).
void AddEmberChannel(SceneDescription& scene)
{
    const float bottom = kChannelBed;
    const Rect& o = kChannelOuter;
    const Rect& n = kChannelInner;
    const float width = n.x0 - o.x0;
    constexpr float kChannelPiece = 12.0f;
    Mesh& ember = Faces(scene, kEmberGroup);
    const auto strip = [&](Rect r, bool alongX) {
        const auto corner = [&](float x, float z) {
            const float along = alongX ? x : z, across = alongX ? z - r.z0 : x - r.x0;
            return Corner{{x, bottom, z}, {along / width, across / width}};
        };
        AddPanel(ember, corner(r.x0, r.z0), corner(r.x0, r.z1), corner(r.x1, r.z1), corner(r.x1, r.z0), kChannelPiece);
    };
    strip({o.x0, o.z0, o.x1, n.z0}, true);
    strip({o.x0, n.z1, o.x1, o.z1}, true);
    strip({o.x0, n.z0, n.x0, n.z1}, false);
    strip({n.x1, n.z0, o.x1, n.z1}, false);

    // Iron linings: the inner block's outward faces and the outer edge's inward ones.
    Mesh& iron = Faces(scene, kIronGroup);
    AddBox(iron, {n.x0, bottom, n.z0}, {n.x1, kDeck, n.z1}, 0.25f, {.bottom = false, .top = false}, kChannelPiece);
    const auto lining = [&](Vec3 a, Vec3 b) {
        const float length = Length(b - a) * 0.25f;
        AddPanel(iron, {{a.x, kDeck, a.z}, {0.0f, 0.0f}}, {{b.x, kDeck, b.z}, {length, 0.0f}},
                 {{b.x, bottom, b.z}, {length, 0.4f}}, {{a.x, bottom, a.z}, {0.0f, 0.4f}}, kChannelPiece);
    };
    lining({o.x1, 0.0f, o.z0}, {o.x0, 0.0f, o.z0});
    lining({o.x0, 0.0f, o.z0}, {o.x0, 0.0f, o.z1});
    lining({o.x0, 0.0f, o.z1}, {o.x1, 0.0f, o.z1});
    lining({o.x1, 0.0f, o.z1}, {o.x1, 0.0f, o.z0});

    // The grate over the near run, a little below the deck.
    const float y = kDeck - 0.25f;
    const auto grate = [&](float x, float z) { return Corner{{x, y, z}, {x / width, (z - n.z1) / width}}; };
    AddQuad(Faces(scene, kGrateGroup), grate(o.x0, n.z1), grate(o.x0, o.z1), grate(o.x1, o.z1), grate(o.x1, n.z1));
}

// Pipes along the outside of the far and side walls, with elbows down into the deck.
void AddPipes(SceneDescription& scene)
{
    Mesh& pipes = Faces(scene, kIronRoundGroup);
    constexpr float kRadius = 1.1f, kHeight = 3.2f;
    const float out = kArenaMin - kWallThickness - 1.8f;       // far and left runs
    const float outRight = kArenaMax + kWallThickness + 1.8f;  // right run
    const Vec3 run[] = {{out, kDeck, 128.0f},     {out, kHeight, 126.0f},      {out, kHeight, out},
                        {outRight, kHeight, out}, {outRight, kHeight, 126.0f}, {outRight, kDeck, 128.0f}};
    for (size_t i = 0; i + 1 < std::size(run); ++i) {
        const Vec3 a = run[i], b = run[i + 1];
        const float length = Length(b - a);
        const Vec3 path[] = {a, b};
        AddTube(pipes, path, kRadius, 10, Wrap(1.0f, length / 10.0f), {.bottom = false, .top = false});
    }
    for (const Vec3& joint : std::span(run).subspan(1, 4))
        AddSphere(Faces(scene, kBrassRoundGroup), Scaled(joint, {1.5f, 1.5f, 1.5f}), 6, 4, Wrap(1.0f, 1.0f));
}

// A lamp post: an iron pole with a brass lamp head and its glow.
void AddLampPost(SceneDescription& scene, Vec3 foot, float height)
{
    AddCylinder(Faces(scene, kIronRoundGroup), Translated(foot), 0.7f, 0.0f, height, 8, Wrap(1.0f, height / 10.0f),
                {.bottom = false, .top = false});
    AddCylinder(Faces(scene, kBrassRoundGroup), Translated({foot.x, foot.y + height, foot.z}), 1.3f, 0.0f, 1.8f, 8,
                Wrap(1.0f, 0.3f), {.bottom = false});
    AddGlow(scene, {foot.x, foot.y + height + 1.0f, foot.z - 1.0f}, 6.0f);
}

// Fireworks crates waiting on the ledge, one on another, at the corners and
// along the sides between the lamps.
void AddCrates(SceneDescription& scene)
{
    // Sizes and places in half units, like every flat face sparks can meet.
    constexpr float kCrate = 3.5f, kClear = 0.5f;
    const float left = kDeckArea.x0 + kParapetThickness + kClear, right = kDeckArea.x1 - kParapetThickness - kClear;
    const auto crate = [&](float x0, float z0, int level) {
        const float y0 = kDeck + kCrate * float(level);
        AddBox(Faces(scene, kWoodGroup), {x0, y0, z0}, {x0 + kCrate, y0 + kCrate, z0 + kCrate}, 1.0f / kCrate,
               {.bottom = false});
    };
    for (const float z : {-12.0f, 64.0f, 112.0f}) {
        crate(left, z, 0);
        crate(left, z + kCrate, 0);
        crate(left, z + 1.5f, 1);
        crate(right - kCrate, z + 10.0f, 0);
        crate(right - kCrate, z + 10.0f, 1);
    }
    for (const float x : {10.0f, 104.0f}) {
        crate(x, kDeckArea.z0 + kParapetThickness + kClear, 0);
        crate(x + kCrate, kDeckArea.z0 + kParapetThickness + kClear, 0);
    }
}

// Lamps on the roof's far corners and along its sides, just inside the parapet.
void AddLamps(SceneDescription& scene)
{
    const float left = kDeckArea.x0 + 3.0f, right = kDeckArea.x1 - 3.0f, far = kDeckArea.z0 + 3.0f;
    for (const float x : {left, 40.0f, 80.0f, right}) AddLampPost(scene, {x, kDeck, far}, 14.0f);
    for (const float z : {40.0f, 90.0f, 135.0f}) {
        AddLampPost(scene, {left, kDeck, z}, 14.0f);
        AddLampPost(scene, {right, kDeck, z}, 14.0f);
    }
}

// The roof's edge on the far side and the two sides: a low stone parapet
// with an iron railing of posts and two rails, brass knobs at the far corners.
void AddRoofEdge(SceneDescription& scene)
{
    const Rect& d = kDeckArea;
    constexpr float t = kParapetThickness;
    constexpr float kTile = 0.1f;
    const BoxFaces inward = {.bottom = false, .back = false};
    // Far run, then the left and right runs toward the cameras.
    AddBox(Faces(scene, kWallGroup), {d.x0, kDeck, d.z0}, {d.x1, kParapetTop, d.z0 + t}, kTile, inward);
    AddBox(Faces(scene, kWallGroup), {d.x0, kDeck, d.z0 + t}, {d.x0 + t, kParapetTop, d.z1}, kTile,
           {.bottom = false, .left = false, .back = false, .front = false});
    AddBox(Faces(scene, kWallGroup), {d.x1 - t, kDeck, d.z0 + t}, {d.x1, kParapetTop, d.z1}, kTile,
           {.bottom = false, .right = false, .back = false, .front = false});

    Mesh& rails = Faces(scene, kIronRoundGroup);
    const float inset = t / 2.0f;
    const Vec3 corners[] = {{d.x0 + inset, kParapetTop, kRailEndZ},
                            {d.x0 + inset, kParapetTop, d.z0 + inset},
                            {d.x1 - inset, kParapetTop, d.z0 + inset},
                            {d.x1 - inset, kParapetTop, kRailEndZ}};
    constexpr float kPostSpacing = 13.0f;
    for (size_t i = 0; i + 1 < std::size(corners); ++i) {
        const Vec3 a = corners[i], b = corners[i + 1];
        const float length = Length(b - a);
        const int posts = std::max(1, int(length / kPostSpacing));
        for (int k = 0; k < posts; ++k) {
            const Vec3 foot = a + (b - a) * (float(k) / float(posts));
            AddCylinder(rails, Translated(foot), 0.3f, 0.0f, kRailTop - kParapetTop, 4, Wrap(1.0f, 0.4f),
                        {.bottom = false, .top = false});
        }
        for (const float height : {kRailTop, (kRailTop + kParapetTop) / 2.0f}) {
            const Vec3 path[] = {{a.x, height, a.z}, {b.x, height, b.z}};
            AddTube(rails, path, height == kRailTop ? 0.35f : 0.22f, 6, Wrap(1.0f, length / 10.0f),
                    {.bottom = false, .top = false});
        }
    }
    for (const Vec3& corner : std::span(corners).subspan(1, 2))
        AddSphere(Faces(scene, kBrassRoundGroup), Scaled({corner.x, kRailTop, corner.z}, {0.7f, 0.7f, 0.7f}), 6, 4,
                  Wrap(1.0f, 1.0f));
}

// Two square brick stacks of the works below, standing on the city's
// streets at the far corners of the scene. The low cameras see the right one
// rise against the sky; their outer sides are the scene's extent on x and on
// the far side, their feet and tops its extent on y.
void AddChimneys(SceneDescription& scene)
{
    constexpr float kSide = 10.0f, kCap = 4.0f;
    for (const float x0 : {kSceneMinX, kSceneMaxX - kSide}) {
        const float x1 = x0 + kSide, z0 = kSceneMinZ, z1 = kSceneMinZ + kSide;
        // The outer side lies in the octree's outer plane, where it would be
        // in no node; it and the back face away from every camera.
        BoxFaces faces = {.bottom = false, .top = false, .back = false};
        (x0 == kSceneMinX ? faces.left : faces.right) = false;
        AddBox(Faces(scene, kWallGroup), {x0, kSceneMinY, z0}, {x1, kSceneMaxY - kCap, z1}, 0.1f, faces);
        faces.top = true;
        AddBox(Faces(scene, kCopingGroup), {x0, kSceneMaxY - kCap, z0}, {x1, kSceneMaxY, z1}, 0.1f, faces);
    }
}

}  // namespace

SceneDescription ArenaScene()
{
    SceneDescription scene = EmptyGroups();
    AddFloor(scene);
    AddBorderWall(scene);
    AddCornerColumns(scene);
    AddDeck(scene);
    AddEmberChannel(scene);
    AddPipes(scene);
    AddLamps(scene);
    AddCrates(scene);
    AddRoofEdge(scene);
    AddChimneys(scene);
    return scene;
}

}  // namespace geometry
