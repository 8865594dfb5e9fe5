/*
 * Checks the text batch through the device calls and vertices that a flush leaves behind. The
 * fixture loads a font with 13 x 20 pixel glyphs from a generated bitmap; the tests queue strings,
 * flush, and compare positions, texture coordinates, colours and counts. The recorded calls add up
 * until they are cleared, so a test that flushes more than once clears them in between. Log lines
 * are compared as well, including those the fixture's own font wrote.
 */
#include "overlay/BitmapFont.h"

#include "overlay/tests/DrawFixtures.h"
#include "shell/Graphics.h"
#include "shell/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class BitmapFontTest : public ::testing::Test {
protected:
    // The order matters: the log is started before the font writes to it, and the bitmap exists
    // before the font loads it. The calls are cleared last, so that a test sees just its own.
    void SetUp() override
    {
        shell::g_graphicsSettings = shell::FixedGraphicsSettings();
        shell::LogStart();
        dir.Write("textures/font.bmp", fixtures::SolidBmp(256, 256, 0xFFFFFF));
        font.CreateBitmapFont("textures/font.bmp", {}, 13, 20);
        device.ClearCalls();
    }

    // Expects exactly one draw since the calls were last cleared. Without a draw it returns an
    // empty vector, so the caller's size check fails instead of front() being called on an empty
    // list.
    std::vector<overlay::ScreenVertex> FlushedVertices()
    {
        font.Flush();
        const auto draws = device.CallsNamed("DrawPrimitiveUP");
        EXPECT_EQ(draws.size(), 1u);
        return draws.empty() ? std::vector<overlay::ScreenVertex>{} : fixtures::DrawnVertices<overlay::ScreenVertex>(draws.front());
    }

    // Members are built in this order and destroyed in reverse: the working directory needs the
    // path of `dir`, and the device must exist when SetUp loads the font.
    testsupport::TempDir dir;
    testsupport::ScopedWorkingDirectory cwd{dir.Path()};
    testsupport::HeadlessDevice device;
    overlay::BitmapFont font;  // after the device, so it releases its texture first
};

TEST_F(BitmapFontTest, CharactersAdvanceByThreeQuartersOfTheGlyphWidth)
{
    font.DrawString(100, 50, "ABC");
    const auto vertices = FlushedVertices();
    ASSERT_EQ(vertices.size(), 18u);
    // The advance is 13 * 0.75 = 9.75 pixels, less than the glyph width, so neighbouring quads
    // overlap by 3.25 pixels.
    const float left[3] = {100.0f, 109.75f, 119.5f};
    for (int i = 0; i < 3; ++i) {
        const overlay::ScreenVertex* quad = &vertices[size_t(i) * 6];
        // Follows the vertex order of AddChar's two triangles, so reordering them there fails
        // here.
        const float x[6] = {left[i], left[i] + 13, left[i], left[i] + 13, left[i] + 13, left[i]};
        const float y[6] = {50, 50, 70, 50, 70, 70};
        for (int k = 0; k < 6; ++k) {
            EXPECT_FLOAT_EQ(quad[k].x, x[k]) << "character " << i << " vertex " << k;
            EXPECT_FLOAT_EQ(quad[k].y, y[k]) << "character " << i << " vertex " << k;
            EXPECT_EQ(quad[k].z, 0.0f);
            EXPECT_EQ(quad[k].rhw, 1.0f);
        }
    }
}

TEST_F(BitmapFontTest, EachCodeTakesItsGridCellWithoutTheTopTexelRow)
{
    const struct {
        char code;
        float uLeft, vTop;
    } cases[] = {
        {'A', 1.0f / 16, 65.0f / 256},   // column 1, row 4
        {' ', 0.0f, 33.0f / 256},        // column 0, row 2: drawn like any other cell
        {'~', 14.0f / 16, 113.0f / 256}, // column 14, row 7
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // FlushedVertices counts draws since the last clear, so the flush of the previous case has
        // to go.
        device.ClearCalls();
        font.DrawString(0, 0, std::string(1, c.code));
        const auto quad = FlushedVertices();
        ASSERT_EQ(quad.size(), 6u);
        // One cell is 16 of 256 texels wide, which is 0.0625.
        const float uRight = c.uLeft + 0.0625f;
        // The height is 15 texels, not 16, because the top row of the cell is skipped. For 'A'
        // that gives 65/256 to 80/256.
        const float vBottom = c.vTop + 15.0f / 256;
        const float u[6] = {c.uLeft, uRight, c.uLeft, uRight, uRight, c.uLeft};
        const float v[6] = {c.vTop, c.vTop, vBottom, c.vTop, vBottom, vBottom};
        for (int k = 0; k < 6; ++k) {
            EXPECT_FLOAT_EQ(quad[k].u, u[k]) << "vertex " << k;
            EXPECT_FLOAT_EQ(quad[k].v, v[k]) << "vertex " << k;
        }
    }
}

TEST_F(BitmapFontTest, CodesAbove127DrawNothingButKeepTheirAdvance)
{
    // The literal is split because a hex escape takes as many hex digits as follow, and 'B' is
    // one: joined, it would read as \x80B.
    font.DrawString(0, 0, "A\xE9\x80" "B");
    const auto vertices = FlushedVertices();
    ASSERT_EQ(vertices.size(), 12u);
    // Vertex 6 opens the second queued quad. 'B' has index 3 in the string, so it starts at 29.25
    // although the two codes before it queued nothing.
    EXPECT_FLOAT_EQ(vertices[6].x, 3 * 13 * 0.75f);
    EXPECT_FLOAT_EQ(vertices[6].u, 2.0f / 16);  // 'B'
}

TEST_F(BitmapFontTest, OneDrawKeepsEachCharactersColour)
{
    font.color = {1, 0, 0, 1};
    font.DrawString(10, 10, "ab");
    font.color = {255, 255, 255, 255};
    font.DrawString(10, 40, "c");
    font.Flush();
    const auto& calls = device.Calls();
    EXPECT_NE(fixtures::ExpectScreenDraw(calls, D3DPT_TRIANGLELIST, 6), nullptr);
    // The helper reports a wrong count without ending the test, so this stops it before calls[2]
    // is read.
    ASSERT_EQ(calls.size(), 3u);
    const auto vertices = fixtures::DrawnVertices<overlay::ScreenVertex>(calls[2]);
    ASSERT_EQ(vertices.size(), 18u);
    // The first 12 vertices belong to "ab", queued while the colour was red; changing it before
    // "c" must not recolour them.
    for (size_t i = 0; i < vertices.size(); ++i)
        EXPECT_EQ(vertices[i].diffuse, i < 12 ? 0xFFFF0000u : 0xFFFFFFFFu) << "vertex " << i;
}

TEST_F(BitmapFontTest, NothingQueuedDrawsNothing)
{
    font.DrawString(5, 5, "");
    // An empty string queues no triangles, so the flush below returns before touching the device
    // at all, not even to set the texture.
    EXPECT_EQ(font.TriangleCount(), 0);
    font.Flush();
    EXPECT_TRUE(device.Calls().empty());

    font.DrawString(5, 5, "x");
    font.Flush();
    device.ClearCalls();
    font.Flush();  // the first flush emptied the batch
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(BitmapFontTest, RefusesCharactersBeyond200UntilTheNextFlush)
{
    const std::string line(150, 'x');
    font.DrawString(0, 0, line);
    font.DrawString(0, 30, line);
    // Of the 300 characters 200 fit: 200 * 6 = 1200 vertices and 200 * 2 = 400 triangles. The last
    // 100 of the second line are dropped.
    EXPECT_EQ(font.VertexCount(), 1200);
    EXPECT_EQ(font.TriangleCount(), 400);
    const auto vertices = FlushedVertices();
    ASSERT_EQ(vertices.size(), 1200u);
    EXPECT_EQ(vertices.back().y, 50.0f);  // the 200th character is the second line's 50th
    // The last vertex of a quad is its bottom left corner, so x is the character's left edge, 49 *
    // 9.75 = 477.75, and y above is 30 + 20.
    EXPECT_FLOAT_EQ(vertices.back().x, 49 * 13 * 0.75f);

    // The flush made room again: two characters give four triangles.
    font.DrawString(0, 0, "ok");
    EXPECT_EQ(font.TriangleCount(), 4);
}

TEST_F(BitmapFontTest, MissingTextureIsLoggedAndTextDrawsUntextured)
{
    // A local font, destroyed before the fixture's device.
    overlay::BitmapFont missing;
    missing.CreateBitmapFont("textures/none.bmp", {}, 22, 22);
    // The first three lines come from the fixture's font, created in SetUp.
    EXPECT_EQ(fixtures::LogLinesAfterBanner(dir), (std::vector<std::string>{
                                                      "Vytvaram 2D Font",
                                                      "  Font: textures/font.bmp",
                                                      "  Textura fontu vytvorena",
                                                      "Vytvaram 2D Font",
                                                      "  Font: textures/none.bmp",
                                                      "  chyba pri vytvarani textury: textures/none.bmp",
                                                  }));
    missing.DrawString(0, 0, "hi");
    device.ClearCalls();
    missing.Flush();
    // Null can mean that no texture was bound or that the number of calls was wrong; the count on
    // the next line tells the two apart.
    EXPECT_EQ(fixtures::ExpectScreenDraw(device.Calls(), D3DPT_TRIANGLELIST, 4), nullptr);
    EXPECT_EQ(device.Calls().size(), 3u);
}

}  // namespace
