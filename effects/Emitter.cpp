#include "effects/Emitter.h"

#include "effects/ParticleSystem.h"
#include "math/MathUtil.h"
#include "scene/Scene.h"
#include "shell/FrameClock.h"
#include "shell/RenderStates.h"

#include <algorithm>

using namespace math;

namespace effects {

namespace {
constexpr float kPi = 3.1415927f;

Color Mix(Color from, Color to, float k)
{
    return {from.r + k * (to.r - from.r), from.g + k * (to.g - from.g), from.b + k * (to.b - from.b),
            from.a + k * (to.a - from.a)};
}

float Mix(float from, float to, float k) { return from + k * (to - from); }
}  // namespace

void Emitter::AttachParticles(ParticleSystem& system, int capacity)
{
    m_particleSystem = &system;
    m_particles.assign(size_t(std::max(0, capacity)), EmitterParticle{});
    m_nextSlot = 0;
}

void Emitter::RestoreParticles(std::span<const EmitterParticle> particles, int nextSlot)
{
    if (particles.size() != m_particles.size() || nextSlot < 0 || nextSlot >= int(std::max<size_t>(1, m_particles.size())))
        return;
    std::copy(particles.begin(), particles.end(), m_particles.begin());
    m_nextSlot = nextSlot;
}

void Emitter::SetCollisionScene(scene::Scene& scene)
{
    m_scene = &scene;
    bounce = true;
}

void Emitter::Emit(int count)
{
    for (int i = 0; i < count; ++i) SpawnParticle();
}

Vector3 Emitter::SpawnPosition() const
{
    // The draws are made in the order x, y, z. Shapes other than box and cube
    // spawn at the origin.
    switch (shape) {
    case kShapeBox: {
        const float x = RandomRange(-boxExtent.x, boxExtent.x);
        const float y = RandomRange(-boxExtent.y, boxExtent.y);
        const float z = RandomRange(-boxExtent.z, boxExtent.z);
        return Vec3Add(origin, {x, y, z});
    }
    case kShapeCube: {
        const float x = RandomRange(-cubeRadius, cubeRadius);
        const float y = RandomRange(-cubeRadius, cubeRadius);
        const float z = RandomRange(-cubeRadius, cubeRadius);
        return Vec3Add(origin, {x, y, z});
    }
    default: return origin;
    }
}

void Emitter::SpawnParticle()
{
    if (m_particles.empty()) return;
    EmitterParticle& particle = m_particles[size_t(m_nextSlot)];
    if (particle.alive) return;  // the ring is full of live particles: the burst is cut short

    Vector3 launch = Vec3Add(Vec3Scale(RandomUnitVector(), spread), direction);
    Vec3Normalize(launch);
    particle.position = SpawnPosition();
    particle.alive = true;
    particle.velocity = Vec3Scale(launch, speed);
    particle.age = 0.0f;
    particle.roll = RandomRange(-kPi, kPi);
    m_nextSlot = (m_nextSlot + 1) % int(m_particles.size());
}

void Emitter::Bounce(EmitterParticle& particle) const
{
    // Back along velocity - s n: a particle falling straight onto a floor
    // rises again, and an oblique hit also reverses the sideways motion. One
    // moving exactly along the normal (hitting a face from behind) has no
    // such direction and goes straight back.
    const float s = Vec3Length(particle.velocity);
    Vector3 away = Vec3Subtract(particle.velocity, Vec3Scale(m_scene->hitNormal, s));
    if (Vec3Length(away) == 0.0f) {
        particle.velocity = Vec3Scale(particle.velocity, -bounciness);
        return;
    }
    Vec3Normalize(away);
    particle.velocity = Vec3Scale(away, -s * bounciness);
}

bool Emitter::AnyAlive() const
{
    return std::any_of(m_particles.begin(), m_particles.end(), [](const EmitterParticle& p) { return p.alive; });
}

void Emitter::UpdateParticles()
{
    const float elapsedMs = shell::g_frameClock.FrameMs(1.0f);
    const float moveStep = shell::g_frameClock.PerFrame(moveScale);
    const Vector3 pull = Vec3Scale(gravity, shell::g_frameClock.PerFrame(gravityScale));
    const float spinStep = shell::g_frameClock.PerFrame(spin);
    for (EmitterParticle& particle : m_particles) {
        if (!particle.alive) continue;
        particle.age += elapsedMs;
        if (particle.age > lifetime) {
            particle.alive = false;
            continue;
        }
        particle.velocity = Vec3Add(particle.velocity, pull);
        if (bounce && m_scene) {
            const Vector3 target = Vec3Add(particle.position, Vec3Scale(particle.velocity, moveStep));
            if (m_scene->SegmentQuery(particle.position, target)) Bounce(particle);
        }
        particle.position = Vec3Add(particle.position, Vec3Scale(particle.velocity, moveStep));
        particle.roll += spinStep;
    }
}

void Emitter::DrawParticles()
{
    if (!m_particleSystem) return;
    for (const EmitterParticle& particle : m_particles) {
        if (!particle.alive) continue;
        // A lifetime of 0 would divide by zero: such a particle shows its end state.
        const float k = lifetime > 0.0f ? particle.age / lifetime : 1.0f;
        m_particleSystem->AddParticle(particle.position, Mix(startColor, endColor, k), Mix(startSize, endSize, k),
                                      particle.roll, Mix(startFrame, endFrame, k));
    }
    shell::SetDepthWrite(false);
    m_particleSystem->Flush();
    shell::SetDepthWrite(true);
}

void Emitter::Release()
{
    m_particles = {};
    m_nextSlot = 0;
}

}  // namespace effects
