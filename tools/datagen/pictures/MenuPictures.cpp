// The menu's and screens' pictures, all on black: the menu draws them with
// blending off over a black screen, and the round-end and winner screens over
// an opaque black backdrop. The seven captions are white so that the menu's
// white or red vertex colour tints them; titles, headings and labels carry
// their own colours. Sizes are those the screens create their panels with.
#include "tools/datagen/pictures/Filters.h"
#include "tools/datagen/pictures/Icons.h"
#include "tools/datagen/pictures/Lettering.h"
#include "tools/datagen/pictures/Noise.h"
#include "tools/datagen/pictures/Palette.h"
#include "tools/datagen/pictures/Pictures.h"
#include "tools/datagen/pictures/TextStyle.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace pictures {

namespace {
using namespace palette;

struct Caption {
    const char* path;
    int width, height;
    const char* text;
    bool alignRight;  // the option captions: the game writes the value just right of the picture
};

constexpr Caption kCaptions[] = {
    {"textures/menu/startgame.jpg", 170, 36, "START GAME", false},
    {"textures/menu/numbonus.jpg", 275, 36, "BONUS ITEMS PER KIND", true},
    {"textures/menu/numwins.jpg", 227, 36, "WINS FOR VICTORY", true},
    {"textures/menu/numwalls.jpg", 243, 36, "CRATES PER ROUND", true},
    {"textures/menu/help.jpg", 66, 36, "HELP", false},
    {"textures/menu/credits.jpg", 114, 36, "CREDITS", false},
    {"textures/menu/exit.jpg", 66, 36, "EXIT", false},
};

constexpr float kCaptionMargin = 5.0f;  // pixels kept clear round the lettering (rim and glow)
constexpr float kTracking = 0.04f;      // ems between letters

// One letter size for a whole set, the largest at which every text fits its
// picture; the option captions, whose tracking is fitted afterwards, are
// measured at `optionTracking`.
template <class Set>
float CommonSize(const Set& set, float optionTracking = kTracking)
{
    float size = 200.0f;
    for (const auto& item : set)
        size = std::min(size, TitleFace().FittingSize(item.text, float(item.width) - 2.0f * kCaptionMargin,
                                                      float(item.height) - 2.0f * kCaptionMargin,
                                                      item.alignRight ? optionTracking : kTracking));
    return size;
}

// Places text on a black picture: centred, or flush right, vertically on its capitals.
Canvas Lettered(int width, int height, const Ink& ink, const TextStyle& style, bool alignRight)
{
    Canvas canvas(width, height);
    const float centreY = float(height) * 0.5f;
    if (alignRight)
        PaintText(canvas, ink, int(float(width) - kCaptionMargin) - ink.coverage.Width(),
                  int(std::lround(centreY - float(ink.coverage.Height()) * 0.5f)), style);
    else
        PaintTextCentred(canvas, ink, float(width) * 0.5f, centreY, style);
    return canvas;
}

// The three option captions stand in one block: their lettering starts at
// the same screen column and ends the same distance before the option's
// value, which the menu writes at a fixed point right of each caption. Their
// pictures are centred at different points, so each caption's tracking is
// fitted to the width between the two; their words are chosen so that the
// three come out with one letter spacing (within a hundredth of an em).
struct OptionRow {
    const char* path;
    float centreX;  // screen pixels, of the caption's picture
    float valueX;   // screen pixels, where the value's first glyph starts
};
constexpr OptionRow kOptionRows[] = {
    {"textures/menu/numbonus.jpg", 400.0f, 550.0f},
    {"textures/menu/numwins.jpg", 376.0f, 511.0f},
    {"textures/menu/numwalls.jpg", 380.0f, 515.0f},
};
constexpr float kValueGap = 27.0f;  // pixels from a caption's last letter to its value
constexpr float kOptionTracking = 0.0f;  // about what the three captions' fitted tracking comes to

const OptionRow* RowOf(const Caption& caption)
{
    for (const OptionRow& row : kOptionRows)
        if (std::string_view(row.path) == caption.path) return &row;
    return nullptr;
}

// The tracking at which the text's ink is `width` pixels wide, or the
// nearest the search reaches.
float TrackingForWidth(const char* text, float size, int width)
{
    float low = -0.08f, high = 0.4f;
    for (int step = 0; step < 24; ++step) {
        const float middle = (low + high) / 2.0f;
        (TitleFace().Render(text, size, middle).coverage.Width() < width ? low : high) = middle;
    }
    return high;
}

void AddCaptions(PictureList& pictures)
{
    const float size = CommonSize(kCaptions, kOptionTracking);
    float blockLeft = 0.0f;  // screen pixels: right of every option picture's margin
    for (const Caption& caption : kCaptions)
        if (const OptionRow* row = RowOf(caption))
            blockLeft = std::max(blockLeft, std::ceil(row->centreX - float(caption.width) / 2.0f + kCaptionMargin));
    for (const Caption& caption : kCaptions) {
        const OptionRow* row = RowOf(caption);
        if (!row) {
            const Ink ink = TitleFace().Render(caption.text, size, kTracking);
            pictures.push_back(
                {caption.path, FileFormat::Jpeg, Lettered(caption.width, caption.height, ink, MenuTextStyle(size), false)});
            continue;
        }
        const float pictureLeft = row->centreX - float(caption.width) / 2.0f;
        const int width = int(row->valueX - kValueGap - blockLeft);
        const Ink ink = TitleFace().Render(caption.text, size, TrackingForWidth(caption.text, size, width));
        Canvas canvas(caption.width, caption.height);
        PaintText(canvas, ink, int(blockLeft - pictureLeft),
                  int(std::lround(float(caption.height) * 0.5f - float(ink.coverage.Height()) * 0.5f)),
                  MenuTextStyle(size));
        pictures.push_back({caption.path, FileFormat::Jpeg, std::move(canvas)});
    }
}

// Headings and titles in warm metal: gold at the top to fire orange below.
TextStyle GoldStyle(float size)
{
    TextStyle style;
    style.faceTop = Hex(0xfff1c4);
    style.faceBottom = Hex(0xf0a040);
    style.bevel = 0.3f;
    style.rim = Hex(0x5a2a12);
    style.rimWidth = std::max(1.0f, size * 0.05f);
    style.glow = WithAlpha(kFireOrange, 0.3f);
    style.glowRadius = std::max(2.0f, size * 0.1f);
    return style;
}

void AddHeadings(PictureList& pictures)
{
    constexpr Caption kHeadings[] = {
        {"textures/menu/program.jpg", 397, 41, "PROGRAMMING AND DESIGN", false},
        {"textures/menu/art.jpg", 300, 41, "ART AND ANIMATION", false},
        {"textures/menu/music.jpg", 87, 41, "MUSIC", false},
    };
    const float size = CommonSize(kHeadings);
    for (const Caption& heading : kHeadings) {
        const Ink ink = TitleFace().Render(heading.text, size, kTracking);
        pictures.push_back({heading.path, FileFormat::Jpeg, Lettered(heading.width, heading.height, ink, GoldStyle(size), false)});
    }
}

// The round-end and winner titles: big fire-coloured lettering.
void AddTitles(PictureList& pictures)
{
    constexpr Caption kTitles[] = {
        {"textures/menu/scoreboard.jpg", 334, 69, "SCOREBOARD", false},
        {"textures/menu/winner.jpg", 387, 69, "THE WINNER IS", false},
    };
    const float size = CommonSize(kTitles);
    for (const Caption& title : kTitles) {
        TextStyle style = GoldStyle(size);
        style.faceTop = kFireCore;
        style.faceBottom = kFireOrange;
        const Ink ink = TitleFace().Render(title.text, size, kTracking);
        pictures.push_back({title.path, FileFormat::Jpeg, Lettered(title.width, title.height, ink, style, false)});
    }
}

void AddPlayerLabels(PictureList& pictures)
{
    constexpr Caption kLabels[] = {
        {"textures/menu/player1.jpg", 160, 41, "PLAYER 1", false},
        {"textures/menu/player2.jpg", 160, 41, "PLAYER 2", false},
    };
    const Rgba colours[] = {kPlayerOne, kPlayerTwo};
    const float size = CommonSize(kLabels);
    for (int i = 0; i < 2; ++i) {
        TextStyle style;
        style.faceTop = Mix(colours[i], kWhite, 0.45f);
        style.faceBottom = colours[i];
        style.bevel = 0.3f;
        style.rim = Scale(colours[i], 0.35f);
        style.rimWidth = std::max(1.0f, size * 0.06f);
        style.glow = WithAlpha(colours[i], 0.35f);
        style.glowRadius = size * 0.12f;
        const Ink ink = TitleFace().Render(kLabels[i].text, size, kTracking);
        pictures.push_back({kLabels[i].path, FileFormat::Jpeg, Lettered(kLabels[i].width, kLabels[i].height, ink, style, false)});
    }
}

// One round won: a small golden flame.
Canvas WinMark()
{
    Canvas canvas(28, 41);
    PaintFlameIcon(canvas, {14.0f, 20.5f}, 34.0f);
    return canvas;
}

// A spark burst: rays from a white-hot centre, for the logos.
void PaintSparkBurst(Canvas& canvas, Point centre, float radius, int rays, uint32_t seed)
{
    Random random(seed);
    for (int ray = 0; ray < rays; ++ray) {
        const float angle = 2.0f * kPi * (float(ray) + random.Range(-0.3f, 0.3f)) / float(rays);
        const float length = radius * random.Range(0.55f, 1.0f);
        const Point tip{centre.x + std::cos(angle) * length, centre.y + std::sin(angle) * length};
        Fill(canvas, Capsule(centre, tip, std::max(0.6f, radius * 0.035f)), [&](Point p) {
            const float t = std::hypot(p.x - centre.x, p.y - centre.y) / length;
            return WithAlpha(Mix(kFireCore, kFireOrange, t), 1.0f - t * 0.7f);
        });
    }
    Fill(canvas, Circle(centre, radius * 0.16f), kFireCore);
}

// A glow of `colour` round a point, added.
void AddHalo(Canvas& canvas, Point centre, float radius, Rgba colour, float strength)
{
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            const float r = std::hypot(float(x) + 0.5f - centre.x, float(y) + 0.5f - centre.y) / radius;
            if (r < 1.0f) canvas.Add(x, y, colour, (1.0f - r) * (1.0f - r) * strength);
        }
}

// The game's title: FUSEWICK in fire-gold, a fuse cord burning underneath.
Canvas GameLogo()
{
    constexpr int kWidth = 299, kHeight = 132;
    Canvas canvas(kWidth, kHeight);
    const float size = TitleFace().FittingSize("FUSEWICK", kWidth - 24.0f, 80.0f, 0.02f);
    const Ink ink = TitleFace().Render("FUSEWICK", size, 0.02f);
    // The fuse: a twisted cord in a gentle wave under the title, burnt to a
    // glowing stub at its right end where the spark eats along it.
    constexpr int kSteps = 120;
    std::vector<Point> fuse;
    for (int i = 0; i <= kSteps; ++i) {
        const float t = float(i) / float(kSteps);
        fuse.push_back({20.0f + t * 232.0f, 113.0f + std::sin(t * kPi * 2.2f + 0.4f) * 5.0f});
    }
    for (size_t i = 1; i < fuse.size(); ++i) Fill(canvas, Capsule(fuse[i - 1], fuse[i], 3.4f), Hex(0x3a2a1a));
    for (size_t i = 2; i + 1 < fuse.size(); i += 2) {
        const float t = float(i) / float(kSteps);
        const float tx = fuse[i + 1].x - fuse[i - 1].x, ty = fuse[i + 1].y - fuse[i - 1].y;
        const float length = std::hypot(tx, ty);
        const Point along{tx / length, ty / length}, normal{-ty / length, tx / length};
        const Point a{fuse[i].x + normal.x * 2.4f - along.x * 1.6f, fuse[i].y + normal.y * 2.4f - along.y * 1.6f};
        const Point b{fuse[i].x - normal.x * 2.4f + along.x * 1.6f, fuse[i].y - normal.y * 2.4f + along.y * 1.6f};
        const Rgba strand = Mix(Hex(0xc9a878), Hex(0x2a1c14), Smoothstep(0.8f, 0.92f, t));  // burnt near the end
        Fill(canvas, Capsule(a, b, 0.9f), Mix(strand, kFireOrange, Smoothstep(0.9f, 1.0f, t)));
    }
    const Point spark{fuse.back().x + 4.0f, fuse.back().y - 1.0f};
    AddHalo(canvas, spark, 34.0f, kFireOrange, 0.55f);
    PaintSparkBurst(canvas, spark, 20.0f, 16, 601);
    Random flying(604);
    for (int i = 0; i < 16; ++i) {
        const float angle = flying.Range(-kPi, 0.2f), distance = flying.Range(14.0f, 34.0f);
        const Point p{spark.x + std::cos(angle) * distance, spark.y + std::sin(angle) * distance * 0.8f};
        const Point tail{p.x - std::cos(angle) * 4.0f, p.y - std::sin(angle) * 3.2f};
        Fill(canvas, Capsule(tail, p, 0.7f), WithAlpha(Mix(kFireCore, kFireOrange, flying.Unit()), 0.9f));
    }
    TextStyle style = GoldStyle(size);
    style.faceTop = kFireCore;
    style.faceBottom = kFireOrange;
    style.rim = Hex(0x6a2a10);
    PaintTextCentred(canvas, ink, kWidth * 0.5f, 52.0f, style);
    return canvas;
}

// Our studio's mark: a spark in a brass ring beside the studio's name.
Canvas MakerLogo()
{
    constexpr int kWidth = 306, kHeight = 81;
    Canvas canvas(kWidth, kHeight);
    const Point emblem{40.0f, 40.5f};
    Fill(canvas, Ring(emblem, 29.0f, 3.5f), [](Point p) { return Mix(kBrassLight, kBrass, Smoothstep(12.0f, 70.0f, p.y)); });
    AddHalo(canvas, emblem, 30.0f, kFireOrange, 0.35f);
    PaintSparkBurst(canvas, emblem, 23.0f, 12, 602);
    const float size = TitleFace().FittingSize("EMBERWRIGHT", 220.0f, 36.0f, 0.05f);
    const Ink name = TitleFace().Render("EMBERWRIGHT", size, 0.05f);
    PaintText(canvas, name, 80, 14, MenuTextStyle(size));
    const Ink games = TitleFace().Render("G A M E S", size * 0.42f, 0.2f);
    TextStyle small = GoldStyle(size * 0.42f);
    small.glow.a = 0.0f;
    PaintText(canvas, games, 80 + (name.coverage.Width() - games.coverage.Width()) / 2, 16 + name.coverage.Height() + 6, small);
    return canvas;
}

// The engine's small mark in the corner: QUORL 1 beside a small spark.
Canvas SmallLogo()
{
    constexpr int kWidth = 125, kHeight = 38;
    Canvas canvas(kWidth, kHeight);
    const Point emblem{19.0f, 19.0f};
    Fill(canvas, Ring(emblem, 13.0f, 2.0f), kBrass);
    PaintSparkBurst(canvas, emblem, 10.0f, 8, 603);
    const float size = TitleFace().FittingSize("QUORL 1", 84.0f, 22.0f, 0.06f);
    const Ink ink = TitleFace().Render("QUORL 1", size, 0.06f);
    PaintTextCentred(canvas, ink, 38.0f + 84.0f * 0.5f, 19.0f, MenuTextStyle(size));
    return canvas;
}
}  // namespace

void AddMenuPictures(PictureList& pictures)
{
    pictures.push_back({"textures/menu/logotessly.jpg", FileFormat::Jpeg, MakerLogo()});
    pictures.push_back({"textures/menu/logogame.jpg", FileFormat::Jpeg, GameLogo()});
    pictures.push_back({"textures/menu/logosmall.jpg", FileFormat::Jpeg, SmallLogo()});
    AddCaptions(pictures);
    AddHeadings(pictures);
    AddTitles(pictures);
    AddPlayerLabels(pictures);
    AddBackdrops(pictures);
    pictures.push_back({"textures/menu/krizik.jpg", FileFormat::Jpeg, WinMark()});
}

}  // namespace pictures
