// Files written by other people's tools (Debian's assimp-testmodels, data
// only): every MD2 and ASE file there is read or refused with a log line.
#include "model/Model.h"
#include "model/Normals.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

using namespace math;

namespace {

namespace fs = std::filesystem;

// Runs the model loaders over a folder of sample files and compares the result with what each file
// says about itself, read separately from its raw bytes or text. FilesBelow picks the files, and
// ExpectSoundFrame checks the loaded geometry for finite normals and sensible bounds. The MD2
// tests also check the blending of two keyframes and the smoothing of normals, while the ASE test
// sorts files into clean ones and known odd ones with an expected log message. The log is
// restarted before a model whose lines are checked, so that they belong to that file alone.
const fs::path kModels = "/usr/share/assimp/models";

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char may hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Extensions are given in lower case with their dot, so ".ase" also finds "X.ASE"; an empty string
// finds files that have no extension. The iterator throws if the folder doesn't exist.
std::vector<fs::path> FilesBelow(const fs::path& dir, const std::vector<std::string>& extensions)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file() &&
            std::find(extensions.begin(), extensions.end(), Lower(entry.path().extension().string())) !=
                extensions.end())
            files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps runs and their traces in the same order.
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    // An empty file inserts nothing and gives an empty string.
    content << in.rdbuf();
    return content.str();
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// ASSERT leaves only this function, at the first bad normal, so a broken mesh doesn't report
// thousands; the caller carries on.
void ExpectFiniteNormals(const model::ModelFrame& frame)
{
    for (const model::ModelFace& face : frame.faces) {
        for (const Vector3& normal : face.normal) ASSERT_TRUE(Finite(normal));
        ASSERT_TRUE(Finite(face.faceNormal));
    }
}

void ExpectSoundFrame(const model::ModelFrame& frame)
{
    ExpectFiniteNormals(frame);
    // Corners 0 and 6 are opposite ends of the bounding box, the lowest and the highest.
    const Vector3 lo = frame.corners[0], hi = frame.corners[6];
    EXPECT_TRUE(Finite(lo) && Finite(hi));
    EXPECT_LE(lo.x, hi.x);
    EXPECT_LE(lo.y, hi.y);
    EXPECT_LE(lo.z, hi.z);
    // The sum lets flat meshes pass: extents 2, 3 and 0 give 5. Only a mesh shrunk to a single
    // point gives 0.
    EXPECT_GT(hi.x - lo.x + hi.y - lo.y + hi.z - lo.z, 0.0f) << "a mesh with some extent";
}

class RealFilesTest : public modeltest::ModelTest {
protected:
    // A fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(fs::is_directory(kModels)) << "install assimp-testmodels (scripts/setup.sh)"; }
};

TEST_F(RealFilesTest, Md2FilesLoadAsTheirHeadersSayAndBlend)
{
    const std::vector<fs::path> files = FilesBelow(kModels / "MD2", {".md2"});
    // Without this an empty folder would pass with nothing checked.
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        const std::string bytes = ReadAll(path);
        // The 17 header integers of 4 bytes each take 68 bytes, so the copy below stays inside the
        // file.
        ASSERT_GE(bytes.size(), 68u);
        int32_t header[17];
        std::memcpy(header, bytes.data(), sizeof header);
        const int32_t vertices = header[6], triangles = header[8], frames = header[10];

        shell::LogStart();
        model::Model model;
        // The drawn vertices are matched with the triangles one for one further down, so no face
        // may be dropped.
        model.cull = false;
        model.LoadMd2(path.c_str(), frames);
        ASSERT_EQ(model.faceCount, triangles);
        ASSERT_EQ(model.frameCount, frames);
        // LogLines has already cut the banner; index 3 is right only because the log was restarted
        // for this file.
        EXPECT_EQ(LogLines()[3], "  Pocet vertex: " + std::to_string(vertices));
        for (const model::ModelFrame& frame : model.frames) ExpectSoundFrame(frame);

        // Halfway between keyframes 1 and 2 every drawn corner lies between the two.
        model.frameTime = 1.5f;
        // DrawnVertices takes the last recorded draw call, so earlier ones are cleared to be sure
        // it comes from this Draw.
        device.ClearCalls();
        model.Draw();
        const std::vector<model::ModelVertex> drawn = modeltest::DrawnVertices(device);
        ASSERT_EQ(drawn.size(), size_t(triangles) * 3);
        for (int i = 0; i < triangles; ++i)
            for (int j = 0; j < 3; ++j) {
                // Reads keyframes 1 and 2, so a file needs at least three. Corner j of triangle i
                // is drawn vertex i * 3 + j: corner 2 of triangle 4 is vertex 14.
                const Vector3 a = model.frames[1].faces[i].position[j], b = model.frames[2].faces[i].position[j];
                const Vector3 p = drawn[i * 3 + j].position;
                EXPECT_NEAR(p.x, (a.x + b.x) / 2, 1e-4f);
                EXPECT_NEAR(p.y, (a.y + b.y) / 2, 1e-4f);
                EXPECT_NEAR(p.z, (a.z + b.z) / 2, 1e-4f);
            }
    }
}

// The grouped smoothing gives the quadratic definition's bits on real figures.
TEST_F(RealFilesTest, GroupedSmoothingMatchesQuadraticOnRealFigures)
{
    for (const fs::path& path : FilesBelow(kModels / "MD2", {".md2"})) {
        SCOPED_TRACE(path.string());
        model::Model model;
        // Loading leaves the normals unsmoothed, so both copies below start from the same data and
        // each is smoothed once, by its own method.
        model.smoothNormals = false;
        model.LoadMd2(path.c_str(), 40);
        ASSERT_EQ(model.frameCount, 40);
        for (int q : {0, 39}) {
            model::ModelFrame grouped = model.frames[q];
            model::ModelFrame quadratic = model.frames[q];
            model.SmoothNormals(grouped);
            model::SmoothNormalsQuadratic(quadratic.faces);
            // Comparing bytes is stricter than comparing floats: a last-bit rounding difference,
            // or 0 against -0, fails. A change to the order of the additions can therefore break
            // this.
            EXPECT_EQ(std::memcmp(grouped.faces.data(), quadratic.faces.data(),
                                  grouped.faces.size() * sizeof(model::ModelFace)),
                      0);
        }
    }
}

// Every ASE file is read, or refused, with a log line that says why.
TEST_F(RealFilesTest, AseFilesAreReadOrRefusedWithALogLine)
{
    // What the log says about the odd ones; every other file loads cleanly.
    const std::map<std::string, std::string> odd = {
        {"ThreeCubesGreen_UTF16BE.ASE", "  chyba: model nema ziadne trojuholniky"},
        {"ThreeCubesGreen_UTF16LE.ASE", "  chyba: model nema ziadne trojuholniky"},
        {"MotionCaptureROM.ase", ": len 1466 z 2016 trojuholnikov"},  // face lines without their smoothing value
        {"empty.ase", "  chyba: model nema ziadne trojuholniky"},
    };
    std::vector<fs::path> files = FilesBelow(kModels / "ASE", {".ase", ""});
    for (const fs::path& path : FilesBelow(kModels / "invalid", {".ase"})) files.push_back(path);
    // Guards against a folder that is missing most of its files.
    ASSERT_GE(files.size(), 15u);
    const std::regex faceCount(R"(\*MESH_NUMFACES\s+(\d+))");

    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        shell::LogStart();
        model::Model model;
        model.InitAse(1, path.c_str());
        model.LoadAseFrame(0, path.c_str());

        const auto found = odd.find(path.filename().string());
        if (found != odd.end()) {
            EXPECT_TRUE(Logged(found->second)) << testing::PrintToString(LogLines());
            // Odd files may have no faces or no extent, so only the normals of whatever was loaded
            // are checked.
            for (const model::ModelFrame& frame : model.frames) ExpectFiniteNormals(frame);
            continue;
        }
        const std::string text = ReadAll(path);
        int expected = 0;
        // A file can hold several objects, each with its own count, and the model joins them:
        // three objects of 12 faces must give 36.
        for (std::sregex_iterator m(text.begin(), text.end(), faceCount), end; m != end; ++m)
            expected += std::stoi((*m)[1]);
        // Keeps a file without any count from passing as 0 equal to 0.
        EXPECT_GT(expected, 0);
        EXPECT_EQ(model.faceCount, expected);
        ASSERT_EQ(model.frames.size(), 1u);
        EXPECT_EQ(model.frames[0].count, expected);
        EXPECT_FALSE(Logged("chyba"));
        ExpectSoundFrame(model.frames[0]);
    }
}

}  // namespace
