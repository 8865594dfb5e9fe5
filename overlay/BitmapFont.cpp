/*
 * Turns strings into screen-space triangles and draws them in one batch. DrawString places the
 * characters, AddChar appends six vertices for a code to a buffer sized once in CreateBitmapFont,
 * and Flush sends the filled part to the device. Text stays queued, and counts against the room in
 * the batch, until Flush or Release empties it.
 */
#include "overlay/BitmapFont.h"

#include "math/MathUtil.h"
#include "shell/Graphics.h"
#include "shell/Log.h"

using namespace math;

namespace overlay {

namespace {
constexpr int kGridCells = 16;      // cells per row and per column of the grid
constexpr float kGridPixels = 256;  // the grid's side in texels
constexpr int kHighestCode = 127;   // codes above it have no cell
constexpr float kAdvance = 0.75f;   // of the glyph width per character
}  // namespace

void BitmapFont::CreateBitmapFont(const char* path, Color colorKey, int glyphWidth, int glyphHeight)
{
    m_glyphWidth = glyphWidth;
    m_glyphHeight = glyphHeight;
    m_vertexCount = 0;
    m_triangleCount = 0;
    m_vertices.assign(size_t(kMaxCharacters) * 6, ScreenVertex{});
    shell::LogWrite("Vytvaram 2D Font");
    shell::LogFormat("  Font: %s", path);
    m_texture = shell::LoadTextureFile(path, 0, colorKey);
    if (m_texture)
        shell::LogWrite("  Textura fontu vytvorena");
    else
        shell::LogFormat("  chyba pri vytvarani textury: %s", path);
}

void BitmapFont::DrawString(float x, float y, std::string_view text)
{
    // The position comes from the index, not from a running sum, so a code that AddChar skips
    // still leaves its gap. With a glyph width of 13 the characters start 9.75 pixels apart.
    for (size_t i = 0; i < text.size(); ++i)
        AddChar(x + float(i) * float(m_glyphWidth) * kAdvance, y, static_cast<unsigned char>(text[i]));
}

void BitmapFont::AddChar(float px, float py, unsigned char code)
{
    if (code > kHighestCode) return;
    if (m_vertexCount + 6 > int(m_vertices.size())) return;  // the batch is full until the next Flush
    const int column = code % kGridCells;
    const int row = code / kGridCells;
    // The cell's top texel row is left out; its left column is not.
    const float uLeft = float(column) / kGridCells;
    const float uRight = uLeft + 16.0f / kGridPixels;
    // 'A' is 65, so column 1 and row 4: u runs from 16/256 to 32/256 and v from 65/256 to 80/256.
    const float vTop = float(16 * row + 1) / kGridPixels;
    const float vBottom = float(16 * row + 16) / kGridPixels;
    const float w = float(m_glyphWidth);
    const float h = float(m_glyphHeight);
    const uint32_t diffuse = PackColor(color);
    // Both triangles run clockwise on the screen, the winding that Direct3D's default culling
    // keeps.
    const ScreenVertex quad[6] = {
        {px, py, 0.0f, 1.0f, diffuse, uLeft, vTop},
        {px + w, py, 0.0f, 1.0f, diffuse, uRight, vTop},
        {px, py + h, 0.0f, 1.0f, diffuse, uLeft, vBottom},
        {px + w, py, 0.0f, 1.0f, diffuse, uRight, vTop},
        {px + w, py + h, 0.0f, 1.0f, diffuse, uRight, vBottom},
        {px, py + h, 0.0f, 1.0f, diffuse, uLeft, vBottom},
    };
    std::copy(std::begin(quad), std::end(quad), m_vertices.begin() + m_vertexCount);
    m_vertexCount += 6;
    m_triangleCount += 2;
}

void BitmapFont::Flush()
{
    if (m_triangleCount == 0) return;
    g_pD3DDevice->SetTexture(0, m_texture.get());
    g_pD3DDevice->SetFVF(kScreenVertexFvf);
    g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(m_triangleCount), m_vertices.data(), sizeof(ScreenVertex));
    // Just the counters go back; the old vertices stay in the buffer until new characters
    // overwrite them.
    m_vertexCount = 0;
    m_triangleCount = 0;
}

void BitmapFont::Release()
{
    // With the buffer at size zero, AddChar refuses characters until CreateBitmapFont runs again.
    m_texture.reset();
    m_vertices = {};
    m_vertexCount = 0;
    m_triangleCount = 0;
}

}  // namespace overlay
