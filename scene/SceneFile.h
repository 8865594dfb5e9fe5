#pragma once
// The ".geo" scene file as it is written (private to the scene; its layout
// in scene/SceneLayout.h): a header, group blocks and face blocks, each block
// in file order with its own index.
// Reading is a pure function over the file's bytes; a second step checks the
// indices and counts before anything is built from the record.
//
// The text is a sequence of tokens separated by white space (line breaks carry
// no meaning). Every value follows a label word that is read and never
// compared. Integers are decimal; reals are read as "%f" reads them.
#include "scene/SceneLayout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scene {

struct SceneFileGroup {
    int32_t index = 0;
    int32_t textureCount = 0;                // as written; may be negative in a bad file
    float frameDuration = 0.0f;              // milliseconds
    std::vector<std::string> texturePaths;  // textureCount (none when negative), relative to the working directory
    int32_t blendMode = 0;
    int32_t textureMode = 0;
    int32_t materialKind = 0;
    int32_t noCollision = 0;
    int32_t specular = 0;
    int32_t smoothNormals = 0;
};

struct SceneFileCorner {
    float x = 0.0f, y = 0.0f, z = 0.0f;  // position
    float u = 0.0f, v = 0.0f;            // first-layer texture coordinates
};

struct SceneFileFace {
    int32_t index = 0;
    int32_t group = 0;
    SceneFileCorner corners[3];
};

struct SceneFile {
    int32_t minPolygonsInNode = 0;
    int32_t numGroups = 0;
    int32_t numFaces = 0;
    std::vector<SceneFileGroup> groups;  // numGroups blocks, in file order
    std::vector<SceneFileFace> faces;    // numFaces blocks, in file order
};

// Reads `text` into `file`. On a text that ends early or holds a word where a
// number belongs, returns a log line saying so; an empty string on success.
// Never allocates more than the text can fill, whatever its counts say.
std::string ReadSceneFile(std::string_view text, SceneFile& file);

// Whether the record can be built: a positive MinPolygonsInNode, counts in
// range, every group and face index once, faces naming existing groups, and
// groups listing the textures their mode draws with. Returns a log line for
// the first fault found; an empty string when there is none.
std::string CheckSceneFile(const SceneFile& file);

}  // namespace scene
