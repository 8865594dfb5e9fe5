#pragma once

namespace model {

// The words of the ASCII scene export format that models are read from, the
// one statement of them: the model loader reads by them, the data tool writes
// by them and the tests' readers check by them. Tokens are separated by white
// space; a number follows its keyword.
inline constexpr const char* kAseObject = "*GEOMOBJECT";              // starts an object
inline constexpr const char* kAseVertexCount = "*MESH_NUMVERTEX";     // n: a vertex list follows
inline constexpr const char* kAseFaceCount = "*MESH_NUMFACES";        // n: the object's faces
inline constexpr const char* kAseVertex = "*MESH_VERTEX";             // i x y z
inline constexpr const char* kAseFace = "*MESH_FACE";                 // label A: a B: b C: c and ten more tokens
inline constexpr const char* kAseTexVertexCount = "*MESH_NUMTVERTEX";  // n: a texture-vertex list follows
inline constexpr const char* kAseTexVertex = "*MESH_TVERT";           // i u v w
inline constexpr const char* kAseTexFaceCount = "*MESH_NUMTVFACES";   // n (read past)
inline constexpr const char* kAseTexFace = "*MESH_TFACE";             // f a b c
inline constexpr const char* kAseObjectEnd = "*PROP_MOTIONBLUR";      // ends an object's records
inline constexpr int kAseLongestToken = 79;                           // characters; longer ones are split

}  // namespace model
