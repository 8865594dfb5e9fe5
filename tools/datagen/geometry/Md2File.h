#pragma once
// Binary keyframe models (little-endian MD2): header, skin names, texture
// coordinates in skin pixels, triangles, and frames of 8-bit vertices.
#include "model/Md2Layout.h"
#include "tools/datagen/geometry/Mesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace geometry {

struct Md2Model {
    int skinWidth = 256;  // pixels; texture coordinates are stored in whole pixels
    int skinHeight = 256;
    std::string skinName;  // recorded in the file, at most 63 characters
    // Every frame holds the same triangles in the same order (only positions
    // move); the texture coordinates are taken from the first frame.
    std::vector<Mesh> frames;
    std::vector<std::string> frameNames;  // one per frame, at most 15 characters
};

// The loader stores the file point (X, Y, Z) as (X, Z, -Y) and reverses each
// triangle's corners, so the file holds (x, -z, y) of every engine point and
// triangles c, b, a. Corners that coincide in every frame share one vertex; a
// triangle whose corners merge in quantising is dropped from all frames.
// Returns false with a reason when the model does not fit the format.
bool FormatMd2(const Md2Model& model, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace geometry
