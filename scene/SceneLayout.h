#pragma once
// The ".geo" scene file's layout, the one statement of it: the scene loader
// reads by it, the data tool writes by it and the tests write and read by it.
// White-space separated tokens; every value follows a label word, which
// readers read past without comparing it:
//
//   MinPolygonsInNode m  NumGroups g  NumFaces f
//   g group blocks:  Group  Index i  TextureCount n  FrameDuration ms
//                    n times: Texture slot path
//                    BlendMode  TextureMode  MaterialKind  NoCollision  Specular  SmoothNormals (each a label and an integer)
//   f face blocks:   Face  Index i  Group g  then three corners of five reals: x y z u v
#include <cstdint>

namespace scene {

inline constexpr const char* kSceneMinPolygonsLabel = "MinPolygonsInNode";
inline constexpr const char* kSceneGroupCountLabel = "NumGroups";
inline constexpr const char* kSceneFaceCountLabel = "NumFaces";

inline constexpr const char* kSceneGroupWord = "Group";
inline constexpr const char* kSceneIndexLabel = "Index";
inline constexpr const char* kSceneTextureCountLabel = "TextureCount";
inline constexpr const char* kSceneFrameDurationLabel = "FrameDuration";
inline constexpr const char* kSceneTextureLabel = "Texture";
// The integer fields that end a group block, in file order.
inline constexpr const char* kSceneGroupFlagLabels[] = {"BlendMode",   "TextureMode", "MaterialKind",
                                                        "NoCollision", "Specular",    "SmoothNormals"};

inline constexpr const char* kSceneFaceWord = "Face";
inline constexpr const char* kSceneFaceGroupLabel = "Group";

// A face is drawn as three vertices of this many bytes; faces beyond
// kMaxSceneFaces would not fit one vertex buffer.
inline constexpr int kSceneVertexSize = 40;
inline constexpr int32_t kMaxSceneFaces = int32_t(UINT32_MAX / (3u * kSceneVertexSize));

}  // namespace scene
