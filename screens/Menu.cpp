// The menu: the opening logo, the main menu with its three match options,
// the help and credits pages, and the start of a match. Every key is a new
// press, so a key held since before a page appeared does nothing on it.
#include "screens/Screens.h"

#include "cpu/Opponents.h"
#include "game/GameAssets.h"
#include "game/GameWorld.h"
#include "screens/OnlinePage.h"
#include "screens/PageLayout.h"
#include "screens/ReplaysPage.h"
#include "screens/ScreenDrawing.h"
#include "screens/SettingsPages.h"
#include "shell/FrameClock.h"
#include "shell/Input.h"
#include "shell/Settings.h"
#include "shell/platform/dinput.h"
#include "shell/platform/win.h"

#include <array>
#include <string>

using namespace math;

namespace screens {

namespace {
// The opening sequence, milliseconds: the logo brightens until kFadeInEnd,
// holds, darkens from kFadeOutStart and gives way to the menu at kIntroEnd.
constexpr float kFadeInEnd = 500.0f;
constexpr float kFadeOutStart = 2000.0f;
constexpr float kIntroEnd = 2500.0f;
constexpr float kFadePerMs = 0.002f;  // grey level per millisecond

struct OptionRange {
    int32_t Screens::*option;
    int32_t lowest;
    int32_t highest;
};
// By MenuItem; the other items have no value. Past either end a value wraps to the other.
constexpr OptionRange kBonusRange{&Screens::bonusOption, 0, 10};
constexpr OptionRange kWinsRange{&Screens::winsOption, 1, 10};
constexpr OptionRange kWallsRange{&Screens::wallsOption, 0, 127};

const OptionRange* RangeOf(int32_t item)
{
    switch (item) {
    case kBonusItem: return &kBonusRange;
    case kWinsItem: return &kWinsRange;
    case kWallsItem: return &kWallsRange;
    default: return nullptr;
    }
}

constexpr const char* kVersionLine = "v1.1  Fusewick, made by the Fusewick team on the QUORL 1 engine";
// The pages beyond the menu's own items, reached by their letters.
constexpr const char* kPagesLine = "R: replays     C: controls     O: options     TAB: players     N: online";
constexpr LONG kPagesLineTop = 548;
constexpr const char* kAttributionLine =
    "Fonts: League Spartan, Liberation Sans (OFL 1.1); DejaVu Sans (Bitstream Vera)";

// Each entry's lines stand one under another from its name line, inside the
// credits' board, whose black face ends at x 678 and y 538.
struct CreditEntry {
    overlay::ScreenPanel Screens::*heading;
    float headingY;  // pixels; headings are centred at x 400
    overlay::ScreenPanel Screens::*avatar;
    float avatarY;   // pixels; portraits are centred at x 300
    LONG lineTop;    // pixels; name lines start at x 366
    std::array<const char*, 3> lines;  // the name line, then what the work was made with; unused ones null
};
constexpr CreditEntry kCredits[] = {
    {&Screens::programHeading, 200, &Screens::avatar1, 260, 256,
     {"The Fusewick team: engine and game", "SDL2, zlib (zlib); Mesa/OpenGL (MIT)", nullptr}},
    {&Screens::artHeading, 325, &Screens::avatar2, 380, 372,
     {"The Fusewick team, with our data tool", "SDL2_image, SDL2_ttf (zlib); FreeType", nullptr}},
    {&Screens::musicHeading, 432, &Screens::avatar3, 486, 475,
     {"The Fusewick team: music and sound", "SDL2_mixer (zlib); LAME (LGPL)", "Tested with GoogleTest (BSD 3-clause)"}},
};
constexpr LONG kCreditLineStep = 20;  // pixels from one line of an entry to the next
constexpr float kHeadingX = 400.0f;
constexpr float kAvatarX = 300.0f;
constexpr LONG kCreditLineLeft = 366;
constexpr LONG kBottomLineLeft = 140;
constexpr LONG kBottomLineTop = 580;

void SetGrey(overlay::ScreenPanel& panel, float level) { panel.color.r = panel.color.g = panel.color.b = level; }

bool Pressed(int key) { return shell::g_input.keyPressed[size_t(key)] != 0; }

bool AnyKeyPressed()
{
    for (const uint8_t pressed : shell::g_input.keyPressed)
        if (pressed) return true;
    return false;
}

// The notice of the last online match, yellow, centred under the logo.
constexpr float kNoticeTop = 188.0f;
constexpr float kSmallAdvance = 13.0f * 0.75f;  // the small font's glyph advance, pixels
}  // namespace

void Screens::RunMenu()
{
    const overlay::FlatPageStates flatPage;
    if (g_replaysPage.open) {
        if (inMainMenu == 1) return g_replaysPage.Run();
        g_replaysPage.open = false;
    }
    if (g_controlsPage.open) {
        if (inMainMenu == 1) return g_controlsPage.Run();
        g_controlsPage.open = false;
    }
    if (g_optionsPage.open) {
        if (inMainMenu == 1) return g_optionsPage.Run();
        g_optionsPage.open = false;
    }
    if (g_onlinePage.open) {
        if (inMainMenu == 1) return g_onlinePage.Run();
        g_onlinePage.open = false;
    }
    if (inIntro == 1)
        RunIntro();
    else if (inMainMenu == 1)
        RunMainMenu();
    else if (inHelp == 1)
        RunHelp();
    else if (inCredits == 1)
        RunCredits();
    else if (inPlayers == 1)
        RunPlayers();
}

void Screens::RunIntro()
{
    introTimer += shell::g_frameClock.FrameMs(1.0f);
    // Between the two fades the last grey level set stays; alpha is left alone.
    if (introTimer < kFadeInEnd) SetGrey(makerLogo, introTimer * kFadePerMs);
    if (introTimer > kFadeOutStart) SetGrey(makerLogo, (kIntroEnd - introTimer) * kFadePerMs);
    if (introTimer > kIntroEnd || Pressed(DIK_SPACE)) {
        inMainMenu = 1;
        inIntro = 0;
        return;
    }
    DrawAt(makerLogo, 0.5f, 0.5f);
}

void Screens::RunMainMenu()
{
    DrawMainMenu();
    if (!g_menuNotice.empty() && AnyKeyPressed()) g_menuNotice.clear();
    ReadMainMenuKeys();
    if (inMainMenu != 1 || inMenu != 1) return;
    if (Pressed(DIK_R)) g_replaysPage.Open();
    else if (Pressed(DIK_C)) g_controlsPage.Open();
    else if (Pressed(DIK_O)) g_optionsPage.Open();
    else if (Pressed(DIK_N)) g_onlinePage.Open();
}

void Screens::DrawMainMenu()
{
    for (int32_t item = 0; item < kMenuItemCount; ++item) Caption(item).color = kWhite;
    if (selectedItem >= 0 && selectedItem < kMenuItemCount) Caption(selectedItem).color = kRed;
    DrawLogos();
    DrawAt(startItem, 0.5f, 0.4f);
    DrawAt(bonusItem, 0.5f, 0.47f);
    largeFont.color = selectedItem == kBonusItem ? kChosenColor : kEntryColor;
    largeFont.DrawString(550.0f, 274.0f, std::to_string(bonusOption));
    DrawAt(winsItem, 0.47f, 0.54f);
    largeFont.color = selectedItem == kWinsItem ? kChosenColor : kEntryColor;
    largeFont.DrawString(511.0f, 318.0f, std::to_string(winsOption));
    DrawAt(wallsItem, 0.475f, 0.61f);
    largeFont.color = selectedItem == kWallsItem ? kChosenColor : kEntryColor;
    largeFont.DrawString(515.0f, 357.0f, std::to_string(wallsOption));
    largeFont.Flush();
    DrawAt(helpItem, 0.5f, 0.68f);
    DrawAt(creditsItem, 0.5f, 0.75f);
    DrawAt(exitItem, 0.5f, 0.83f);
    WriteLine(kBottomLineLeft, kPagesLineTop, kPagesLine);
    WriteLine(kBottomLineLeft, kBottomLineTop, kVersionLine);
    if (g_menuNotice.empty()) return;
    smallFont.color = kMessageColor;
    smallFont.DrawString(400.0f - kSmallAdvance * float(g_menuNotice.size()) / 2.0f, kNoticeTop, g_menuNotice);
    smallFont.Flush();
}

void Screens::ReadMainMenuKeys()
{
    if (Pressed(DIK_TAB)) {
        inPlayers = 1;
        playersItem = 0;  // the page opens on the first player
        inMainMenu = 0;
        game::g_gameAssets.PlayMenuSound();
        return;
    }
    if (Pressed(DIK_DOWN)) {
        selectedItem = selectedItem >= kMenuItemCount - 1 ? 0 : selectedItem + 1;
        game::g_gameAssets.PlayMenuSound();
    }
    if (Pressed(DIK_UP)) {
        selectedItem = selectedItem <= 0 ? kMenuItemCount - 1 : selectedItem - 1;
        game::g_gameAssets.PlayMenuSound();
    }
    if (Pressed(DIK_RIGHT)) {
        game::g_gameAssets.PlayMenuSound();
        ChangeOption(+1);
    }
    if (Pressed(DIK_LEFT)) {
        game::g_gameAssets.PlayMenuSound();
        ChangeOption(-1);
    }
    if (!Pressed(DIK_RETURN)) return;
    game::g_gameAssets.PlayMenuSound();
    switch (selectedItem) {
    case kStartItem:
        shell::g_settings.SaveIfChanged();
        StartMatch();
        break;
    case kHelpItem:
        inHelp = 1;
        inMainMenu = 0;
        break;
    case kCreditsItem:
        inCredits = 1;
        inMainMenu = 0;
        break;
    case kExitItem: PostQuitMessage(0); break;
    default: break;
    }
}

void Screens::ChangeOption(int step)
{
    const OptionRange* range = RangeOf(selectedItem);
    if (!range) return;
    int32_t& value = this->*range->option;
    value += step;
    if (value > range->highest) value = range->lowest;
    if (value < range->lowest) value = range->highest;
    // The options are kept: the file is written when the match starts or the game ends.
    shell::Settings& kept = shell::g_settings.current;
    kept.bonuses = bonusOption;
    kept.wins = winsOption;
    kept.crates = wallsOption;
}

void Screens::StartMatch()
{
    inMenu = 0;
    // Every bonus hides under a crate of its own.
    if (wallsOption < 3 * bonusOption) wallsOption = 3 * bonusOption + 1;
    game::g_gameWorld.wallCount = wallsOption;
    game::g_gameWorld.winsNeeded = winsOption;
    game::g_gameWorld.bonusesPerKind = bonusOption;
    game::g_match.roundWins = {0, 0};
    // A match left through the exit prompt may have left its scoreboard or
    // winner screen running; the new match starts with neither.
    game::g_match.roundOver = 0;
    roundEndTimer = 0.0f;
    game::g_match.matchOver = 0;
    cpu::g_opponents.SetControls(static_cast<cpu::Control>(controlOption[0]),
                                 static_cast<cpu::Control>(controlOption[1]), timeGetTime());
    game::g_gameWorld.ForgetEarlierMatches();
    game::g_gameWorld.SetupLevel();
}

void Screens::RunHelp()
{
    DrawLogos();
    DrawAt(keyboardPicture, 0.5f, 0.61f);
    WriteLine(kBottomLineLeft, kBottomLineTop, kAttributionLine);
    ReturnToMainMenuOnReturn(inHelp);
}

void Screens::RunCredits()
{
    if (creditsBackdrop.HasPicture()) DrawAtPixels(creditsBackdrop, 400.0f, 300.0f);
    DrawLogos();
    for (const CreditEntry& entry : kCredits) {
        DrawAtPixels(this->*entry.heading, kHeadingX, entry.headingY);
        DrawAtPixels(this->*entry.avatar, kAvatarX, entry.avatarY);
        for (size_t line = 0; line < entry.lines.size() && entry.lines[line]; ++line)
            WriteLine(kCreditLineLeft, entry.lineTop + kCreditLineStep * LONG(line), entry.lines[line]);
    }
    WriteLine(kBottomLineLeft, kBottomLineTop, kAttributionLine);
    ReturnToMainMenuOnReturn(inCredits);
}

void Screens::ReturnToMainMenuOnReturn(uint8_t& pageFlag)
{
    if (!Pressed(DIK_RETURN)) return;
    pageFlag = 0;
    inMainMenu = 1;
    game::g_gameAssets.PlayMenuSound();
}

void Screens::DrawLogos()
{
    DrawAt(gameLogo, 0.5f, 0.18f);
    DrawAtPixels(smallLogo, 65.0f, 582.0f);
}

overlay::ScreenPanel& Screens::Caption(int32_t item)
{
    switch (item) {
    case kBonusItem: return bonusItem;
    case kWinsItem: return winsItem;
    case kWallsItem: return wallsItem;
    case kHelpItem: return helpItem;
    case kCreditsItem: return creditsItem;
    case kExitItem: return exitItem;
    default: return startItem;
    }
}

}  // namespace screens
