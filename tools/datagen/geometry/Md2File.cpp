/*
 * Packs a keyframed mesh into one block of bytes. Each frame first gets its own bounding box; then
 * the corners are quantised in all frames at once, which yields the shared vertices, texture
 * points and triangles. The header comes first but holds the section offsets, so those lists must
 * be complete before anything is written. The sections are then appended in offset order. On
 * failure the reason is set and the caller's bytes are left as they were.
 */
#include "tools/datagen/geometry/Md2File.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

namespace geometry {

namespace {

struct FrameBox {
    Vec3 scale;      // file units per quantisation step
    Vec3 translate;  // the file point of bytes (0, 0, 0)
};

// The point (1, 2, 3) becomes (1, -3, 2), which the loader's (X, Z, -Y) turns back into (1, 2, 3).
Vec3 FilePoint(Vec3 engine) { return {engine.x, -engine.z, engine.y}; }

// Needs at least one triangle, since the search starts from the first corner; FormatMd2 checks
// this before calling.
FrameBox BoxOf(const Mesh& frame)
{
    Vec3 lo = FilePoint(frame.front().corners[0].position), hi = lo;
    for (const Triangle& triangle : frame)
        for (const Corner& corner : triangle.corners) {
            const Vec3 p = FilePoint(corner.position);
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    // The extent is split into 255 steps, so the largest value lands on byte 255. A flat axis gets
    // step 1, because a step of 0 would make Quantise divide by zero; its bytes are then all 0.
    const auto step = [](float extent) { return extent > 0.0f ? extent / 255.0f : 1.0f; };
    return {{step(hi.x - lo.x), step(hi.y - lo.y), step(hi.z - lo.z)}, lo};
}

uint8_t Quantise(float value, float translate, float scale)
{
    // Rounds to the nearest step: with translate -10 and scale 0.2, value 0 gives byte 50. The
    // clamp keeps float error at the ends from wrapping round the byte.
    return uint8_t(std::clamp(std::lround((value - translate) / scale), 0L, 255L));
}

class ByteWriter {
public:
    void Int32(int32_t value) { Raw(&value, 4); }
    void Int16(int16_t value) { Raw(&value, 2); }
    void Float(float value) { Raw(&value, 4); }
    void Byte(uint8_t value) { m_bytes.push_back(value); }
    void Text(const std::string& text, size_t width)
    {
        // Pads with zeros and keeps the last byte zero even when the text is too long: a width of
        // 16 holds 15 characters.
        for (size_t i = 0; i < width; ++i) Byte(i < text.size() && i + 1 < width ? uint8_t(text[i]) : 0);
    }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    // The build targets are little-endian, as the format is.
    void Raw(const void* value, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    std::vector<uint8_t> m_bytes;
};

struct FileTriangle {
    std::array<int16_t, 3> vertex;
    std::array<int16_t, 3> texture;
};

}  // namespace

bool FormatMd2(const Md2Model& model, std::vector<uint8_t>& bytes, std::string& error)
{
    if (model.frames.empty() || model.frames.front().empty() || model.frameNames.size() != model.frames.size()) {
        error = "a model needs at least one frame of triangles and a name per frame";
        return false;
    }
    const size_t triangleCount = model.frames.front().size();
    for (const Mesh& frame : model.frames)
        if (frame.size() != triangleCount) {
            error = "frames differ in their triangles";
            return false;
        }

    std::vector<FrameBox> boxes;
    for (const Mesh& frame : model.frames) boxes.push_back(BoxOf(frame));

    // A vertex is the run of its quantised points over all frames (bytes in a string).
    std::map<std::string, int> vertexIndex;
    std::vector<std::string> vertices;
    // The key has three bytes per frame, so corners that meet in one frame but part in another
    // stay separate vertices.
    const auto vertexOf = [&](size_t t, int k) {
        std::string key;
        for (size_t f = 0; f < model.frames.size(); ++f) {
            const Vec3 p = FilePoint(model.frames[f][t].corners[k].position);
            const FrameBox& box = boxes[f];
            key.push_back(char(Quantise(p.x, box.translate.x, box.scale.x)));
            key.push_back(char(Quantise(p.y, box.translate.y, box.scale.y)));
            key.push_back(char(Quantise(p.z, box.translate.z, box.scale.z)));
        }
        const auto [it, added] = vertexIndex.try_emplace(key, int(vertices.size()));
        if (added) vertices.push_back(key);
        return it->second;
    };
    std::map<std::pair<int, int>, int> textureIndex;
    std::vector<std::pair<int, int>> textures;
    const auto textureOf = [&](const Uv& uv) {
        // With a width of 256, u = 0.5 gives 128 and u = 1 gives 256, the far edge. Values outside
        // 0 to 1 are clamped, so a picture can't repeat.
        const std::pair<int, int> st = {
            int(std::clamp(std::lround(uv.u * float(model.skinWidth)), 0L, long(model.skinWidth))),
            int(std::clamp(std::lround(uv.v * float(model.skinHeight)), 0L, long(model.skinHeight)))};
        const auto [it, added] = textureIndex.try_emplace(st, int(textures.size()));
        if (added) textures.push_back(st);
        return it->second;
    };

    std::vector<FileTriangle> triangles;
    for (size_t t = 0; t < triangleCount; ++t) {
        FileTriangle triangle{};
        for (int k = 0; k < 3; ++k) {
            const int corner = 2 - k;  // the file's first corner is the last one
            triangle.vertex[k] = int16_t(vertexOf(t, corner));
            triangle.texture[k] = int16_t(textureOf(model.frames.front()[t].corners[corner].uv));
        }
        const auto& v = triangle.vertex;
        // Equal indices mean the corners merge in every frame; a triangle that collapses in only
        // some frames stays. A dropped triangle's vertices remain in the list and count toward the
        // limit below.
        if (v[0] != v[1] && v[1] != v[2] && v[2] != v[0]) triangles.push_back(triangle);
    }
    if (vertices.size() > size_t(model::kMd2MaxVertices)) {
        error = "too many vertices for one frame: " + std::to_string(vertices.size());
        return false;
    }

    // Must match what the frame loop below writes: six floats and the name, then four bytes per
    // vertex.
    const int32_t frameBytes = model::kMd2FrameHeaderSize + model::kMd2PackedVertexSize * int32_t(vertices.size());
    const int32_t skinsAt = model::kMd2HeaderSize;
    const int32_t texturesAt = skinsAt + model::kMd2SkinSize;
    const int32_t trianglesAt = texturesAt + model::kMd2TexCoordSize * int32_t(textures.size());
    const int32_t framesAt = trianglesAt + model::kMd2TriangleSize * int32_t(triangles.size());
    const int32_t commandsAt = framesAt + frameBytes * int32_t(model.frames.size());
    const int32_t endAt = commandsAt + 4;  // one empty command list

    ByteWriter out;
    // Little-endian order puts these bytes in the file as IDP2; the 8 after it is the format's
    // version.
    out.Int32('I' | 'D' << 8 | 'P' << 16 | '2' << 24);
    out.Int32(8);
    out.Int32(model.skinWidth);
    out.Int32(model.skinHeight);
    out.Int32(frameBytes);
    out.Int32(1);
    out.Int32(int32_t(vertices.size()));
    out.Int32(int32_t(textures.size()));
    out.Int32(int32_t(triangles.size()));
    // The command list is one word long: the zero written last, which fills the four bytes counted
    // in endAt.
    out.Int32(1);
    out.Int32(int32_t(model.frames.size()));
    out.Int32(skinsAt);
    out.Int32(texturesAt);
    out.Int32(trianglesAt);
    out.Int32(framesAt);
    out.Int32(commandsAt);
    out.Int32(endAt);
    out.Text(model.skinName, model::kMd2SkinSize);
    for (const auto& [s, t] : textures) {
        out.Int16(int16_t(s));
        out.Int16(int16_t(t));
    }
    for (const FileTriangle& triangle : triangles) {
        for (int16_t v : triangle.vertex) out.Int16(v);
        for (int16_t t : triangle.texture) out.Int16(t);
    }
    for (size_t f = 0; f < model.frames.size(); ++f) {
        const FrameBox& box = boxes[f];
        out.Float(box.scale.x);
        out.Float(box.scale.y);
        out.Float(box.scale.z);
        out.Float(box.translate.x);
        out.Float(box.translate.y);
        out.Float(box.translate.z);
        out.Text(model.frameNames[f], model::kMd2FrameNameSize);
        // Frame f's bytes start at 3 * f in each key, so frame 2 reads bytes 6 to 8.
        for (const std::string& vertex : vertices) {
            out.Byte(uint8_t(vertex[3 * f]));
            out.Byte(uint8_t(vertex[3 * f + 1]));
            out.Byte(uint8_t(vertex[3 * f + 2]));
            out.Byte(0);  // normal index: the engine derives its own normals
        }
    }
    out.Int32(0);
    bytes = std::move(out.Bytes());
    return true;
}

}  // namespace geometry
