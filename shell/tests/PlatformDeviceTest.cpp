// The device's own bookkeeping: Direct3D's initial states, lifetimes, and the
// text writer's record in headless mode.
#include "shell/platform/d3dx9.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

TEST(PlatformDevice, StatesNeverSetReadAsDirect3DsDefaults)
{
    testsupport::HeadlessDevice headless;
    IDirect3DDevice9& device = headless.Device();
    const std::pair<D3DRENDERSTATETYPE, DWORD> renderStates[] = {
        {D3DRS_LIGHTING, TRUE},          {D3DRS_CULLMODE, D3DCULL_CCW},    {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_FILLMODE, D3DFILL_SOLID}, {D3DRS_AMBIENT, 0},
    };
    for (const auto& [state, expected] : renderStates) {
        // None of the defaults is 12345, so a call that leaves the value unwritten fails the
        // comparison.
        DWORD value = 12345;
        device.GetRenderState(state, &value);
        EXPECT_EQ(value, expected) << "render state " << state;
    }
    DWORD filter = 12345;
    device.GetSamplerState(1, D3DSAMP_MINFILTER, &filter);
    EXPECT_EQ(filter, DWORD(D3DTEXF_POINT));
    // The variable still holds the point filter from the call before, so this one has to write its
    // own answer.
    device.GetSamplerState(0, D3DSAMP_MIPFILTER, &filter);
    EXPECT_EQ(filter, DWORD(D3DTEXF_NONE));
}

TEST(PlatformDevice, ResourcesMayBeReleasedAfterTheDevice)
{
    SetDeviceMode(DeviceMode::Headless);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &params, &device), D3D_OK);
    // Set back this early so that a failed assertion further down cannot leave later tests in
    // headless mode. The device already made goes on being used.
    SetDeviceMode(DeviceMode::OpenGL);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(CreateTextureFromTexels(device, 1, 1, 1, {0xFFFFFFFF}, &texture), D3D_OK);
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(24, D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
    HFONT systemFont = CreateFontA(18, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFont(device, systemFont, &font), D3D_OK);
    // The font must not depend on the system font's handle once it is created.
    DeleteObject(systemFont);

    // The order of the program's shutdown: the device first, its owners' objects later.
    device->Release();
    d3d->Release();
    // Release returns the references left. Zero shows that this was the last one, and that letting
    // the object go works without its device.
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(font->Release(), 0u);
}

TEST(PlatformDevice, HeadlessTextIsRecordedWithItsRectangleAndColour)
{
    testsupport::HeadlessDevice headless;
    HFONT systemFont = CreateFontA(18, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFont(&headless.Device(), systemFont, &font), D3D_OK);
    DeleteObject(systemFont);
    RECT rect{140, 580, 800, 600};
    // The length -1 means the text runs to its terminating zero. The result is the height of the
    // text, here one line of 18.
    EXPECT_EQ(font->DrawTextA(nullptr, "Fusewick", -1, &rect, 0, 0xFFFFFFFF), 18);
    font->DrawTextA(nullptr, "Fusewick", 4, &rect, 0, 0x80FF0000);
    const auto calls = headless.CallsNamed("DrawTextA");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "Fusewick");
    // The four edges of the rectangle come first, then the colour. A double holds any 32-bit value
    // exactly.
    EXPECT_EQ(calls[0].args, (std::vector<double>{140, 580, 800, 600, double(0xFFFFFFFFu)}));
    // A length of 4 records just the first four characters.
    EXPECT_EQ(calls[1].text, "Fuse");
    EXPECT_EQ(calls[1].args.back(), double(0x80FF0000u));
    font->Release();
}

// Six vertices of 16 bytes (XYZ | DIFFUSE, the colour naming the vertex) and
// twelve 16-bit indices, bound on a headless device.
class IndexedDrawTest : public ::testing::Test {
public:  // the cases of a table reach in
    struct Vertex {
        float x, y, z;
        D3DCOLOR diffuse;
    };
    static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

    void SetUp() override
    {
        ASSERT_EQ(device.CreateVertexBuffer(6 * sizeof(Vertex), 0, kFvf, D3DPOOL_DEFAULT, &vertices, nullptr), D3D_OK);
        void* locked = nullptr;
        ASSERT_EQ(vertices->Lock(0, 0, &locked, 0), D3D_OK);
        // The low byte of the colour is the vertex's number, so vertex 3 has the colour FF000003
        // and can be recognised in a record.
        for (int k = 0; k < 6; ++k) static_cast<Vertex*>(locked)[k] = {float(k), 0, 0, 0xFF000000u + DWORD(k)};
        vertices->Unlock();
        ASSERT_EQ(device.CreateIndexBuffer(12 * 2, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices, nullptr), D3D_OK);
        // As a list these are the triangles 0 1 2, 2 1 3, 3 4 5 and 0 0 0. The tests below count
        // on these values and their places.
        WriteIndices({0, 1, 2, 2, 1, 3, 3, 4, 5, 0, 0, 0});
        device.SetStreamSource(0, vertices, 0, sizeof(Vertex));
        device.SetIndices(indices);
        device.SetFVF(kFvf);
        // Creating and binding the buffers is not part of what a test looks at.
        headless.ClearCalls();
    }
    void TearDown() override
    {
        if (indices) indices->Release();
        if (vertices) vertices->Release();
        // Cleared because one test calls TearDown and SetUp itself. If such a SetUp stops halfway,
        // the next TearDown must not release a buffer twice.
        indices = nullptr;
        vertices = nullptr;
    }

    // The position is counted in indices and the lock in bytes, two for each index: one value at
    // position 1 covers bytes 2 and 3.
    void WriteIndices(const std::vector<uint16_t>& values, UINT first = 0)
    {
        void* locked = nullptr;
        ASSERT_EQ(indices->Lock(first * 2, UINT(values.size() * 2), &locked, 0), D3D_OK);
        std::memcpy(locked, values.data(), values.size() * 2);
        indices->Unlock();
    }

    std::vector<std::string> Reports()
    {
        std::vector<std::string> lines;
        // Each call takes one line out of the device, so a second Reports returns only what was
        // added since.
        for (std::string line; device.TakeReport(line);) lines.push_back(line);
        return lines;
    }

    testsupport::HeadlessDevice headless;
    // Bound to the device inside headless, which must therefore be declared first.
    IDirect3DDevice9& device = headless.Device();
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
};

// Every argument and every index read is checked before anything is drawn:
// a refused draw records nothing and leaves one line for the log.
TEST_F(IndexedDrawTest, DrawsThatWouldReadPastABufferAreRefusedWithALine)
{
    // One draw that must fail: prepare spoils the fixture's bindings or indices, the numbers are
    // the arguments of the draw, and line is the exact report expected.
    struct Case {
        const char* name;
        std::function<void(IndexedDrawTest&)> prepare;
        D3DPRIMITIVETYPE type;
        INT base;
        UINT minIndex, numVertices, startIndex, primitives;
        const char* line;
    };
    const auto nothing = [](IndexedDrawTest&) {};
    // A list reads 3 indices a triangle and a strip 2 more than its triangles, so 11 strip
    // triangles need 13 of the 12 there are. The two wrapping rows would both seem to end at 2 in
    // 32 bits: FFFFFFFF + 3, and 55555556 x 3 = 4294967298. The vertices run from base + minIndex
    // for numVertices, so base -1 with 6 vertices means -1 to 4. A stream offset of 16 leaves (96
    // - 16) / 16 = 5 vertices. The last three rows pass these checks and fail on an index value
    // itself.
    const Case cases[] = {
        {"no index buffer", [](IndexedDrawTest& t) { t.device.SetIndices(nullptr); }, D3DPT_TRIANGLELIST, 0, 0, 6, 0, 1,
         "chyba: DrawIndexedPrimitive bez index buffra"},
        {"no vertex buffer", [](IndexedDrawTest& t) { t.device.SetStreamSource(0, nullptr, 0, 16); }, D3DPT_TRIANGLELIST,
         0, 0, 6, 0, 1, "chyba: DrawIndexedPrimitive bez vertex buffra"},
        {"stride 0", [](IndexedDrawTest& t) { t.device.SetStreamSource(0, t.vertices, 0, 0); }, D3DPT_TRIANGLELIST, 0,
         0, 6, 0, 1, "chyba: DrawIndexedPrimitive: vrcholy s krokom 0"},
        {"unknown primitive", nothing, D3DPRIMITIVETYPE(9), 0, 0, 6, 0, 1,
         "chyba: DrawIndexedPrimitive: neznamy druh primitiv 9"},
        {"no primitives", nothing, D3DPT_TRIANGLELIST, 0, 0, 6, 0, 0, "chyba: DrawIndexedPrimitive: ziadne primitiva"},
        {"no vertices", nothing, D3DPT_TRIANGLELIST, 0, 0, 0, 0, 1, "chyba: DrawIndexedPrimitive: ziadne vrcholy"},
        {"last triangle past the indices", nothing, D3DPT_TRIANGLELIST, 0, 0, 6, 10, 1,
         "chyba: DrawIndexedPrimitive: indexy 10 az 12 su za koncom index buffra (12 indexov)"},
        {"strip one index too long", nothing, D3DPT_TRIANGLESTRIP, 0, 0, 6, 0, 11,
         "chyba: DrawIndexedPrimitive: indexy 0 az 12 su za koncom index buffra (12 indexov)"},
        {"start index that wraps in 32 bits", nothing, D3DPT_TRIANGLELIST, 0, 0, 6, 0xFFFFFFFFu, 1,
         "chyba: DrawIndexedPrimitive: indexy 4294967295 az 4294967297 su za koncom index buffra (12 indexov)"},
        {"index count that wraps in 32 bits", nothing, D3DPT_TRIANGLELIST, 0, 0, 6, 0, 0x55555556u,
         "chyba: DrawIndexedPrimitive: indexy 0 az 4294967297 su za koncom index buffra (12 indexov)"},
        {"base before the buffer", nothing, D3DPT_TRIANGLELIST, -1, 0, 6, 0, 1,
         "chyba: DrawIndexedPrimitive: vrcholy -1 az 4 su mimo vertex buffra (6 vrcholov)"},
        {"one vertex more than the buffer", nothing, D3DPT_TRIANGLELIST, 0, 0, 7, 0, 1,
         "chyba: DrawIndexedPrimitive: vrcholy 0 az 6 su mimo vertex buffra (6 vrcholov)"},
        {"base moves the vertices past the end", nothing, D3DPT_TRIANGLELIST, 1, 0, 6, 0, 1,
         "chyba: DrawIndexedPrimitive: vrcholy 1 az 6 su mimo vertex buffra (6 vrcholov)"},
        {"stream offset leaves five vertices",
         [](IndexedDrawTest& t) { t.device.SetStreamSource(0, t.vertices, 16, 16); }, D3DPT_TRIANGLELIST, 0, 0, 6, 0, 1,
         "chyba: DrawIndexedPrimitive: vrcholy 0 az 5 su mimo vertex buffra (5 vrcholov)"},
        {"index above the vertices named", nothing, D3DPT_TRIANGLELIST, 0, 0, 5, 6, 1,
         "chyba: DrawIndexedPrimitive: index 5 (na mieste 8) je mimo vrcholov 0 az 4"},
        {"index below the vertices named", nothing, D3DPT_TRIANGLELIST, 0, 1, 5, 0, 1,
         "chyba: DrawIndexedPrimitive: index 0 (na mieste 0) je mimo vrcholov 1 az 5"},
        {"index far past the buffer", [](IndexedDrawTest& t) { t.WriteIndices({60000}, 1); }, D3DPT_TRIANGLELIST, 0, 0,
         6, 0, 1, "chyba: DrawIndexedPrimitive: index 60000 (na mieste 1) je mimo vrcholov 0 az 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so the first round releases those buffers
        // before making new ones.
        TearDown();
        SetUp();  // fresh buffers, bound
        c.prepare(*this);
        // Whatever prepare called on the device must not count as part of the draw.
        headless.ClearCalls();
        EXPECT_EQ(device.DrawIndexedPrimitive(c.type, c.base, c.minIndex, c.numVertices, c.startIndex, c.primitives),
                  D3DERR_INVALIDCALL);
        EXPECT_TRUE(headless.CallsNamed("DrawIndexedPrimitive").empty());
        // The device lives through all cases and reports the same line just once, so every case
        // needs a line of its own. A repeated one would find no report here.
        EXPECT_EQ(Reports(), std::vector<std::string>{c.line});
    }
}

// The checks read only the indices drawn, and a draw that keeps to its
// vertices goes through even when other indices of the buffer would not.
TEST_F(IndexedDrawTest, OnlyTheIndicesDrawnAreChecked)
{
    // Spoils the last index of the buffer, at place 11.
    WriteIndices({60000}, 11);
    // Reads 0 1 2 2 1 3, all within vertices 0 to 3.
    EXPECT_EQ(device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    // Reads 3 4 5, exactly the three vertices named from 3 on.
    EXPECT_EQ(device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 3, 6, 1), D3D_OK);
    // Reads places 9 to 11 and so meets the 60000.
    EXPECT_EQ(device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 9, 1), D3DERR_INVALIDCALL);
    WriteIndices({0}, 11);  // a write makes the next draw look again
    EXPECT_EQ(device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 9, 1), D3D_OK);
    EXPECT_EQ(headless.CallsNamed("DrawIndexedPrimitive").size(), 3u);
    EXPECT_EQ(Reports().size(), 1u);
}

// A refusal repeated (every frame, say) is reported once.
TEST_F(IndexedDrawTest, EachRefusalIsReportedOnce)
{
    for (int frame = 0; frame < 3; ++frame) {
        device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 7, 0, 1);
        // Two different refusals alternate, so remembering only the latest line would not be
        // enough to silence the repeats.
        device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 1);
    }
    EXPECT_EQ(Reports(), (std::vector<std::string>{
                             "chyba: DrawIndexedPrimitive: vrcholy 0 az 6 su mimo vertex buffra (6 vrcholov)",
                             "chyba: DrawIndexedPrimitive: vrcholy 0 az 7 su mimo vertex buffra (6 vrcholov)"}));
    // Taking the reports does not make the device forget them: the same refusal stays silent
    // afterwards.
    device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 7, 0, 1);
    EXPECT_TRUE(Reports().empty());
}

// A lock whose end lies past the buffer is refused, also where offset and size wrap round in 32 bits.
TEST_F(IndexedDrawTest, LocksPastABuffersEndAreRefused)
{
    void* locked = nullptr;
    // The index buffer has 12 x 2 = 24 bytes, and this lock ends exactly at the last one.
    EXPECT_EQ(indices->Lock(20, 4, &locked, 0), D3D_OK);
    indices->Unlock();
    // Likewise 80 + 16 = 96, the size of six vertices.
    EXPECT_EQ(vertices->Lock(80, 16, &locked, 0), D3D_OK);
    vertices->Unlock();
    // The ends are 26, 26 and, wrapped to 32 bits, 4. The second lock has size 0 but starts past
    // the end, which is refused as well.
    for (const auto& [offset, size] : {std::pair<UINT, UINT>{20, 6}, {26, 0}, {8, 0xFFFFFFFCu}}) {
        EXPECT_EQ(indices->Lock(offset, size, &locked, 0), D3DERR_INVALIDCALL) << offset << " " << size;
    }
    // The ends are 97, 97 and, wrapped to 32 bits, 0.
    for (const auto& [offset, size] : {std::pair<UINT, UINT>{80, 17}, {97, 0}, {16, 0xFFFFFFF0u}}) {
        EXPECT_EQ(vertices->Lock(offset, size, &locked, 0), D3DERR_INVALIDCALL) << offset << " " << size;
    }
}

// The record holds the arguments, the indices read and, for each of them in
// turn, the vertex it names: what an unindexed draw of the same triangles holds.
TEST_F(IndexedDrawTest, TheRecordHoldsTheVerticesTheIndicesName)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(CreateTextureFromTexels(&device, 1, 1, 1, {0xFFFFFFFF}, &texture), D3D_OK);
    device.SetTexture(0, texture);
    headless.ClearCalls();
    // Starts at place 3 and reads indices 2 1 3; the base of 1 turns them into vertices 3 2 4.
    ASSERT_EQ(device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 1, 4, 3, 1), D3D_OK);
    // The same through 32-bit indices, the base vertex below the stream's start.
    IDirect3DIndexBuffer9* wide = nullptr;
    ASSERT_EQ(device.CreateIndexBuffer(4 * 4, 0, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &wide, nullptr), D3D_OK);
    void* locked = nullptr;
    ASSERT_EQ(wide->Lock(0, 0, &locked, 0), D3D_OK);
    // The draw starts at place 1, so the 9, which lies outside the vertices named, is skipped. The
    // rest, 4 3 5 with base -1, names vertices 3 2 4 again.
    const uint32_t wideIndices[4] = {9, 4, 3, 5};
    std::memcpy(locked, wideIndices, sizeof wideIndices);
    wide->Unlock();
    device.SetIndices(wide);
    ASSERT_EQ(device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 3, 3, 1, 1), D3D_OK);

    const std::vector<platform::DeviceCall> draws = headless.CallsNamed("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args, (std::vector<double>{D3DPT_TRIANGLELIST, 1, 1, 4, 3, 1}));
    // The indices are recorded as read, before the base is added.
    EXPECT_EQ(draws[0].indices, (std::vector<uint32_t>{2, 1, 3}));
    EXPECT_EQ(draws[1].args, (std::vector<double>{D3DPT_TRIANGLELIST, -1, 3, 3, 1, 1}));
    EXPECT_EQ(draws[1].indices, (std::vector<uint32_t>{4, 3, 5}));
    // Both draws name the same vertices by different routes, so one set of checks serves for both.
    for (const platform::DeviceCall& draw : draws) {
        EXPECT_EQ(draw.fvf, kFvf);
        EXPECT_EQ(draw.stride, 16u);
        EXPECT_EQ(draw.textures[0], texture);
        // Just the three vertices used are recorded, 48 bytes, not the whole buffer.
        ASSERT_EQ(draw.vertices.size(), 3 * sizeof(Vertex));
        std::vector<DWORD> named;  // each vertex's colour names it
        for (size_t k = 0; k < 3; ++k) {
            Vertex vertex;
            std::memcpy(&vertex, draw.vertices.data() + k * sizeof(Vertex), sizeof vertex);
            // Drops the opaque alpha and leaves the number that SetUp put in the low byte.
            named.push_back(vertex.diffuse & 0xFF);
        }
        EXPECT_EQ(named, (std::vector<DWORD>{3, 2, 4}));
    }
    // Binds the fixture's own buffer again before the 32-bit one is released.
    device.SetIndices(indices);
    wide->Release();
    texture->Release();
}

}  // namespace
