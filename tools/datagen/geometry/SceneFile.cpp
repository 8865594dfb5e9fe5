/*
 * Builds the scene text wholly in memory and returns it. The face total is summed first, because
 * the header comes before the blocks it counts. Groups and faces are tied only by number: a
 * group's position in the vector is both its Index and the Group value its faces name, so both
 * loops must walk the same order.
 */
#include "tools/datagen/geometry/SceneFile.h"

#include "tools/datagen/geometry/FileOutput.h"

namespace geometry {

namespace {

void AppendGroup(std::string& text, int index, const SceneGroup& group)
{
    text += "Group\n";
    text += " Index " + std::to_string(index) + "\n";
    text += " TextureCount " + std::to_string(group.textures.size()) + "\n";
    text += " FrameDuration " + Real(group.frameDuration) + "\n";
    // With no textures the block holds TextureCount 0 and no Texture line.
    for (size_t slot = 0; slot < group.textures.size(); ++slot)
        text += " Texture " + std::to_string(slot) + " " + group.textures[slot] + "\n";
    text += " BlendMode " + std::to_string(group.blendMode) + "\n";
    text += " TextureMode " + std::to_string(group.textureMode) + "\n";
    text += " MaterialKind " + std::to_string(group.materialKind) + "\n";
    text += " NoCollision " + std::to_string(group.noCollision) + "\n";
    text += " Specular " + std::to_string(group.specular) + "\n";
    text += " SmoothNormals " + std::to_string(group.smoothNormals) + "\n";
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
    text += "MinPolygonsInNode " + std::to_string(scene.minPolygonsInNode) + "\n";
    text += "NumGroups " + std::to_string(scene.groups.size()) + "\n";
    text += "NumFaces " + std::to_string(faceCount) + "\n";
    for (size_t g = 0; g < scene.groups.size(); ++g) AppendGroup(text, int(g), scene.groups[g]);

    // Runs on across groups: with 2 and 3 faces, the second group gets 2, 3 and 4.
    int index = 0;
    for (size_t g = 0; g < scene.groups.size(); ++g) {
        for (const Triangle& face : scene.groups[g].faces) {
            text += "Face\n Index " + std::to_string(index++) + "\n Group " + std::to_string(g) + "\n";
            // With p0 = a, p1 = c, p2 = b, (a - c) x (b - c) equals (b - a) x (c - a), the mesh's
            // outward normal.
            AppendCorner(text, face.corners[0]);
            AppendCorner(text, face.corners[2]);
            AppendCorner(text, face.corners[1]);
        }
    }
    return text;
}

}  // namespace geometry
