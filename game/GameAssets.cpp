/*
 * Loads the models, particle textures and sounds, then draws or plays them on request. Block, bomb
 * and player calls overwrite the placement of a shared model and draw it immediately, so one model
 * serves every object of its type. Bonus sprites are queued first and drawn together later. Sparks
 * and flames start when an emitter's origin is moved and particles are emitted; DrawEffects then
 * advances them. The unseen and unheard flags hold back pictures and sounds, but never the
 * movement of the particles.
 */
#include "game/GameAssets.h"

#include "game/AssetPaths.h"
#include "game/GameWorld.h"
#include "scene/Scene.h"
#include "shell/RenderStates.h"

#include <span>

using namespace math;

namespace game {

GameAssets g_gameAssets;

namespace {

// Texels of exactly these colours become transparent.
constexpr Color kModelColorKey{0.5f, 0.0f, 0.5f, 1.0f};   // 0xFF800080
constexpr Color kBonusColorKey{1.0f, 0.0f, 1.0f, 0.0f};   // 0x00FF00FF
constexpr Color kSparkColorKey{1.0f, 0.0f, 1.0f, 1.0f};   // 0xFFFF00FF
constexpr Color kFlameColorKey{0.0f, 0.0f, 0.0f, 1.0f};   // 0xFF000000

// The index is the bonus kind, because QueueBonus passes the kind on as the texture frame: the
// order must stay that of kBonusBomb, kBonusFlame and kBonusSpeed.
constexpr const char* kBonusTextures[] = {
    "textures/bonusbomb.bmp", "textures/bonusflame.bmp", "textures/bonusspeed.bmp"};
// The order is the flame's course in time. ConfigureFlame gives the end frame as 8 separately, so
// a change in the number of pictures must be made there too.
constexpr const char* kFlameTextures[] = {
    "textures/boom_1.jpg", "textures/boom_2.jpg", "textures/boom_3.jpg", "textures/boom_4.jpg",
    "textures/boom_5.jpg", "textures/boom_6.jpg", "textures/boom_7.jpg", "textures/boom_8.jpg"};
constexpr const char* kSparkTextures[] = {"textures/particleBomb.bmp"};

// The sound effects, loaded in this order.
struct EffectFile {
    // A pointer to member lets this constant table name a sound field without having a GameAssets
    // object; the load loop applies it to its own instance.
    sound::Sound GameAssets::*sound;
    const char* path;
};
constexpr EffectFile kEffectFiles[] = {
    {&GameAssets::explosionSound, kExplosionSoundPath},
    {&GameAssets::deathSound, kDeathSoundPath},
    {&GameAssets::bonusSound, kBonusSoundPath},
    {&GameAssets::menuSound, kMenuSoundPath},
};

constexpr int kPlayerKeyframes = 50;
// Room for 50 bursts of 50 sparks. The particle system and its emitter are both given this number.
constexpr int kSparkCapacity = 2500;
constexpr int kFlameCapacity = 500;
constexpr int kBonusSpriteCapacity = 100;
static_assert(kBonusSpriteCapacity >= kBonusCapacity, "every bonus of the table is queued before one draw");
constexpr int kSparksPerBurst = 50;
constexpr float kEffectHeight = 5.0f;     // effects and bonus sprites float this far above the ground
// Half of kCellSize written out as a number, so it does not follow a change of the cell size.
constexpr float kBonusHalfSize = 5.0f;    // a bonus sprite is one cell wide
// A walk that has settled at 36 lies above this limit and so shows keyframe 0, the same picture as
// one settled at 0.
constexpr float kLastStandingFrame = 35.9f;  // above it the figure shows keyframe 0
constexpr float kBombPulseSize = 0.1f;    // the bomb swells and shrinks by this share of its size

Color Grey(float value) { return {value, value, value, value}; }

Material MakeUniformMaterial(float diffuse, float ambient, float specular, float emissive, float power)
{
    return {Grey(diffuse), Grey(ambient), Grey(specular), Grey(emissive), power};
}

const Material kBlockMaterial = MakeUniformMaterial(1.0f, 0.3f, 0.0f, 0.5f, 0.0f);
const Material kBombMaterial = MakeUniformMaterial(1.0f, 1.0f, 1.0f, 0.7f, 5.0f);
const Material kPlayerMaterial = MakeUniformMaterial(1.0f, 1.0f, 1.0f, 0.7f, 8.0f);

void LoadBlockMesh(model::Model& model, const char* mesh, const char* texture)
{
    model.smoothNormals = false;
    model.cull = false;
    model.indexed = true;
    model.InitAse(1, mesh);
    model.LoadAseFrame(0, mesh);
    model.LoadTexture(texture, kModelColorKey);
    model.SetMaterial(kBlockMaterial);
}

// Serves the bomb with a single keyframe and the players with 50. Scale and indexed are left
// alone, so each caller sets those itself.
void LoadFigure(model::Model& model, const char* mesh, int keyframes, const char* texture, const Material& material)
{
    model.smoothNormals = true;
    model.specular = true;
    model.cull = false;
    model.LoadMd2(mesh, keyframes);
    model.LoadTexture(texture, kModelColorKey);
    model.SetMaterial(material);
}

// Frame k shows paths[k], so the order of the array decides the frame numbers, and its length
// decides how many frames are created.
void CreateFrames(effects::ParticleSystem& system, int capacity, std::span<const char* const> paths, Color colorKey)
{
    system.CreateParticleSystem(capacity, static_cast<int>(paths.size()));
    for (size_t k = 0; k < paths.size(); ++k) system.SetFrameTexture(static_cast<int>(k), paths[k], colorKey);
}

// What both effects share: launched along +y under a light gravity, no spin,
// white fading to transparent over their life at a constant half-size, and
// spawned over the arena's middle until the first event moves them.
void ConfigureFadingEffect(effects::Emitter& emitter, float lifetimeMs, float halfSize, float lastFrame)
{
    emitter.direction = {0.0f, 1.0f, 0.0f};
    emitter.gravity = {0.0f, -0.3f, 0.0f};
    emitter.spin = 0.0f;
    emitter.lifetime = lifetimeMs;
    emitter.startSize = halfSize;
    emitter.endSize = halfSize;
    emitter.startColor = {1.0f, 1.0f, 1.0f, 1.0f};
    emitter.endColor = {1.0f, 1.0f, 1.0f, 0.0f};
    emitter.startFrame = 0.0f;
    emitter.endFrame = lastFrame;
    emitter.origin = {50.0f, 5.0f, 50.0f};
}

// Sparks thrown up from a small box, falling and bouncing for 3 s.
void ConfigureBurst(effects::Emitter& emitter)
{
    // The last frame is 0 because the sparks have a single texture.
    ConfigureFadingEffect(emitter, 3000.0f, 1.1f, 0.0f);
    emitter.shape = effects::kShapeBox;
    emitter.boxExtent = {2.0f, 2.0f, 2.0f};
    emitter.spread = 0.5f;
    emitter.speed = 4.0f;
    emitter.gravityScale = 1.0f;
    emitter.moveScale = 0.4f;
    emitter.bounciness = 0.35f;
}

// A flame that stays where it appears and runs through the eight frames in 760 ms.
void ConfigureFlame(effects::Emitter& emitter)
{
    // Eight frames in 760 ms leave 95 ms for each picture. The half-size of 10 makes a flame 20
    // units wide, two cells across.
    ConfigureFadingEffect(emitter, 760.0f, 10.0f, 8.0f);
    emitter.shape = effects::kShapePoint;
    emitter.spread = 1.0f;
    emitter.speed = 0.0f;
    emitter.gravityScale = 0.0f;
    emitter.moveScale = 0.0f;
}

// The height passed in is ignored and blocks stand at y = 0. Position and colour are written on
// every call because the mesh still holds those of the block drawn before.
void DrawFaded(model::Model& model, Vector3 position, float fade)
{
    shell::BlendAlpha();
    model.position = {position.x, 0.0f, position.z};
    model.color = {1.0f, 1.0f, 1.0f, fade};
    model.Draw();
}

void UpdateAndDraw(effects::Emitter& emitter)
{
    emitter.UpdateParticles();
    emitter.DrawParticles();
}

}  // namespace

void GameAssets::LoadGameAssets()
{
    // Solid and breakable blocks use the same two mesh files and differ only in their textures.
    LoadBlockMesh(solidBlockA, kBlockMeshAPath, "textures/stena2a.jpg");
    LoadBlockMesh(solidBlockB, kBlockMeshBPath, "textures/stena2b.jpg");
    LoadBlockMesh(breakableBlockA, kBlockMeshAPath, "textures/stena1a.jpg");
    LoadBlockMesh(breakableBlockB, kBlockMeshBPath, "textures/stena1b.jpg");
    bombModel.indexed = true;  // up to 22 bombs a frame from one set of vertices
    LoadFigure(bombModel, kBombModelPath, 1, "textures/bomba.jpg", kBombMaterial);

    CreateFrames(bonusSprites, kBonusSpriteCapacity, kBonusTextures, kBonusColorKey);
    CreateFrames(burstParticles, kSparkCapacity, kSparkTextures, kSparkColorKey);
    // Only the sparks are given the scene to collide with; the flames do not move.
    burstEmitter.SetCollisionScene(scene::g_scene);
    CreateFrames(flameParticles, kFlameCapacity, kFlameTextures, kFlameColorKey);
    AttachEmitters();

    for (const EffectFile& effect : kEffectFiles) {
        sound::Sound& sound = this->*effect.sound;
        sound.CreateEffect();
        sound.Load(effect.path);
    }
    // All four counters return to 0, so the counts run from this load.
    soundPlays = {};

    for (int figure = 0; figure < 2; ++figure) {
        // Set once here, since DrawPlayer changes position, rotation and frame but never the
        // scale.
        playerFigures[figure].scale = {0.26f, 0.32f, 0.26f};
        playerFigures[figure].indexed = true;
        LoadFigure(playerFigures[figure], kPlayerModelPath, kPlayerKeyframes,
                   figure == 0 ? "textures/player1.jpg" : "textures/player2.jpg", kPlayerMaterial);
    }
}

// Needs no texture or model, which lets it run without LoadGameAssets. The capacities must stay
// those the particle systems are created with.
void GameAssets::AttachEmitters()
{
    burstEmitter.AttachParticles(burstParticles, kSparkCapacity);
    ConfigureBurst(burstEmitter);
    flameEmitter.AttachParticles(flameParticles, kFlameCapacity);
    ConfigureFlame(flameEmitter);
}

// The emitters go before the particle systems they were attached to.
void GameAssets::Release()
{
    flameEmitter.Release();
    burstEmitter.Release();
    flameParticles.Release();
    burstParticles.Release();
    bonusSprites.Release();
    for (model::Model& figure : playerFigures) figure.Release();
    bombModel.Release();
    breakableBlockB.Release();
    breakableBlockA.Release();
    solidBlockB.Release();
    solidBlockA.Release();
}

// A block is two meshes drawn with the same position and opacity. An unknown kind returns before
// the loop, so the null entries are never dereferenced.
void GameAssets::DrawBlock(int kind, Vector3 position, float fade)
{
    if (unseen) return;
    model::Model* meshes[2] = {nullptr, nullptr};
    if (kind == 0) {
        meshes[0] = &solidBlockA;
        meshes[1] = &solidBlockB;
    } else if (kind == 1) {
        meshes[0] = &breakableBlockA;
        meshes[1] = &breakableBlockB;
    } else {
        return;
    }
    for (model::Model* mesh : meshes) DrawFaded(*mesh, position, fade);
}

// A pulse of 0.5 gives a scale of 1.05, and -1 gives 0.9. The scale is set on every call because
// the shared model keeps the size of the last bomb. Unlike blocks and players, the bomb keeps the
// height it is given.
void GameAssets::DrawBomb(Vector3 position, float pulse)
{
    if (unseen) return;
    const float size = 1.0f + kBombPulseSize * pulse;
    bombModel.scale = {size, size, size};
    bombModel.position = position;
    bombModel.Draw();
}

// Nothing appears until DrawQueuedBonuses runs. The kind becomes the texture frame, so kind 2
// shows the third picture, the speed bonus.
void GameAssets::QueueBonus(int kind, Vector3 position)
{
    if (unseen) return;
    bonusSprites.AddParticle({position.x, kEffectHeight, position.z}, {1.0f, 1.0f, 1.0f, 1.0f}, kBonusHalfSize, 0.0f,
                             static_cast<float>(kind));
}

// Has no test of unseen: QueueBonus adds nothing while that flag is set, and an empty queue
// returns before any render state is touched.
void GameAssets::DrawQueuedBonuses()
{
    if (bonusSprites.ParticleCount() == 0) return;
    shell::BlendAlpha();
    shell::SetAlphaTest(1);
    bonusSprites.FlushInQueueOrder();
    shell::SetAlphaTest(0);
    shell::BlendOff();
}

void GameAssets::DrawPlayer(int figure, Vector3 position, float animFrame, float heading)
{
    if (unseen) return;
    if (figure < 0 || figure >= static_cast<int>(playerFigures.size())) return;
    // Fractions between keyframes are kept: 20.5 stays 20.5, while 36 or -1 becomes 0.
    const float frame = (animFrame > kLastStandingFrame || animFrame < 0.0f) ? 0.0f : animFrame;
    model::Model& model = playerFigures[figure];
    model.position = {position.x, 0.0f, position.z};
    model.rotation = {0.0f, heading, 0.0f};
    model.frameTime = frame;
    model.Draw();
}

// Both effects blend by the source alpha, so the transparent parts of their
// quads (most of a spark's or a flame's square) are dropped unblended.
void GameAssets::DrawEffects()
{
    if (unseen) {
        // The particles move on all the same: the generator they draw from is the rules' too.
        burstEmitter.UpdateParticles();
        // Sparks go before flames here as in the drawn path, so both paths take numbers from the
        // shared generator in the same order.
        flameEmitter.UpdateParticles();
        return;
    }
    shell::SetDropTransparent(1);
    shell::BlendAlpha();
    UpdateAndDraw(burstEmitter);
    shell::BlendOff();
    // Adds the flame's colour, scaled by its alpha, to what is already there: 0.6 at alpha 0.5
    // adds 0.3. Overlapping flames therefore brighten each other, and black adds nothing.
    shell::BlendCustom(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    UpdateAndDraw(flameEmitter);
    shell::BlendOff();
    shell::SetDropTransparent(0);
}

bool GameAssets::EffectsAlive() const { return burstEmitter.AnyAlive() || flameEmitter.AnyAlive(); }

// The origin is set before Emit so that the new sparks start at this point. There is no test of
// unseen: hidden frames must spawn the same particles to keep the generator in step.
void GameAssets::EmitBurst(Vector3 position)
{
    burstEmitter.origin = {position.x, kEffectHeight, position.z};
    burstEmitter.Emit(kSparksPerBurst);
}

void GameAssets::EmitBlastFlame(Vector3 position)
{
    flameEmitter.origin = {position.x, kEffectHeight, position.z};
    flameEmitter.Emit(1);
}

// The test comes before both the playback and the count, so a silenced call leaves the counter as
// it was. The other three sounds follow the same pattern.
void GameAssets::PlayExplosionSound()
{
    if (unseen || unheard) return;
    explosionSound.Play(0);
    ++soundPlays.explosion;
}

void GameAssets::PlayDeathSound()
{
    if (unseen || unheard) return;
    deathSound.Play(0);
    ++soundPlays.death;
}

void GameAssets::PlayBonusSound()
{
    if (unseen || unheard) return;
    bonusSound.Play(0);
    ++soundPlays.bonus;
}

void GameAssets::PlayMenuSound()
{
    if (unseen || unheard) return;
    menuSound.Play(0);
    ++soundPlays.menu;
}

}  // namespace game
