/*
 * Turns a mesh into export text in two passes. The first walks the triangles and gives each corner
 * one index into a list of points and one into a list of texture points, both keyed by their
 * printed text. The second prints counts, lists and faces from those indices. Each count stands
 * before its list in the text, so both lists must be complete before printing starts.
 */
#include "tools/datagen/geometry/AseFile.h"

#include "model/AseLayout.h"
#include "tools/datagen/geometry/FileOutput.h"

#include <map>
#include <vector>

namespace geometry {

namespace {

// Indices of distinct printed values in order of first use, so that corners
// sharing a point share a vertex.
class TextIndex {
public:
    // Returns the index of a text already seen, or stores the text under the next free one: adding
    // "a", "b", "a" yields 0, 1, 0.
    int Add(const std::string& text)
    {
        // The size is taken before the push below, so the map's value and the list position agree.
        const auto [it, added] = m_indices.try_emplace(text, int(m_texts.size()));
        if (added) m_texts.push_back(text);
        return it->second;
    }
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    std::map<std::string, int> m_indices;
    std::vector<std::string> m_texts;
};

// The point (1, 2, 3) prints as 1.0000, 3.0000, 2.0000. Points that print alike, differing only
// past the fourth decimal, become one vertex.
std::string FilePosition(Vec3 p) { return Real(p.x) + "\t" + Real(p.z) + "\t" + Real(p.y); }
// A v of 0.25 prints as -0.2500. Negating v = 0 gives minus zero, which Real prints unsigned, so
// it can't split one texture point into two entries.
std::string FileTexture(Uv uv) { return Real(uv.u) + "\t" + Real(-uv.v) + "\t0.0000"; }

struct FileFace {
    int vertex[3];   // A, B, C
    int texture[3];  // the same corners in the texture-vertex list
};

}  // namespace

std::string FormatAse(std::string_view objectName, const Mesh& mesh)
{
    TextIndex vertices, textures;
    std::vector<FileFace> faces;
    for (const Triangle& triangle : mesh) {
        FileFace face{};
        for (int k = 0; k < 3; ++k) {
            const Corner& corner = triangle.corners[2 - k];  // A is the last corner, C the first
            // Position and uv are indexed apart, so a point on a texture seam stays one vertex
            // with two texture entries.
            face.vertex[k] = vertices.Add(FilePosition(corner.position));
            face.texture[k] = textures.Add(FileTexture(corner.uv));
        }
        faces.push_back(face);
    }

    const std::string name(objectName);
    std::string text;
    text += "*3DSMAX_ASCIIEXPORT\t200\n";
    text += "*COMMENT \"Fusewick data tool\"\n";
    text += "*SCENE {\n\t*SCENE_FILENAME \"" + name +
            "\"\n\t*SCENE_FIRSTFRAME 0\n\t*SCENE_LASTFRAME 0\n"
            "\t*SCENE_FRAMESPEED 30\n\t*SCENE_TICKSPERFRAME 160\n}\n";
    text += "*MATERIAL_LIST {\n\t*MATERIAL_COUNT 1\n\t*MATERIAL 0 {\n\t\t*MATERIAL_NAME \"" + name +
            "\"\n\t\t*MATERIAL_CLASS \"Standard\"\n\t}\n}\n";
    text += std::string(model::kAseObject) + " {\n\t*NODE_NAME \"" + name + "\"\n";
    text += "\t*NODE_TM {\n\t\t*NODE_NAME \"" + name +
            "\"\n\t\t*TM_ROW0 1.0000\t0.0000\t0.0000\n\t\t*TM_ROW1 0.0000\t1.0000\t0.0000\n"
            "\t\t*TM_ROW2 0.0000\t0.0000\t1.0000\n\t\t*TM_ROW3 0.0000\t0.0000\t0.0000\n\t}\n";
    text += "\t*MESH {\n\t\t*TIMEVALUE 0\n";
    text += std::string("\t\t") + model::kAseVertexCount + " " + std::to_string(vertices.Texts().size()) + "\n";
    text += std::string("\t\t") + model::kAseFaceCount + " " + std::to_string(faces.size()) + "\n";
    text += "\t\t*MESH_VERTEX_LIST {\n";
    for (size_t i = 0; i < vertices.Texts().size(); ++i)
        text += std::string("\t\t\t") + model::kAseVertex + " " + std::to_string(i) + "\t" + vertices.Texts()[i] + "\n";
    text += "\t\t}\n\t\t*MESH_FACE_LIST {\n";
    for (size_t f = 0; f < faces.size(); ++f) {
        const FileFace& face = faces[f];
        // The ten tokens the loader expects after the C index run from "AB:" to the 0 after
        // *MESH_MTLID, so none may be added or removed.
        text += std::string("\t\t\t") + model::kAseFace + " " + std::to_string(f) + ": A: " + std::to_string(face.vertex[0]) +
                " B: " + std::to_string(face.vertex[1]) + " C: " + std::to_string(face.vertex[2]) +
                " AB: 1 BC: 1 CA: 1\t*MESH_SMOOTHING 0\t*MESH_MTLID 0\n";
    }
    text += "\t\t}\n";
    text += std::string("\t\t") + model::kAseTexVertexCount + " " + std::to_string(textures.Texts().size()) + "\n";
    text += "\t\t*MESH_TVERTLIST {\n";
    for (size_t i = 0; i < textures.Texts().size(); ++i)
        text += std::string("\t\t\t") + model::kAseTexVertex + " " + std::to_string(i) + "\t" + textures.Texts()[i] + "\n";
    text += "\t\t}\n";
    text += std::string("\t\t") + model::kAseTexFaceCount + " " + std::to_string(faces.size()) + "\n";
    text += "\t\t*MESH_TFACELIST {\n";
    // Same order and number as the faces above, so record f here belongs to face f there.
    for (size_t f = 0; f < faces.size(); ++f) {
        const FileFace& face = faces[f];
        text += std::string("\t\t\t") + model::kAseTexFace + " " + std::to_string(f) + "\t" + std::to_string(face.texture[0]) + "\t" +
                std::to_string(face.texture[1]) + "\t" + std::to_string(face.texture[2]) + "\n";
    }
    text += "\t\t}\n\t}\n";
    text += std::string("\t") + model::kAseObjectEnd + " 0\n"
            "\t*PROP_CASTSHADOW 1\n\t*PROP_RECVSHADOW 1\n\t*MATERIAL_REF 0\n}\n";
    return text;
}

}  // namespace geometry
