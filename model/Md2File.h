#pragma once
// The MD2 keyframe format as it stands in the file (its layout in
// model/Md2Layout.h): the header, then skin, texture-coordinate, triangle and
// frame records found through the header's offsets. Reading checks every
// count and offset against the real size of the file; the header's end offset
// and the command list are not needed and not trusted.
#include "model/Md2Layout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace model {

struct Md2Header {
    int32_t identifier = 0;  // ignored
    int32_t version = 0;     // ignored
    int32_t skinWidth = 0;   // divisor of s
    int32_t skinHeight = 0;  // divisor of t
    int32_t frameSize = 0;   // bytes per frame record
    int32_t skinCount = 0;
    int32_t vertexCount = 0;  // per frame
    int32_t texCoordCount = 0;
    int32_t triangleCount = 0;
    int32_t commandCount = 0;  // not used
    int32_t frameCount = 0;
    int32_t skinOffset = 0;
    int32_t texCoordOffset = 0;
    int32_t triangleOffset = 0;
    int32_t frameOffset = 0;
    int32_t commandOffset = 0;  // not used
    int32_t endOffset = 0;      // not used: real files disagree with their size
};

struct Md2TexCoord {
    int16_t s = 0, t = 0;  // texels
};

struct Md2Triangle {
    int16_t vertex[3] = {};    // into the frame's vertices
    int16_t texCoord[3] = {};  // into the texture coordinates
};

struct Md2PackedVertex {
    uint8_t x = 0, y = 0, z = 0;
    uint8_t normalIndex = 0;  // not used
};

struct Md2Frame {
    float scale[3] = {};
    float translate[3] = {};
    std::array<char, kMd2FrameNameSize> name = {};
    std::vector<Md2PackedVertex> vertices;  // vertexCount
};

struct Md2File {
    Md2Header header;
    std::vector<std::array<char, kMd2SkinSize>> skins;  // names; the texture comes from elsewhere
    std::vector<Md2TexCoord> texCoords;
    std::vector<Md2Triangle> triangles;
    std::vector<Md2Frame> frames;  // the first frames of the file, as many as were asked for
};

// The header, or nothing (with `error` set) when the file is shorter.
std::optional<Md2Header> ReadMd2Header(std::span<const uint8_t> bytes, std::string& error);

// The whole file, or nothing (with `error` set) when a count is negative, a
// section lies outside the file, a frame record is larger than 8320 bytes or
// too small for its vertices, the skin size is not positive, or a triangle
// refers to a vertex or texture coordinate that doesn't exist, or a frame's
// scale or translation is not finite. `frames` holds the first framesRead
// frames (every frame when it is negative); the others are checked all the
// same, but their vertices are not read.
std::optional<Md2File> ReadMd2(std::span<const uint8_t> bytes, std::string& error, int framesRead = -1);

}  // namespace model
