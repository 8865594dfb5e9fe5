/*
 * Turns scene text, ASE text and MD2 bytes into faces that tests can measure, and answers segment
 * queries on a scene. The two text readers pull words from a Tokens scanner and ReadMd2 pulls
 * numbers from ByteReader; all three stop at the first problem and return its description, leaving
 * the output partly filled. A scene goes through ReadScene, then BuildOctree, then SegmentQuery.
 * The tree stores face indices rather than faces, so the same unchanged scene must be passed along
 * with it.
 */
#include "tools/tests/GeometryReaders.h"

#include "math/Geometry.h"
#include "math/MathUtil.h"
#include "model/AseLayout.h"
#include "model/Md2Layout.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace math;

namespace geometry_test {

// The cross product's arguments stand in the reverse order of the formula noted beside it;
// swapping them would flip the normal. For the same corner order this normal points opposite to
// SceneFaceNormal.
Vector3 ModelFaceNormal(const LoadedFace& face)
{
    const auto& p = face.position;
    Vector3 n = Vec3Cross(Vec3Subtract(p[0], p[1]), Vec3Subtract(p[2], p[1]));  // (P2 - P1) x (P0 - P1)
    return Vec3Normalize(n);
}

Vector3 SceneFaceNormal(const LoadedFace& face)
{
    const Plane plane = PlaneFromPoints(face.position[0], face.position[1], face.position[2]);
    return {plane.a, plane.b, plane.c};
}

namespace {

// Splits text at white space. A failure is remembered and never cleared, so a caller can read a
// whole record and ask Failed() once at its end. The text is viewed, not copied, and must outlive
// the scanner and the views that Next() returns.
class Tokens {
public:
    explicit Tokens(std::string_view text) : m_text(text) {}
    // Skips blanks first, so that a trailing newline still counts as the end.
    bool AtEnd()
    {
        SkipBlanks();
        return m_position >= m_text.size();
    }
    // At the end of the text this returns an empty view and marks the scanner failed.
    std::string_view Next()
    {
        SkipBlanks();
        const size_t start = m_position;
        // The cast is needed because std::isspace is undefined for negative char values.
        while (m_position < m_text.size() && !std::isspace(static_cast<unsigned char>(m_text[m_position])))
            ++m_position;
        if (start == m_position) m_failed = true;
        return m_text.substr(start, m_position - start);
    }
    // The whole token must be a number: "12" gives 12, while "12x" and "1.5" set the failure flag.
    // The token is copied because strtol needs a terminating zero.
    int Integer()
    {
        const std::string token(Next());
        char* end = nullptr;
        const long value = std::strtol(token.c_str(), &end, 10);
        if (token.empty() || *end != '\0') m_failed = true;
        return int(value);
    }
    float Real()
    {
        const std::string token(Next());
        char* end = nullptr;
        const float value = std::strtof(token.c_str(), &end);
        if (token.empty() || *end != '\0') m_failed = true;
        return value;
    }
    // The label is dropped without being compared, so a field is known by its place in the record
    // alone. The label must be a single word.
    int LabeledInteger()
    {
        Next();
        return Integer();
    }
    float LabeledReal()
    {
        Next();
        return Real();
    }
    bool Failed() const { return m_failed; }

private:
    void SkipBlanks()
    {
        while (m_position < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_position]))) ++m_position;
    }
    std::string_view m_text;
    size_t m_position = 0;
    bool m_failed = false;
};

}  // namespace

std::string ReadScene(std::string_view text, SceneRecord& scene)
{
    Tokens tokens(text);
    scene.minPolygonsInNode = tokens.LabeledInteger();
    const int groupCount = tokens.LabeledInteger();
    const int faceCount = tokens.LabeledInteger();
    // Negative counts must be refused before the resizing below, where the conversion to size_t
    // would make them huge.
    if (tokens.Failed() || groupCount < 0 || faceCount < 0) return "bad header";
    scene.groups.assign(size_t(groupCount), {});
    scene.faces.assign(size_t(faceCount), {});
    for (int g = 0; g < groupCount; ++g) {
        tokens.Next();
        const int index = tokens.LabeledInteger();
        // Slots start with index -1, so a value of 0 or more means the index was already given.
        // With as many records as slots and no repeats, all slots are filled when the loop ends:
        // for 3 groups, the indices 0, 2, 2 fail at the third.
        if (tokens.Failed() || index < 0 || index >= groupCount || scene.groups[size_t(index)].index >= 0)
            return "bad group index " + std::to_string(index);
        SceneGroupRecord& group = scene.groups[size_t(index)];
        group.index = index;
        const int textureCount = tokens.LabeledInteger();
        group.frameDuration = tokens.LabeledReal();
        // Stopping on failure keeps a large count in a truncated text from adding empty names
        // until the count runs out.
        for (int t = 0; t < textureCount && !tokens.Failed(); ++t) {
            tokens.LabeledInteger();
            group.textures.emplace_back(tokens.Next());
        }
        group.blendMode = tokens.LabeledInteger();
        group.textureMode = tokens.LabeledInteger();
        group.materialKind = tokens.LabeledInteger();
        group.noCollision = tokens.LabeledInteger();
        group.specular = tokens.LabeledInteger();
        group.smoothNormals = tokens.LabeledInteger();
        if (tokens.Failed()) return "group " + std::to_string(index) + " is cut short";
    }
    for (int f = 0; f < faceCount; ++f) {
        tokens.Next();
        const int index = tokens.LabeledInteger();
        if (tokens.Failed() || index < 0 || index >= faceCount || scene.faces[size_t(index)].index >= 0)
            return "bad face index " + std::to_string(index);
        SceneFaceRecord& face = scene.faces[size_t(index)];
        face.index = index;
        face.group = tokens.LabeledInteger();
        // QueryNode uses this number to index the groups without checking it again.
        if (face.group < 0 || face.group >= groupCount) return "face " + std::to_string(index) + " names no group";
        for (int k = 0; k < 3; ++k) {
            face.face.position[k].x = tokens.Real();
            face.face.position[k].y = tokens.Real();
            face.face.position[k].z = tokens.Real();
            face.face.uv[k].u = tokens.Real();
            face.face.uv[k].v = tokens.Real();
        }
        if (tokens.Failed()) return "face " + std::to_string(index) + " is cut short";
        // The plane is not part of the text but derived from the corners, whose order therefore
        // decides which way it faces.
        face.plane = PlaneFromPoints(face.face.position[0], face.face.position[1], face.face.position[2]);
    }
    if (!tokens.AtEnd()) return "text after the last face";
    return {};
}

namespace {

// The box of an edge is larger than the edge, so a node may list a face that does not pass through
// it. That costs an extra test in QueryNode but gives no false hit.
bool FaceTouchesNode(const OctreeNode& node, const LoadedFace& face)
{
    const auto& p = face.position;
    return BoxesOverlap(p[0], p[1], node.min, node.max) || BoxesOverlap(p[1], p[2], node.min, node.max) ||
           BoxesOverlap(p[2], p[0], node.min, node.max);
}

// Tests all faces of the scene against the node, not just those of its parent. Split nodes keep
// their lists too, though QueryNode reads the lists of leaves alone.
void BuildNode(const SceneRecord& scene, OctreeNode& node)
{
    for (const SceneFaceRecord& face : scene.faces)
        if (FaceTouchesNode(node, face.face)) node.faces.push_back(face.index);
    const Vector3 c = {(node.min.x + node.max.x) / 2.0f, (node.min.y + node.max.y) / 2.0f,
                       (node.min.z + node.max.z) / 2.0f};
    // Despite its name the limit is compared with a length, the node's half-width. With a limit of
    // 10 and a root half-width of 75, nodes of 75, 37.5 and 18.75 split and those of 9.375 stay
    // leaves, which is depth 3. The limit must be above 0 for size to end the splitting.
    if (float(scene.minPolygonsInNode) > c.x - node.min.x || node.faces.empty()) return;
    node.leaf = false;
    // Children: x low/high, y low/high, z high/low, in the engine's order.
    static constexpr int kHighX[8] = {0, 1, 0, 1, 0, 1, 0, 1};
    static constexpr int kHighY[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    static constexpr int kHighZ[8] = {1, 1, 0, 0, 1, 1, 0, 0};
    for (int i = 0; i < 8; ++i) {
        auto child = std::make_unique<OctreeNode>();
        // For a node from 0 to 8 on each axis, child 0 spans x 0 to 4, y 0 to 4, z 4 to 8, and
        // child 3 spans x 4 to 8, y 0 to 4, z 0 to 4.
        child->min = {kHighX[i] ? c.x : node.min.x, kHighY[i] ? c.y : node.min.y, kHighZ[i] ? c.z : node.min.z};
        child->max = {kHighX[i] ? node.max.x : c.x, kHighY[i] ? node.max.y : c.y, kHighZ[i] ? node.max.z : c.z};
        BuildNode(scene, *child);
        // A split node gets all eight children, which is why QueryNode and OctreeDepth dereference
        // them without a null check.
        node.children[size_t(i)] = std::move(child);
    }
}

// Carries the best hit so far through the whole descent. A face listed in several leaves is tested
// again in each, which does no harm because a later hit must be strictly nearer to replace the
// earlier one.
void QueryNode(const SceneRecord& scene, const OctreeNode& node, Vector3 a, Vector3 b, SegmentHit& hit)
{
    if (!BoxesOverlap(a, b, node.min, node.max)) return;
    if (!node.leaf) {
        for (const auto& child : node.children) QueryNode(scene, *child, a, b, hit);
        return;
    }
    for (const int index : node.faces) {
        const SceneFaceRecord& face = scene.faces[size_t(index)];
        if (scene.groups[size_t(face.group)].noCollision != 0) continue;
        Vector3 p;
        if (!SegmentPlaneIntersection(face.plane, a, b, &p)) continue;
        const auto& c = face.face.position;
        // From a point inside the triangle the three corner pairs span a full turn, about 6.283.
        // From a point of the plane outside it the sum is smaller.
        const float sum = AngleAtPoint(p, c[0], c[1]) + AngleAtPoint(p, c[1], c[2]) + AngleAtPoint(p, c[2], c[0]);
        // Written as a negated range so that a NaN sum is rejected as well.
        if (!(sum > 6.2f && sum < 6.35f)) continue;
        if (!hit.found || Vec3Distance(a, p) < Vec3Distance(a, hit.point))
            hit = {true, p, {face.plane.a, face.plane.b, face.plane.c}, index};
    }
}

}  // namespace

std::unique_ptr<OctreeNode> BuildOctree(const SceneRecord& scene)
{
    Vector3 lo = {10000.0f, 10000.0f, 10000.0f}, hi = {-10000.0f, -10000.0f, -10000.0f};
    for (const SceneFaceRecord& face : scene.faces)
        for (const Vector3& p : face.face.position) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    const Vector3 c = {(lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f, (lo.z + hi.z) / 2.0f};
    // The largest half-extent is used on all axes, making the root a cube: a scene of 160 x 20 x
    // 120 gets h = 80. BuildNode relies on this when it measures x alone.
    const float h = std::max({hi.x - c.x, hi.y - c.y, hi.z - c.z});
    auto root = std::make_unique<OctreeNode>();
    root->min = {c.x - h, c.y - h, c.z - h};
    root->max = {c.x + h, c.y + h, c.z + h};
    BuildNode(scene, *root);
    return root;
}

int OctreeDepth(const OctreeNode& node)
{
    int depth = 0;
    if (!node.leaf)
        for (const auto& child : node.children) depth = std::max(depth, 1 + OctreeDepth(*child));
    return depth;
}

// Nearest means nearest to `a`, so exchanging the end points can give a different face.
SegmentHit SegmentQuery(const SceneRecord& scene, const OctreeNode& root, Vector3 a, Vector3 b)
{
    SegmentHit hit;
    QueryNode(scene, root, a, b, hit);
    return hit;
}

// Skips words until an object starts, then acts on the keywords it knows and ignores the others.
// Faces are added to those already in `faces`. Counts must precede the entries they size, and
// vertices must precede faces, because positions are copied into a face at once.
std::string ReadAse(std::string_view text, std::vector<LoadedFace>& faces)
{
    Tokens tokens(text);
    while (!tokens.AtEnd()) {
        if (tokens.Next() != model::kAseObject) continue;
        std::vector<Vector3> positions;
        std::vector<DrawnUv> textures;
        int objectFaces = 0;
        const size_t first = faces.size();
        for (;;) {
            if (tokens.AtEnd()) return "an object without *PROP_MOTIONBLUR";
            const std::string_view token = tokens.Next();
            if (token == model::kAseVertexCount) {
                positions.assign(size_t(std::max(0, tokens.Integer())), {});
            } else if (token == model::kAseTexVertexCount) {
                textures.assign(size_t(std::max(0, tokens.Integer())), {});
            } else if (token == model::kAseFaceCount) {
                objectFaces = tokens.Integer();
            } else if (token == model::kAseVertex) {
                const int i = tokens.Integer();
                const float x = tokens.Real(), y = tokens.Real(), z = tokens.Real();
                if (i < 0 || size_t(i) >= positions.size()) return "vertex index out of range";
                // Exchanges y and z: (1, 2, 3) becomes (1, 3, 2).
                positions[size_t(i)] = {x, z, y};
            } else if (token == model::kAseFace) {
                tokens.Next();
                int abc[3];
                for (int& index : abc) {
                    tokens.Next();
                    index = tokens.Integer();
                    if (index < 0 || size_t(index) >= positions.size()) return "face corner out of range";
                }
                // In the usual ASE face line these are three labelled edge flags, the smoothing
                // keyword with its value and the material keyword with its value. They are dropped
                // by count, so all ten must be present.
                for (int dropped = 0; dropped < 10; ++dropped) tokens.Next();
                LoadedFace face;
                // Corners are reversed here and again for the texture faces; changing one place
                // alone would pair positions with the wrong coordinates.
                face.position = {positions[size_t(abc[2])], positions[size_t(abc[1])], positions[size_t(abc[0])]};
                faces.push_back(face);
            } else if (token == model::kAseTexVertex) {
                const int i = tokens.Integer();
                const float u = tokens.Real(), v = tokens.Real();
                tokens.Real();
                if (i < 0 || size_t(i) >= textures.size()) return "texture vertex index out of range";
                textures[size_t(i)] = {u, -v};  // v is drawn negated
            } else if (token == model::kAseTexFace) {
                const int f = tokens.Integer();
                int abc[3];
                for (int& index : abc) {
                    index = tokens.Integer();
                    if (index < 0 || size_t(index) >= textures.size()) return "texture face corner out of range";
                }
                // Counts back from the end of the list, which is right once all of this object's
                // faces are read: with 20 earlier faces and 12 of its own, texture face 3 goes to
                // 32 - 12 + 3 = 23. If the unsigned subtraction wraps, the huge slot is refused
                // below.
                const size_t slot = faces.size() - size_t(objectFaces) + size_t(f);
                if (f < 0 || f >= objectFaces || slot < first || slot >= faces.size())
                    return "texture face before its face";
                faces[slot].uv = {textures[size_t(abc[2])], textures[size_t(abc[1])], textures[size_t(abc[0])]};
            } else if (token == model::kAseObjectEnd) {
                break;
            }
            if (tokens.Failed()) return "a record is cut short";
        }
        if (faces.size() - first != size_t(objectFaces)) return "face count differs from *MESH_NUMFACES";
    }
    return {};
}

namespace {

// Reads numbers in sequence from a byte array it refers to but does not own. A read past the end
// yields 0 and still advances.
class ByteReader {
public:
    ByteReader(const std::vector<uint8_t>& bytes, size_t at) : m_bytes(bytes), m_at(at) {}
    // Subtracts instead of adding `size` to the position, so that a large size cannot overflow.
    bool Has(size_t size) const { return m_at <= m_bytes.size() && m_bytes.size() - m_at >= size; }
    int32_t Int32() { return Take<int32_t>(); }
    int16_t Int16() { return Take<int16_t>(); }
    float Float() { return Take<float>(); }
    uint8_t Byte() { return Take<uint8_t>(); }
    void Skip(size_t size) { m_at += size; }

private:
    // Copies with memcpy because a table may start at an unaligned offset. Bytes are taken in the
    // machine's own order, which must be little-endian like MD2.
    template <class T>
    T Take()
    {
        T value{};
        if (Has(sizeof(T))) std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return value;
    }
    const std::vector<uint8_t>& m_bytes;
    size_t m_at;
};

}  // namespace

// Checks the header and table bounds first, then reads texture coordinates and frames, and
// triangles last because they refer to both. Vertices and triangles are appended, so pass a fresh
// record.
std::string ReadMd2(const std::vector<uint8_t>& bytes, Md2Record& model)
{
    ByteReader header(bytes, 0);
    if (!header.Has(model::kMd2HeaderSize)) return "no header";
    int32_t h[model::kMd2HeaderFields];
    for (int32_t& value : h) value = header.Int32();
    model.skinWidth = h[2];
    model.skinHeight = h[3];
    model.frameSize = h[4];
    model.vertexCount = h[6];
    const int32_t stCount = h[7], triangleCount = h[8], frameCount = h[10];
    // The skin sizes are divisors below, and a frame must have room for its header and all its
    // vertices.
    if (model.skinWidth <= 0 || model.skinHeight <= 0 || stCount < 0 || triangleCount < 0 || frameCount < 0 ||
        model.vertexCount < 0 || model.frameSize < model::kMd2FrameHeaderSize + model::kMd2PackedVertexSize * model.vertexCount)
        return "bad counts";
    // Works in 64 bits so that a large offset plus a table size cannot overflow.
    const auto fits = [&](int32_t offset, int64_t size) {
        return offset >= 0 && int64_t(offset) + size <= int64_t(bytes.size());
    };
    if (!fits(h[11], int64_t(model::kMd2SkinSize) * h[5]) || !fits(h[12], int64_t(model::kMd2TexCoordSize) * stCount) ||
        !fits(h[13], int64_t(model::kMd2TriangleSize) * triangleCount) ||
        !fits(h[14], int64_t(model.frameSize) * frameCount))
        return "a table leaves the file";

    std::vector<DrawnUv> st;
    ByteReader stReader(bytes, size_t(h[12]));
    for (int i = 0; i < stCount; ++i) {
        const int16_t s = stReader.Int16(), t = stReader.Int16();
        // Turns texels into fractions of the skin: 64 on a skin 256 wide gives 0.25.
        st.push_back({float(s) / float(model.skinWidth), float(t) / float(model.skinHeight)});
    }
    ByteReader frameReader(bytes, size_t(h[14]));
    for (int f = 0; f < frameCount; ++f) {
        float scale[3], translate[3];
        for (float& s : scale) s = frameReader.Float();
        for (float& t : translate) t = frameReader.Float();
        frameReader.Skip(model::kMd2FrameNameSize);
        std::vector<Vector3> vertices;
        for (int v = 0; v < model.vertexCount; ++v) {
            const float x = frameReader.Byte() * scale[0] + translate[0];
            const float y = frameReader.Byte() * scale[1] + translate[1];
            const float z = frameReader.Byte() * scale[2] + translate[2];
            // The fourth byte of a packed vertex is its normal index, which is not kept.
            frameReader.Byte();
            // A rotation from z up to y up, without mirroring: (1, 2, 3) becomes (1, 3, -2).
            vertices.push_back({x, z, -y});
        }
        // A frame may be larger than its contents; the rest is skipped so that the next frame
        // starts in the right place.
        frameReader.Skip(size_t(model.frameSize - model::kMd2FrameHeaderSize - model::kMd2PackedVertexSize * model.vertexCount));
        model.vertices.push_back(std::move(vertices));
    }
    ByteReader triangleReader(bytes, size_t(h[13]));
    model.frames.assign(size_t(frameCount), {});
    for (int i = 0; i < triangleCount; ++i) {
        int16_t v[3], t[3];
        for (int16_t& index : v) index = triangleReader.Int16();
        for (int16_t& index : t) index = triangleReader.Int16();
        for (int k = 0; k < 3; ++k)
            if (v[k] < 0 || v[k] >= model.vertexCount || t[k] < 0 || t[k] >= stCount) return "index out of range";
        // The same reversal is applied to vertex indices, positions and texture coordinates, so
        // corner k means the same corner in all three.
        model.triangleVertices.push_back({v[2], v[1], v[0]});
        // Adds the triangle to all frames, so a face index names the same triangle in each of
        // them.
        for (int f = 0; f < frameCount; ++f) {
            const std::vector<Vector3>& p = model.vertices[size_t(f)];
            LoadedFace face;
            face.position = {p[size_t(v[2])], p[size_t(v[1])], p[size_t(v[0])]};
            face.uv = {st[size_t(t[2])], st[size_t(t[1])], st[size_t(t[0])]};
            model.frames[size_t(f)].push_back(face);
        }
    }
    return {};
}

// A file that cannot be opened gives an empty string, which ReadScene reports as a bad header but
// ReadAse accepts as a file without objects.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file that cannot be opened gives no bytes, which ReadMd2 reports as a missing header.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace geometry_test
