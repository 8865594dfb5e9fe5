#pragma once
// The MD2 keyframe file's layout (little-endian), the one statement of it: the
// model loader reads by it, the data tool writes by it and the tests' readers
// check by it. A 68-byte header of seventeen int32 (in this order: identifier,
// version, skin width and height, frame size, the counts of skins, vertices,
// texture coordinates, triangles, commands and frames, then the offsets of
// the skins, texture coordinates, triangles, frames and commands, and the
// end), then the records the offsets point at.
#include <cstdint>

namespace model {

inline constexpr int kMd2HeaderFields = 17;     // int32 each
inline constexpr int kMd2HeaderSize = 68;       // bytes
inline constexpr int kMd2SkinSize = 64;         // a skin's name, zero-padded
inline constexpr int kMd2TexCoordSize = 4;      // s, t: int16 texels
inline constexpr int kMd2TriangleSize = 12;     // three vertex and three texture-coordinate indices, int16
inline constexpr int kMd2FrameNameSize = 16;    // zero-padded
inline constexpr int kMd2FrameHeaderSize = 40;  // scale and translate (three floats each), name
inline constexpr int kMd2PackedVertexSize = 4;  // x, y, z bytes and a normal index
inline constexpr int kMd2MaxFrameSize = 8320;   // bytes in one frame record
inline constexpr int kMd2MaxVertices = 2048;    // in one frame

static_assert(kMd2HeaderSize == kMd2HeaderFields * int(sizeof(int32_t)));
static_assert(kMd2FrameHeaderSize == 6 * int(sizeof(float)) + kMd2FrameNameSize);

}  // namespace model
