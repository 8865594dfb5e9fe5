#pragma once
// The arena's surroundings, "models/scene.geo": a fireworks foundry's test
// floor on a rooftop at dusk. The 13 x 13 cells (x and z from -5 to 125,
// y = 0) lie inside a border wall; round them a sunken ember channel, the
// roof deck, stands with lamps, stacks of crates, pipes and columns, and the
// foundry's halls and chimneys that close the view from every camera preset.
#include "tools/datagen/geometry/SceneFile.h"

namespace geometry {

SceneDescription ArenaScene();

}  // namespace geometry
