#pragma once
// A texture of its own for every frame of a particle system, so that a
// recorded draw tells which frame it shows by the texture bound.
#include "effects/ParticleSystem.h"
#include "overlay/tests/DrawFixtures.h"

#include <string>

namespace effectstest {

inline void GiveEveryFrameATexture(effects::ParticleSystem& particles, const testsupport::TempDir& dir)
{
    const std::string path = dir.Write("frame.bmp", fixtures::SolidBmp(2, 2, 0xFFFFFF)).string();
    for (int frame = 0; frame < particles.MaxFrames(); ++frame) particles.SetFrameTexture(frame, path.c_str(), {});
}

}  // namespace effectstest
