#pragma once
// The subset of the ASCII scene export format that models are read from, as
// it stands in the file: objects with their vertex, texture-vertex, face and
// texture-face records, indices not yet checked, nothing converted.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

// "*MESH_VERTEX i x y z"; `list` counts the object's "*MESH_NUMVERTEX"
// records before this one, minus one (-1: none yet).
struct AseVertex {
    int list = -1;
    int index = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;  // the file's order: y and z not yet swapped
};

// "*MESH_TVERT i u v w"; `list` as for AseVertex, over "*MESH_NUMTVERTEX".
struct AseTexVertex {
    int list = -1;
    int index = 0;
    float u = 0.0f, v = 0.0f;  // the w is read and dropped
};

// "*MESH_FACE label A: a B: b C: c" and ten more tokens.
struct AseFace {
    int list = -1;
    int a = 0, b = 0, c = 0;
    size_t verticesBefore = 0;  // the object's "*MESH_VERTEX" records read before this one
};

// "*MESH_TFACE f a b c". It addresses the face slot (faces read so far) -
// (the object's "*MESH_NUMFACES") + f, here counted from the object's first face.
struct AseTexFace {
    int list = -1;
    int64_t slot = 0;  // may lie outside the object, or be negative, in a broken file
    int a = 0, b = 0, c = 0;
    size_t texVerticesBefore = 0;  // the object's "*MESH_TVERT" records read before this one
};

struct AseObject {
    std::vector<int> vertexListSizes;     // one per "*MESH_NUMVERTEX"
    std::vector<int> texVertexListSizes;  // one per "*MESH_NUMTVERTEX"
    std::vector<AseVertex> vertices;
    std::vector<AseTexVertex> texVertices;
    std::vector<AseFace> faces;
    std::vector<AseTexFace> texFaces;
};

struct AseFile {
    std::vector<AseObject> objects;  // every "*GEOMOBJECT", in file order
};

// Splits the text into tokens the way "%s" does (white space between them, at
// most 79 characters each) and reads numbers after their keywords the way
// "%d" and "%f" do. On a malformed file, returns nothing and says why in `error`.
std::optional<AseFile> ParseAse(std::string_view text, std::string& error);

// The sum of every "*MESH_NUMFACES" in the text; nothing, with `error` set, if
// one of them is not a count the file could hold.
std::optional<int> CountAseFaceRecords(std::string_view text, std::string& error);

}  // namespace model
