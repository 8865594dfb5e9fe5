#pragma once
// What the model tests share: a working folder with a fresh log and a
// headless device, and writers of small ASE and MD2 files.
#include "model/Md2File.h"
#include "model/Model.h"

#include "shell/Graphics.h"
#include "shell/Log.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace modeltest {

// Runs in a temporary folder with a new log.txt, the fixed graphics settings
// and a headless device in g_pD3DDevice.
class ModelTest : public ::testing::Test {
protected:
    ModelTest()
    {
        shell::LogStart();
        shell::g_graphicsSettings = shell::FixedGraphicsSettings();
    }

    // The log's lines after its six-line banner.
    std::vector<std::string> LogLines() const
    {
        std::istringstream in(dir.Read("log.txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        lines.erase(lines.begin(), lines.begin() + std::min<size_t>(6, lines.size()));
        return lines;
    }

    bool Logged(const std::string& part) const
    {
        for (const std::string& line : LogLines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    std::string Write(const std::string& name, const std::string& content) const
    {
        return dir.Write(name, content).string();
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& content) const
    {
        return dir.Write(name, content).string();
    }

    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
    testsupport::HeadlessDevice device;
};

inline void ExpectNear(math::Vector3 actual, math::Vector3 expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// An ASE object in the exporter's layout.
struct AseObjectText {
    std::vector<math::Vector3> vertices;      // written as "*MESH_VERTEX i x y z"
    std::vector<std::array<int, 3>> faces;    // A, B, C
    std::vector<std::array<float, 2>> texVertices;
    std::vector<std::array<int, 3>> texFaces;  // one per face when given

    std::string Text() const
    {
        std::ostringstream out;
        out << "*GEOMOBJECT {\n\t*NODE_NAME \"Box\"\n\t*MESH {\n";
        out << "\t\t*MESH_NUMVERTEX " << vertices.size() << "\n\t\t*MESH_NUMFACES " << faces.size() << "\n";
        out << "\t\t*MESH_VERTEX_LIST {\n";
        for (size_t i = 0; i < vertices.size(); ++i)
            out << "\t\t\t*MESH_VERTEX " << i << "\t" << vertices[i].x << "\t" << vertices[i].y << "\t"
                << vertices[i].z << "\n";
        out << "\t\t}\n\t\t*MESH_FACE_LIST {\n";
        for (size_t i = 0; i < faces.size(); ++i)
            out << "\t\t\t*MESH_FACE " << i << ":    A: " << faces[i][0] << " B: " << faces[i][1]
                << " C: " << faces[i][2] << " AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0\n";
        out << "\t\t}\n";
        if (!texVertices.empty()) {
            out << "\t\t*MESH_NUMTVERTEX " << texVertices.size() << "\n\t\t*MESH_TVERTLIST {\n";
            for (size_t i = 0; i < texVertices.size(); ++i)
                out << "\t\t\t*MESH_TVERT " << i << "\t" << texVertices[i][0] << "\t" << texVertices[i][1]
                    << "\t0.0000\n";
            out << "\t\t}\n\t\t*MESH_NUMTVFACES " << texFaces.size() << "\n\t\t*MESH_TFACELIST {\n";
            for (size_t i = 0; i < texFaces.size(); ++i)
                out << "\t\t\t*MESH_TFACE " << i << "\t" << texFaces[i][0] << "\t" << texFaces[i][1] << "\t"
                    << texFaces[i][2] << "\n";
            out << "\t\t}\n";
        }
        out << "\t}\n\t*PROP_MOTIONBLUR 0\n\t*PROP_CASTSHADOW 1\n}\n";
        return out.str();
    }
};

// A fan of n triangles over n + 2 vertices on a unit grid, with texture vertices.
inline AseObjectText AseStrip(int n, float offset = 0.0f)
{
    AseObjectText object;
    for (int i = 0; i < n + 2; ++i) {
        object.vertices.push_back({offset + float(i / 2), float(i % 2), 0.0f});
        object.texVertices.push_back({float(i) / float(n + 2), 0.5f});
    }
    for (int i = 0; i < n; ++i) {
        object.faces.push_back({i, i + 1, i + 2});
        object.texFaces.push_back({i, i + 1, i + 2});
    }
    return object;
}

inline std::string AseText(const std::vector<AseObjectText>& objects)
{
    std::string text = "*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"test\"\n";
    for (const AseObjectText& object : objects) text += object.Text();
    return text;
}

// An MD2 file laid out header, skins, texture coordinates, triangles, frames;
// the header's offsets follow from the contents unless a test changes them.
struct Md2Builder {
    model::Md2Header header;
    std::vector<model::Md2TexCoord> texCoords;
    std::vector<model::Md2Triangle> triangles;
    struct Frame {
        float scale[3] = {1.0f, 1.0f, 1.0f};
        float translate[3] = {};
        std::vector<std::array<uint8_t, 3>> vertices;
    };
    std::vector<Frame> frames;

    // n frames of `vertexCount` vertices each; vertex v of frame f is packed
    // (v, f + v % 2, v / 2 + f) with scale 1, a zigzag whose triangles (0, 1, 2),
    // (1, 2, 3)... all have an area; skin 256 x 128, texture coordinate v = (16v, 8v).
    static Md2Builder Frames(int n, int vertexCount = 4)
    {
        Md2Builder md2;
        md2.header.skinWidth = 256;
        md2.header.skinHeight = 128;
        for (int v = 0; v < vertexCount; ++v) md2.texCoords.push_back({int16_t(16 * v), int16_t(8 * v)});
        for (int t = 0; t + 2 < vertexCount; ++t)
            md2.triangles.push_back({{int16_t(t), int16_t(t + 1), int16_t(t + 2)},
                                     {int16_t(t), int16_t(t + 1), int16_t(t + 2)}});
        for (int f = 0; f < n; ++f) {
            Frame frame;
            for (int v = 0; v < vertexCount; ++v)
                frame.vertices.push_back({uint8_t(v), uint8_t(f + v % 2), uint8_t(v / 2 + f)});
            md2.frames.push_back(frame);
        }
        md2.Layout();
        return md2;
    }

    // Recomputes counts, sizes and offsets from the contents.
    void Layout()
    {
        header.identifier = 0x32504449;  // "IDP2"
        header.version = 8;
        header.skinCount = 0;
        header.vertexCount = frames.empty() ? 0 : int32_t(frames[0].vertices.size());
        header.frameSize = model::kMd2FrameHeaderSize + model::kMd2PackedVertexSize * header.vertexCount;
        header.texCoordCount = int32_t(texCoords.size());
        header.triangleCount = int32_t(triangles.size());
        header.frameCount = int32_t(frames.size());
        header.skinOffset = model::kMd2HeaderSize;
        header.texCoordOffset = model::kMd2HeaderSize;
        header.triangleOffset = header.texCoordOffset + model::kMd2TexCoordSize * header.texCoordCount;
        header.frameOffset = header.triangleOffset + model::kMd2TriangleSize * header.triangleCount;
        header.commandOffset = header.frameOffset + header.frameSize * header.frameCount;
        header.endOffset = header.commandOffset;
    }

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        auto put = [&out](const void* data, size_t size) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            out.insert(out.end(), bytes, bytes + size);
        };
        put(&header, sizeof header);
        for (const model::Md2TexCoord& texCoord : texCoords) put(&texCoord, sizeof texCoord);
        for (const model::Md2Triangle& triangle : triangles) put(&triangle, sizeof triangle);
        for (const Frame& frame : frames) {
            put(frame.scale, sizeof frame.scale);
            put(frame.translate, sizeof frame.translate);
            const char name[16] = "frame";
            put(name, sizeof name);
            for (const auto& vertex : frame.vertices) {
                put(vertex.data(), 3);
                out.push_back(0);
            }
        }
        return out;
    }
};

// A 24-bit Windows bitmap of ARGB pixels given top row first.
inline std::vector<uint8_t> BmpBytes(int width, int height, const std::vector<uint32_t>& pixels)
{
    const int rowSize = (width * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = uint32_t(rowSize * height);
    std::vector<uint8_t> out = {'B', 'M'};
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    for (uint32_t v : {54 + pixelBytes, 0u, 54u, 40u, uint32_t(width), uint32_t(height)}) put32(v);
    put32(1u | 24u << 16);  // one plane, 24 bits per pixel
    for (uint32_t v : {0u, pixelBytes, 2835u, 2835u, 0u, 0u}) put32(v);
    for (int y = height - 1; y >= 0; --y) {  // stored bottom-up
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixels[size_t(y) * width + x];
            out.insert(out.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
        }
        out.resize(out.size() + size_t(rowSize - width * 3), 0);
    }
    return out;
}

// Every pixel `rgb` except the top left one, which is `corner`.
inline std::vector<uint8_t> BmpBytes(int width, int height, uint32_t rgb, uint32_t corner)
{
    std::vector<uint32_t> pixels(size_t(width) * height, rgb);
    pixels[0] = corner;
    return BmpBytes(width, height, pixels);
}

// The vertices of the last recorded draw call.
inline std::vector<model::ModelVertex> DrawnVertices(const testsupport::HeadlessDevice& device)
{
    const std::vector<platform::DeviceCall> draws = device.CallsNamed("DrawPrimitive");
    if (draws.empty()) return {};
    const std::vector<uint8_t>& bytes = draws.back().vertices;
    std::vector<model::ModelVertex> vertices(bytes.size() / sizeof(model::ModelVertex));
    std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(model::ModelVertex));
    return vertices;
}

}  // namespace modeltest
