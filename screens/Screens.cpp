/*
 * Fills and empties the shared Screens object: a table drives the loading of the panels, and
 * releasing runs through the fields backwards. Loading gives each panel its size and its one
 * picture, makes the fonts after the table's panels and before the credits' backdrop, then resets
 * the menu and match state. The Direct3D device has to exist before loading, because the text
 * writer is created on it. Text lines go through that writer and are skipped when it could not be
 * made.
 */
#include "screens/Screens.h"

#include "game/GameWorld.h"
#include "math/MathUtil.h"
#include "screens/ScreenDrawing.h"
#include "shell/Graphics.h"
#include "shell/Log.h"

#include <iterator>

using namespace math;

namespace screens {

Screens g_screens;

namespace {
// Alpha is 1 because a JPEG has no alpha channel and loads as opaque texels, which a key with any
// other alpha would not equal.
constexpr Color kMagentaKey{1.0f, 0.0f, 1.0f, 1.0f};
constexpr Color kGreenKey{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color kBlackKey{0.0f, 0.0f, 0.0f, 1.0f};
// Keys compare the whole ARGB texel and the status pictures are opaque, so
// this one matches nothing: their magenta stays visible.
constexpr Color kStatusKey{1.0f, 0.0f, 1.0f, 0.0f};

// A row names its panel by pointer to member, so the table can be a compile-time constant and is
// applied to whichever Screens object is loading. A new row also needs a place in the release
// order: in kLeadingPanels, or by hand in Release like the two status panels.
struct PanelAsset {
    overlay::ScreenPanel Screens::*panel;
    const char* file;
    float width;   // pixels
    float height;  // pixels
    Color colorKey;
};

// In loading order.
constexpr PanelAsset kPanelAssets[] = {
    {&Screens::makerLogo, "textures/menu/logotessly.jpg", 306, 81, kMagentaKey},
    {&Screens::gameLogo, "textures/menu/logogame.jpg", 299, 132, kMagentaKey},
    {&Screens::smallLogo, "textures/menu/logosmall.jpg", 125, 38, kMagentaKey},
    {&Screens::keyboardPicture, "textures/keyboard.jpg", 393, 324, kMagentaKey},
    {&Screens::startItem, "textures/menu/startgame.jpg", 170, 36, kMagentaKey},
    {&Screens::bonusItem, "textures/menu/numbonus.jpg", 275, 36, kMagentaKey},
    {&Screens::winsItem, "textures/menu/numwins.jpg", 227, 36, kMagentaKey},
    {&Screens::wallsItem, "textures/menu/numwalls.jpg", 243, 36, kMagentaKey},
    {&Screens::creditsItem, "textures/menu/credits.jpg", 114, 36, kMagentaKey},
    {&Screens::helpItem, "textures/menu/help.jpg", 66, 36, kMagentaKey},
    {&Screens::exitItem, "textures/menu/exit.jpg", 66, 36, kMagentaKey},
    {&Screens::programHeading, "textures/menu/program.jpg", 397, 41, kMagentaKey},
    {&Screens::artHeading, "textures/menu/art.jpg", 300, 41, kMagentaKey},
    {&Screens::musicHeading, "textures/menu/music.jpg", 87, 41, kMagentaKey},
    {&Screens::avatar1, "textures/menu/avatar1.jpg", 66, 66, kMagentaKey},
    {&Screens::avatar2, "textures/menu/avatar2.jpg", 68, 70, kMagentaKey},
    {&Screens::avatar3, "textures/menu/avatar3.jpg", 75, 74, kMagentaKey},
    {&Screens::scoreboardTitle, "textures/menu/scoreboard.jpg", 334, 69, kGreenKey},
    {&Screens::winnerTitle, "textures/menu/winner.jpg", 387, 69, kGreenKey},
    {&Screens::player1Label, "textures/menu/player1.jpg", 160, 41, kGreenKey},
    {&Screens::player2Label, "textures/menu/player2.jpg", 160, 41, kGreenKey},
    {&Screens::blackBackdrop, "textures/menu/black.jpg", 900, 700, kGreenKey},
    {&Screens::winMark, "textures/menu/krizik.jpg", 28, 41, kGreenKey},
    {&Screens::statusPanel1, "textures/statuspl1.bmp", 120, 79, kStatusKey},
    {&Screens::statusPanel2, "textures/statuspl2.bmp", 120, 79, kStatusKey},
};

// The panels before `inMenu`, in field order.
constexpr overlay::ScreenPanel Screens::*kLeadingPanels[] = {
    &Screens::gameLogo,       &Screens::makerLogo,    &Screens::smallLogo,      &Screens::startItem,
    &Screens::bonusItem,      &Screens::winsItem,     &Screens::wallsItem,      &Screens::helpItem,
    &Screens::creditsItem,    &Screens::exitItem,     &Screens::keyboardPicture, &Screens::programHeading,
    &Screens::artHeading,     &Screens::musicHeading, &Screens::avatar1,        &Screens::avatar2,
    &Screens::avatar3,        &Screens::blackBackdrop, &Screens::scoreboardTitle, &Screens::winnerTitle,
    &Screens::player1Label,   &Screens::player2Label, &Screens::winMark,
};

// Loaded last, after the fonts, so the pictures and fonts above keep their order.
constexpr PanelAsset kCreditsBackdrop{&Screens::creditsBackdrop, "textures/menu/creditsback.jpg", 800, 600, kGreenKey};

constexpr const char* kFontGrid = "textures/font.bmp";
constexpr int kSmallGlyph = 13;  // pixels
constexpr int kLargeGlyph = 22;  // pixels

// The system font of the text writer: Arial 18 pixels high, normal weight,
// with every other choice left to the system's defaults (all 0).
constexpr int kTextHeight = 18;
constexpr int kNormalWeight = 400;
constexpr const char* kTextFace = "Arial";

// Returns an empty handle when D3DX can't make the font, so a failure costs the text lines and not
// the rest of the loading.
TextWriterHandle CreateTextWriter()
{
    // GDI takes a positive height as that of the whole character cell, so the letters themselves
    // come out a little smaller than 18 pixels.
    HFONT systemFont = CreateFontA(kTextHeight, 0, 0, 0, kNormalWeight, 0, 0, 0, 0, 0, 0, 0, 0, kTextFace);
    ID3DXFont* writer = nullptr;
    if (FAILED(D3DXCreateFont(g_pD3DDevice, systemFont, &writer))) {
        shell::LogFormat("  chyba pri vytvarani fontu: %s (subor %s)", kTextFace, TextWriterFaceFile(systemFont));
        writer = nullptr;
    }
    // Deleted on both paths, so no GDI handle is left behind, and after the failure message, which
    // still asks about this font.
    DeleteObject(systemFont);
    return TextWriterHandle(writer);
}
}  // namespace

void Screens::LoadScreens()
{
    for (const PanelAsset& asset : kPanelAssets) {
        overlay::ScreenPanel& panel = this->*asset.panel;
        panel.CreatePanel(asset.width, asset.height, 1);
        panel.AddFrame(asset.file, asset.colorKey);
    }
    smallFont.CreateBitmapFont(kFontGrid, kBlackKey, kSmallGlyph, kSmallGlyph);
    textFont = CreateTextWriter();
    largeFont.CreateBitmapFont(kFontGrid, kBlackKey, kLargeGlyph, kLargeGlyph);
    creditsBackdrop.CreatePanel(kCreditsBackdrop.width, kCreditsBackdrop.height, 1);
    creditsBackdrop.AddFrame(kCreditsBackdrop.file, kCreditsBackdrop.colorKey);

    // Right and bottom stay at the back buffer's edges; WriteLine moves left and top alone.
    textRect = {0, 0, 800, 600};
    inIntro = 1;
    introTimer = 0.0f;
    inMainMenu = 0;
    selectedItem = kStartItem;
    inCredits = 0;
    inHelp = 0;
    bonusOption = game::kDefaultBonusOption;
    wallsOption = game::kDefaultWallsOption;
    winsOption = game::kDefaultWinsOption;
    // The score and the end flags live in the game's match, so a fresh start clears them there; a
    // roundOver left at 1 would bring up the scoreboard.
    game::g_match.roundWins = {0, 0};
    game::g_match.roundOver = 0;
    roundEndTimer = 0.0f;
    exitPrompt = 0;
    game::g_match.matchOver = 0;
    inPlayers = 0;
    playersItem = 0;
    controlOption = {0, 0};
    inAttract = 0;
    menuIdleMs = 0.0f;
    attractRoundEndMs = 0.0f;
}

// Leaves the state fields as they are. The text writer's handle becomes empty, so a later
// WriteLine does nothing.
void Screens::Release()
{
    creditsBackdrop.Release();
    smallFont.Release();
    statusPanel2.Release();
    statusPanel1.Release();
    largeFont.Release();
    textFont.reset();
    // One dereference is for the iterator, the other for the pointer to member it yields.
    for (auto panel = std::rbegin(kLeadingPanels); panel != std::rend(kLeadingPanels); ++panel) (this->**panel).Release();
}

// The far corner is fixed, so a line has the room from its start to the edge: one starting at
// (300, 560) gets 500 by 40 pixels.
void Screens::WriteLine(LONG left, LONG top, const char* text)
{
    if (!textFont) return;
    textRect.left = left;
    textRect.top = top;
    // The -1 makes D3DX measure the text up to its terminating zero; format 0 means left, top and
    // clipped to textRect.
    textFont->DrawTextA(nullptr, text, -1, &textRect, 0, PackColor(screens::kWhite));
}

}  // namespace screens
