/*
 * Builds plates and rivets from one shape, a vertically shaded octagon sent straight to the device
 * as a triangle fan. A plate is two of them, the rim and then a smaller face over it, so the order
 * of the two draws matters. Each draw leaves texture stage 0 empty and the vertex format changed.
 */
#include "screens/Plates.h"

#include "math/MathUtil.h"
#include "overlay/ScreenPanel.h"
#include "shell/Graphics.h"

#include <array>
#include <cmath>

using namespace math;

namespace screens {

namespace {

Color Mix(Color a, Color b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

overlay::ScreenVertex Vertex(float x, float y, Color color) { return {x, y, 0.0f, 1.0f, PackColor(color), 0.0f, 0.0f}; }

// An octagon: the rectangle with its corners cut, as a fan round its middle,
// coloured from `top` at its top edge to `bottom` at its bottom edge.
void DrawCutRectangle(float left, float top, float right, float bottom, float cut, Color topColor, Color bottomColor)
{
    // Divides by the height, so top and bottom must differ.
    const auto shade = [&](float y) { return Mix(topColor, bottomColor, (y - top) / (bottom - top)); };
    const float points[8][2] = {{left + cut, top},     {right - cut, top},   {right, top + cut},
                                {right, bottom - cut}, {right - cut, bottom}, {left + cut, bottom},
                                {left, bottom - cut},  {left, top + cut}};
    std::array<overlay::ScreenVertex, 10> fan;
    const float middleY = (top + bottom) / 2.0f;
    fan[0] = Vertex((left + right) / 2.0f, middleY, shade(middleY));
    for (size_t i = 0; i < 8; ++i) fan[i + 1] = Vertex(points[i][0], points[i][1], shade(points[i][1]));
    // Repeating the first corner closes the eighth triangle.
    fan[9] = fan[1];
    g_pD3DDevice->SetTexture(0, nullptr);
    g_pD3DDevice->SetFVF(overlay::kScreenVertexFvf);
    g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 8, fan.data(), sizeof(overlay::ScreenVertex));
}

}  // namespace

void DrawPlate(float left, float top, float right, float bottom, const PlateStyle& style)
{
    DrawCutRectangle(left, top, right, bottom, style.cut, style.rim, style.rim);
    const float w = style.rimWidth;
    // The face's cut shrinks less than the rim's width: a cut of 9 and a width of 3 give 7.8. The
    // floor of 0 leaves square corners instead of crossed ones.
    DrawCutRectangle(left + w, top + w, right - w, bottom - w, std::max(0.0f, style.cut - w * 0.4f), style.faceTop,
                     style.faceBottom);
}

void DrawRivet(float x, float y, float radius, Color color, Color highlight)
{
    // This cut makes all eight sides equal: radius 10 gives a cut of 5.86 and sides of 8.28.
    const float cut = radius * (2.0f - std::sqrt(2.0f));
    DrawCutRectangle(x - radius, y - radius, x + radius, y + radius, cut, highlight, color);
}

}  // namespace screens
