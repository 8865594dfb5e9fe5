/*
 * Builds the whole scene text in one string and returns it without touching the disk. FormatScene
 * writes the totals first, then the group blocks, then the face blocks. A face refers to its group
 * by position in scene.groups, the same number AppendGroup writes as that group's index, so both
 * loops must keep the same order.
 */
#include "tools/datagen/geometry/SceneFile.h"

#include "scene/SceneLayout.h"
#include "tools/datagen/geometry/FileOutput.h"

#include <iterator>

namespace geometry {

namespace {

void AppendGroup(std::string& text, int index, const SceneGroup& group)
{
    const auto field = [&text](const char* label, const std::string& value) {
        text += std::string(" ") + label + " " + value + "\n";
    };
    text += std::string(scene::kSceneGroupWord) + "\n";
    field(scene::kSceneIndexLabel, std::to_string(index));
    field(scene::kSceneTextureCountLabel, std::to_string(group.textures.size()));
    field(scene::kSceneFrameDurationLabel, Real(group.frameDuration));
    for (size_t slot = 0; slot < group.textures.size(); ++slot)
        field(scene::kSceneTextureLabel, std::to_string(slot) + " " + group.textures[slot]);
    // The values pair with kSceneGroupFlagLabels by position. The assert catches a missing or
    // extra entry but not two swapped ones, which would put a value under the wrong label.
    const int flags[] = {group.blendMode,   group.textureMode, group.materialKind,
                         group.noCollision, group.specular,    group.smoothNormals};
    static_assert(std::size(flags) == std::size(scene::kSceneGroupFlagLabels));
    for (size_t k = 0; k < std::size(flags); ++k) field(scene::kSceneGroupFlagLabels[k], std::to_string(flags[k]));
}

void AppendCorner(std::string& text, const Corner& corner)
{
    const Vec3& p = corner.position;
    for (const float value : {p.x, p.y, p.z, corner.uv.u, corner.uv.v}) {
        text += ' ';
        text += Real(value);
    }
    text += '\n';
}

}  // namespace

std::string FormatScene(const SceneDescription& scene)
{
    size_t faceCount = 0;
    for (const SceneGroup& group : scene.groups) faceCount += group.faces.size();

    std::string text;
    text += std::string(scene::kSceneMinPolygonsLabel) + " " + std::to_string(scene.minPolygonsInNode) + "\n";
    text += std::string(scene::kSceneGroupCountLabel) + " " + std::to_string(scene.groups.size()) + "\n";
    text += std::string(scene::kSceneFaceCountLabel) + " " + std::to_string(faceCount) + "\n";
    for (size_t g = 0; g < scene.groups.size(); ++g) AppendGroup(text, int(g), scene.groups[g]);

    // Runs on across groups: with groups of 2 and 3 faces, the second group's faces are numbered
    // 2, 3 and 4.
    int index = 0;
    for (size_t g = 0; g < scene.groups.size(); ++g) {
        for (const Triangle& face : scene.groups[g].faces) {
            text += std::string(scene::kSceneFaceWord) + "\n " + scene::kSceneIndexLabel + " " + std::to_string(index++) + "\n " +
                    scene::kSceneFaceGroupLabel + " " + std::to_string(g) + "\n";
            // Corners a (0,0,0), b (1,0,0), c (0,1,0) face +z; written a, c, b, the loader's (a -
            // c) x (b - c) also gives (0,0,1).
            AppendCorner(text, face.corners[0]);
            AppendCorner(text, face.corners[2]);
            AppendCorner(text, face.corners[1]);
        }
    }
    return text;
}

}  // namespace geometry
