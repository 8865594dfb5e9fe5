// The help screen's picture of the controls, 393 x 324: the first player's
// arrows and Right Ctrl, the second player's W A S D and Left Ctrl, the
// camera keys 1 to 7, ESC for the exit prompt and RETURN to confirm. Keys
// are light caps on a dark board; each player's keys wear the player's colour.
#include "tools/datagen/pictures/Filters.h"
#include "tools/datagen/pictures/Icons.h"
#include "tools/datagen/pictures/Lettering.h"
#include "tools/datagen/pictures/Palette.h"
#include "tools/datagen/pictures/Pictures.h"
#include "tools/datagen/pictures/TextStyle.h"

#include <cmath>
#include <string>

namespace pictures {

namespace {
using namespace palette;
constexpr int kWidth = 393, kHeight = 324;
constexpr float kKey = 34.0f;  // a square key's side in pixels

enum class Arrow { None, Up, Down, Left, Right };

// A key is always kKey high; only its width varies. When arrow is not None a triangle is drawn and
// the label is not read. Keys are built by position, so the order of the fields matters.
struct Key {
    Point centre;
    float width;
    const char* label;
    Rgba accent;  // the rim colour: a player's colour, or brass for the shared keys
    Arrow arrow = Arrow::None;
};

// The size is in pixels per em, and the letter spacing is 0.02 of it.
void PaintLabel(Canvas& canvas, const char* text, Point centre, float size, const TextStyle& style)
{
    const Ink ink = TextFace().Render(text, size, 0.02f);
    PaintTextCentred(canvas, ink, centre.x, centre.y, style);
}

TextStyle KeyLegend()
{
    TextStyle style;
    // Equal top and bottom colours give the legend one flat dark tone, without the gradient that
    // Caption has.
    style.faceTop = style.faceBottom = Hex(0x26232c);
    style.bevel = 0.0f;
    return style;
}

// The layers go on from back to front: well, rim, cap, then the triangle or label. The well is 1
// pixel larger all round but sits 2 lower, so it shows 3 pixels below the key, 1 at each side and
// nothing above, like a shadow.
void PaintKey(Canvas& canvas, const Key& key)
{
    const float hw = key.width * 0.5f, hh = kKey * 0.5f;
    Fill(canvas, Box({key.centre.x, key.centre.y + 2.0f}, hw + 1.0f, hh + 1.0f, 6.0f), Hex(0x08080c));  // the key's well
    // The cap leaves 3 pixels of this rim at the sides, 2.5 above and 5.5 below. The uneven rim
    // makes the key look raised.
    Fill(canvas, Box(key.centre, hw, hh, 6.0f), Scale(key.accent, 0.75f));
    // The cap: lighter on top where the light falls, a dished face inside the rim.
    Fill(canvas, Box({key.centre.x, key.centre.y - 1.5f}, hw - 3.0f, hh - 4.0f, 4.5f), [&](Point p) {
        return Mix(Hex(0xf6f1e6), Hex(0xcfc7b8), Smoothstep(key.centre.y - hh, key.centre.y + hh, p.y));
    });
    if (key.arrow != Arrow::None) {
        const float s = 8.0f;
        // The same 1.5 pixel lift as the cap keeps the sign in the middle of the cap, not of the
        // whole key.
        const Point c{key.centre.x, key.centre.y - 1.5f};
        std::vector<Point> tri;
        switch (key.arrow) {
        case Arrow::Up: tri = {{c.x, c.y - s}, {c.x + s, c.y + s * 0.6f}, {c.x - s, c.y + s * 0.6f}}; break;
        case Arrow::Down: tri = {{c.x, c.y + s}, {c.x - s, c.y - s * 0.6f}, {c.x + s, c.y - s * 0.6f}}; break;
        case Arrow::Left: tri = {{c.x - s, c.y}, {c.x + s * 0.6f, c.y - s}, {c.x + s * 0.6f, c.y + s}}; break;
        // Only Right gets here, because None was ruled out above. A new arrow direction would need
        // its own case, or it would point right.
        default: tri = {{c.x + s, c.y}, {c.x - s * 0.6f, c.y + s}, {c.x - s * 0.6f, c.y - s}}; break;
        }
        Fill(canvas, Polygon(std::move(tri)), Hex(0x26232c));
    } else {
        // Words such as "ESC" and "RETURN" get the smaller size to fit their caps, while single
        // letters and digits get 15. The label must not be null here.
        const float size = std::string(key.label).size() > 2 ? 10.5f : 15.0f;
        PaintLabel(canvas, key.label, {key.centre.x, key.centre.y - 1.5f}, size, KeyLegend());
    }
}

TextStyle Caption(Rgba colour)
{
    TextStyle style;
    // The top is 35% of the way to white, so captions look lit from above like the caps.
    style.faceTop = Mix(colour, kWhite, 0.35f);
    style.faceBottom = colour;
    style.bevel = 0.0f;
    return style;
}

// The keys come in the order up, left, down, right, which is also W, A, S, D. Everything is placed
// from centreX at fixed heights, so the two players' sections line up.
void PaintPlayerSection(Canvas& canvas, float centreX, Rgba colour, const char* name, const char* keys[4], bool arrows,
                        const char* bombKey)
{
    const Ink title = TitleFace().Render(name, 20.0f, 0.06f);
    PaintTextCentred(canvas, title, centreX, 20.0f, Caption(colour));
    // The step of 39 leaves 5 pixels between neighbours in the row, and the upper key clears the
    // row by 4. The group reaches 56 pixels to each side of centreX.
    const float up = 58.0f, row = 96.0f, step = kKey + 5.0f;
    PaintKey(canvas, {{centreX, up}, kKey, keys[0], colour, arrows ? Arrow::Up : Arrow::None});
    PaintKey(canvas, {{centreX - step, row}, kKey, keys[1], colour, arrows ? Arrow::Left : Arrow::None});
    PaintKey(canvas, {{centreX, row}, kKey, keys[2], colour, arrows ? Arrow::Down : Arrow::None});
    PaintKey(canvas, {{centreX + step, row}, kKey, keys[3], colour, arrows ? Arrow::Right : Arrow::None});
    PaintLabel(canvas, "MOVE", {centreX, 126.0f}, 10.0f, Caption(kParchment));
    // This key spans from 74 pixels left of centreX to 18 right of it, which leaves room for the
    // bomb icon and its caption. A wider key would run into the icon.
    PaintKey(canvas, {{centreX - 28.0f, 152.0f}, 92.0f, bombKey, colour});
    PaintBombIcon(canvas, {centreX + 34.0f, 151.0f}, 22.0f);
    PaintLabel(canvas, "BOMB", {centreX + 66.0f, 152.0f}, 11.0f, Caption(kParchment));
}

Canvas Keyboard()
{
    // The canvas starts opaque black, and that is what remains outside the board's rounded
    // corners.
    Canvas canvas(kWidth, kHeight);
    // A dark board with a thin brass edge.
    Fill(canvas, Box({kWidth * 0.5f, kHeight * 0.5f}, kWidth * 0.5f - 3.0f, kHeight * 0.5f - 3.0f, 14.0f), Scale(kBrass, 0.7f));
    // The board is inset 2 pixels further than the brass, and its corner radius is 2 smaller, so
    // the edge keeps an even width round the corners.
    Fill(canvas, Box({kWidth * 0.5f, kHeight * 0.5f}, kWidth * 0.5f - 5.0f, kHeight * 0.5f - 5.0f, 12.0f), [](Point p) {
        return Mix(Hex(0x221e38), Hex(0x121019), Smoothstep(0.0f, float(kHeight), p.y));
    });
    const char* arrowKeys[4] = {"", "", "", ""};
    const char* wasd[4] = {"W", "A", "S", "D"};
    // The centres 98 and 295 both lie 98.5 pixels from the middle at 196.5, so the sections mirror
    // each other.
    PaintPlayerSection(canvas, 98.0f, kPlayerOne, "PLAYER 1", arrowKeys, true, "RIGHT CTRL");
    PaintPlayerSection(canvas, 295.0f, kPlayerTwo, "PLAYER 2", wasd, false, "LEFT CTRL");
    // The upright divider runs from y 20 to 160 and stops short of the level one at 182, which
    // passes below the bomb keys.
    Fill(canvas, Box({kWidth * 0.5f, 90.0f}, 0.8f, 70.0f), Scale(kBrass, 0.6f));
    Fill(canvas, Box({kWidth * 0.5f, 182.0f}, 170.0f, 0.8f), Scale(kBrass, 0.6f));

    const Ink cameras = TitleFace().Render("CAMERA VIEWS", 16.0f, 0.06f);
    PaintTextCentred(canvas, cameras, kWidth * 0.5f, 200.0f, Caption(kBrassLight));
    const char* digits[7] = {"1", "2", "3", "4", "5", "6", "7"};
    // With a step of 40 the first key is centred at 76.5 and the last at 316.5, so key 4 sits
    // exactly in the middle.
    const float step = kKey + 6.0f, first = kWidth * 0.5f - 3.0f * step;
    for (int i = 0; i < 7; ++i) PaintKey(canvas, {{first + float(i) * step, 234.0f}, kKey, digits[i], kBrass});

    // The captions are centred on fixed points rather than starting after their keys, so a wider
    // key or a longer caption means moving them by hand.
    PaintKey(canvas, {{52.0f, 290.0f}, 50.0f, "ESC", kBrass});
    PaintLabel(canvas, "EXIT PROMPT", {128.0f, 290.0f}, 11.0f, Caption(kParchment));
    PaintKey(canvas, {{246.0f, 290.0f}, 84.0f, "RETURN", kBrass});
    PaintLabel(canvas, "CONFIRM", {329.0f, 290.0f}, 11.0f, Caption(kParchment));
    return canvas;
}
}  // namespace

void AddKeyboardPicture(PictureList& pictures)
{
    pictures.push_back({"textures/keyboard.jpg", FileFormat::Jpeg, Keyboard()});
}

}  // namespace pictures
