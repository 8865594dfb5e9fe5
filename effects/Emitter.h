#pragma once
// Short-lived visual effects: a fixed ring of simulated particles that are
// spawned in bursts at a point, moved every frame under a launch velocity and
// gravity, optionally bounced off the scene's solid faces, retired when their
// lifetime is over, and drawn through a ParticleSystem with colour, size and
// texture frame ramped over each particle's life. The caller sets blending
// around DrawParticles.
#include "math/Types.h"

#include <span>
#include <vector>

namespace scene {
struct Scene;
}  // namespace scene

namespace effects {

class ParticleSystem;

struct EmitterParticle {
    math::Vector3 position;
    math::Vector3 velocity;   // the distance moved per 1/30 s is moveScale x velocity
    float age = 0.0f;         // milliseconds since spawning
    float roll = 0.0f;        // radians about the drawn quad's facing axis
    bool alive = false;
};

// Spawn shapes.
constexpr int kShapePoint = 0;  // at the origin
constexpr int kShapeBox = 1;    // in a box of half extents boxExtent around it
constexpr int kShapeCube = 2;   // in a cube of half side cubeRadius around it

class Emitter {
public:
    // The configuration; the game sets it at start-up, and `origin` before each burst.
    bool bounce = false;            // test each move against the scene
    float lifetime = 10000.0f;      // milliseconds
    int shape = kShapePoint;
    math::Vector3 origin;                 // spawn centre
    math::Vector3 boxExtent{10.0f, 10.0f, 10.0f};
    float cubeRadius = 10.0f;
    math::Vector3 direction{0.0f, 5.0f, 0.0f};  // main launch direction
    float moveScale = 0.1f;         // distance per 1/30 s per unit of velocity
    math::Vector3 gravity{0.0f, -2.0f, 0.0f};
    float gravityScale = 0.2f;      // velocity change per 1/30 s = gravityScale x gravity
    float speed = 10.0f;            // launch speed
    float spread = 1.0f;            // weight of the random part of the launch direction
    float bounciness = 0.6f;        // fraction of the speed a bounce keeps
    float spin = 0.1f;              // roll change per 1/30 s, radians
    float startSize = 0.7f;         // quad half-size at birth
    float startFrame = 0.0f;        // texture frame position at birth
    math::Color startColor{1.0f, 1.0f, 0.0f, 1.0f};
    float endSize = 0.7f;           // the same at the end of life
    float endFrame = 0.0f;
    math::Color endColor{1.0f, 0.0f, 0.0f, 0.0f};

    // Draws into `system` and makes a ring of `capacity` free slots. The
    // capacity should not exceed the system's maxParticles, which would drop
    // the extra particles every frame.
    void AttachParticles(ParticleSystem& system, int capacity);
    // Bounces the particles off `scene` from now on.
    void SetCollisionScene(scene::Scene& scene);
    // Spawns `count` particles; the burst stops early at a live slot.
    void Emit(int count);
    // One particle in the slot at NextSlot, unless that slot is still alive.
    // Random draws, in order: the two of the direction, the position's
    // (three for a box or cube, none for a point), the roll.
    void SpawnParticle();
    // Ages, accelerates, bounces, moves and spins every live particle by one frame.
    void UpdateParticles();
    // Queues every live particle into the particle system and flushes it with
    // depth writes off.
    void DrawParticles();
    void Release();

    std::span<const EmitterParticle> Particles() const { return m_particles; }
    bool AnyAlive() const;
    int NextSlot() const { return m_nextSlot; }
    // Puts back a ring read from Particles() and NextSlot() (a replay or a
    // snapshot); a ring of another size, or a slot outside it, is ignored.
    void RestoreParticles(std::span<const EmitterParticle> particles, int nextSlot);

private:
    math::Vector3 SpawnPosition() const;
    void Bounce(EmitterParticle& particle) const;

    ParticleSystem* m_particleSystem = nullptr;  // not owned
    std::vector<EmitterParticle> m_particles;    // the ring, allocated once
    int m_nextSlot = 0;
    scene::Scene* m_scene = nullptr;                    // not owned
};

}  // namespace effects
