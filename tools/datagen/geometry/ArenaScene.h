#pragma once
// The arena's surroundings, "models/scene.geo": a fireworks foundry's test
// floor on a rooftop at dusk. The 13 x 13 cells (x and z from -5 to 125,
// y = 0) lie inside a border wall; round them a sunken ember channel, pipes
// and columns, and a narrow ledge of roof deck with lamps and crates that
// ends at a railed parapet. Past the edge every camera looks out at the
// evening sky and the city (the background picture), with the chimneys of
// other works rising at the far corners.
#include "tools/datagen/geometry/SceneFile.h"

namespace geometry {

SceneDescription ArenaScene();

}  // namespace geometry
