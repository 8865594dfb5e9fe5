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
// The roof deck reaches the fronts of the halls round it.
constexpr Rect kDeckArea = {-82.0f, -78.0f, 178.0f, 232.5f};

// The scene's extent, chosen for the octree. The tree is a cube of half-width
// 180 round the centre of this box, three levels deep (leaves 45 wide), so
// its planes lie at the centre plus multiples of 45: with the centre at
// (55.25, 58.25, 53.75) every plane is a quarter off the half units that all
// flat collidable faces lie on, far from y = 0 and from the cell centres
// (multiples of 10) where vertical segments probe the floor.
constexpr float kSceneMinX = -124.75f, kSceneMaxX = 235.25f;
constexpr float kSceneMinZ = -125.0f;                // the far hall's back; the near end is kDeckArea.z1
constexpr float kSceneMinY = kDeck - kChannelDepth;  // the channel's bed
constexpr float kSceneMaxY = 120.0f;                 // the chimney tops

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
    const float bottom = kSceneMinY;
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

// Tiered wooden stands beyond the far channel, with lamp posts behind them.
void AddStands(SceneDescription& scene)
{
    constexpr int kTiers = 5;
    constexpr float kDepth = 6.0f, kRise = 3.6f, kFront = -27.0f;
    for (int k = 0; k < kTiers; ++k) {
        const float z1 = kFront - kDepth * float(k), z0 = z1 - kDepth;
        const float top = kDeck + kRise * float(k + 1);
        AddBox(Faces(scene, kWoodGroup), {-5.0f, kDeck, z0}, {125.0f, top, z1}, 0.1f,
               {.bottom = false, .back = k == kTiers - 1});
    }
    const float back = kFront - kDepth * kTiers;
    for (float x = 5.0f; x <= 115.0f; x += 27.5f) {
        AddCylinder(Faces(scene, kIronRoundGroup), Translated({x, kDeck, back - 1.5f}), 0.7f, 0.0f, 33.5f, 8,
                    Wrap(1.0f, 3.0f), {.bottom = false, .top = false});
        AddCylinder(Faces(scene, kBrassRoundGroup), Translated({x, kDeck + 33.5f, back - 1.5f}), 1.3f, 0.0f, 1.8f, 8,
                    Wrap(1.0f, 0.3f), {.bottom = false});
        AddGlow(scene, {x, kDeck + 34.5f, back - 2.5f}, 7.0f);
    }
}

// Racks of firework mortars: iron tubes standing in a wooden sled.
void AddMortarRack(SceneDescription& scene, Vec3 foot)
{
    constexpr int kColumns = 3, kRows = 2;
    constexpr float kSpacing = 3.2f, kRadius = 1.1f, kHeight = 6.5f, kSled = 1.6f;
    const float halfX = kSpacing * kColumns / 2.0f, halfZ = kSpacing * kRows / 2.0f;
    AddBox(Faces(scene, kWoodGroup), {foot.x - halfX, foot.y, foot.z - halfZ},
           {foot.x + halfX, foot.y + kSled, foot.z + halfZ}, 0.1f, {.bottom = false});
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j) {
            const Vec3 base = {foot.x - halfX + kSpacing * (float(i) + 0.5f), foot.y + kSled,
                               foot.z - halfZ + kSpacing * (float(j) + 0.5f)};
            const float height = kHeight - 0.6f * float((i + 2 * j) % 3);
            AddCylinder(Faces(scene, kIronRoundGroup), Translated(base), kRadius, 0.0f, height, 6, Wrap(1.0f, 0.6f),
                        {.bottom = false});
        }
}

// A stack of fireworks crates against a hall's front at x = wallX, standing
// out toward `facing` (+1: +x): `columns` crates side by side along z round
// `z`, each level one crate shorter than the one below.
void AddCrateStack(SceneDescription& scene, float wallX, float facing, float z, int columns)
{
    constexpr float kCrate = 6.0f;
    const float x0 = std::min(wallX, wallX + facing * kCrate), x1 = std::max(wallX, wallX + facing * kCrate);
    for (int level = 0; level < columns; ++level) {
        const int count = columns - level;
        const float y0 = kDeck + kCrate * float(level);
        for (int i = 0; i < count; ++i) {
            const float z0 = z - kCrate * float(count) / 2.0f + kCrate * float(i);
            AddBox(Faces(scene, kWoodGroup), {x0, y0, z0}, {x1, y0 + kCrate, z0 + kCrate}, 1.0f / kCrate,
                   {.bottom = false});
        }
    }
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

// The two yards beside the arena, laid out as a working floor: crates
// stacked against the side halls between their furnace mouths, racks of
// mortars in a row down each yard, and lamp posts along the yards' middle.
void AddYards(SceneDescription& scene)
{
    for (const float z : {-45.0f, 45.0f, 120.0f}) {
        AddCrateStack(scene, kDeckArea.x0, 1.0f, z, z > 100.0f ? 2 : 3);
        AddCrateStack(scene, kDeckArea.x1, -1.0f, z, z > 100.0f ? 2 : 3);
    }
    for (const float z : {20.0f, 45.0f, 70.0f, 95.0f}) AddMortarRack(scene, {-48.0f, kDeck, z});
    for (const float z : {30.0f, 60.0f}) AddMortarRack(scene, {162.0f, kDeck, z});
    for (const float z : {-10.0f, 130.0f}) {
        AddLampPost(scene, {-40.0f, kDeck, z}, 24.0f);
        AddLampPost(scene, {160.0f, kDeck, z}, 24.0f);
    }
}

// A furnace mouth on a hall's front at x = foot.x facing `facing` (+1: +x):
// a glowing door of embers in an iron frame, and the glow of its heat above.
void AddFurnaceMouth(SceneDescription& scene, Vec3 foot, float facing)
{
    constexpr float kHalfWidth = 7.0f, kHeight = 12.0f, kFrame = 1.2f;
    const float door = foot.x + facing * 0.3f, proud = foot.x + facing * 0.9f;
    const float z0 = foot.z - kHalfWidth, z1 = foot.z + kHalfWidth, y0 = foot.y, y1 = foot.y + kHeight;
    // Seen from in front, right is +z on a front facing +x and -z on one facing -x.
    const float zl = facing > 0.0f ? z0 : z1, zr = facing > 0.0f ? z1 : z0;
    AddQuad(Faces(scene, kEmberGroup), {{door, y1, zl}, {0.0f, 0.0f}}, {{door, y1, zr}, {2.0f, 0.0f}},
            {{door, y0, zr}, {2.0f, 2.0f}}, {{door, y0, zl}, {0.0f, 2.0f}});
    // The frame: a lintel over the door and a post either side, standing proud of it.
    Mesh& iron = Faces(scene, kIronGroup);
    const float x0 = std::min(foot.x, proud), x1 = std::max(foot.x, proud);
    AddBox(iron, {x0, y1, z0 - kFrame}, {x1, y1 + kFrame, z1 + kFrame}, 0.2f);
    AddBox(iron, {x0, y0, z0 - kFrame}, {x1, y1, z0}, 0.2f, {.bottom = false, .top = false});
    AddBox(iron, {x0, y0, z1}, {x1, y1, z1 + kFrame}, 0.2f, {.bottom = false, .top = false});
    AddGlow(scene, {foot.x + facing * 2.5f, y1 + 4.5f, foot.z}, 7.0f);
}

// The foundry round the roof: a long hall beyond the stands, a hall on each
// side, and two chimneys; tall enough to close the low camera's view. The
// halls' outer ends are the scene's extent on x (they face away from every
// camera and are left open: a face in the octree's outer plane would be in
// no node).
void AddHalls(SceneDescription& scene)
{
    Mesh& wall = Faces(scene, kWallGroup);
    Mesh& iron = Faces(scene, kIronGroup);
    constexpr float kTile = 0.08f;
    const auto hall = [&](Vec3 lo, Vec3 hi, BoxFaces walls) {
        walls.bottom = false;
        walls.top = false;
        AddBox(wall, lo, hi, kTile, walls);
        walls.top = true;
        AddBox(iron, {lo.x, hi.y, lo.z}, {hi.x, hi.y + 1.0f, hi.z}, kTile, walls);
    };
    hall({kSceneMinX, kDeck, kSceneMinZ}, {kSceneMaxX, 72.0f, kDeckArea.z0},
         {.left = false, .right = false, .back = false});
    hall({kSceneMinX, kDeck, kDeckArea.z0}, {kDeckArea.x0, 44.0f, kDeckArea.z1},
         {.left = false, .back = false, .front = false});
    hall({kDeckArea.x1, kDeck, kDeckArea.z0}, {kSceneMaxX, 64.0f, kDeckArea.z1},
         {.right = false, .back = false, .front = false});

    // Lit windows along the long hall's front.
    for (float x = -60.0f; x <= 170.0f; x += 23.0f) AddGlow(scene, {x, 40.0f, kDeckArea.z0 + 0.6f}, 5.5f);
    // Furnace mouths in the side halls, facing the arena across the yards.
    for (const float z : {10.0f, 80.0f}) {
        AddFurnaceMouth(scene, {kDeckArea.x0, kDeck, z}, 1.0f);
        AddFurnaceMouth(scene, {kDeckArea.x1, kDeck, z}, -1.0f);
    }

    for (const float x : {-40.0f, 150.0f}) {
        const Vec3 foot = {x, 73.0f, -100.0f};
        AddCylinder(Faces(scene, kIronRoundGroup), Translated(foot), 8.0f, 0.0f, kSceneMaxY - foot.y, 16,
                    Wrap(3.0f, 4.0f), {.bottom = false});
        AddCylinder(Faces(scene, kBrassRoundGroup), Translated(foot), 8.6f, 38.0f, 40.5f, 16, Wrap(3.0f, 0.5f),
                    {.bottom = false});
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
    AddStands(scene);
    AddYards(scene);
    AddHalls(scene);
    return scene;
}

}  // namespace geometry
