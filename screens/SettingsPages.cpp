/*
 * Runs the controls and options pages, each as one call per frame that first acts on the newly
 * pressed keys and then draws from the current settings, so a change shows in the frame that made
 * it. Opening a page resets its selection; ESC closes it without drawing and has the settings
 * saved. Key changes go to the settings and to the game's own key table together. Both pages write
 * with the fonts of g_screens, so those have to be loaded first.
 */
#include "screens/SettingsPages.h"

#include "game/GameAssets.h"
#include "game/GameWorld.h"
#include "screens/PageLayout.h"
#include "screens/ReplaysPage.h"
#include "screens/Screens.h"
#include "shell/Input.h"
#include "shell/RenderStates.h"
#include "shell/platform/audio.h"
#include "shell/platform/controllers.h"
#include "shell/platform/dinput.h"

#include <algorithm>

using namespace math;

namespace screens {

ControlsPage g_controlsPage;
OptionsPage g_optionsPage;

namespace {
// Indexed by player, 0 and 1; the 260 pixels between the columns limit how long a controller name
// may be.
constexpr float kColumnLeft[2] = {250.0f, 510.0f};
constexpr float kValueLeft = 480.0f;

// Indexed like the keys of a player in the KeyTable, so the order has to follow that table; both
// the page and AssignKey's refusals read it.
constexpr const char* kActionCaptions[shell::kPlayerKeyCount] = {"WALK LEFT", "WALK RIGHT", "WALK UP", "WALK DOWN", "DROP BOMB"};

bool Pressed(int key) { return shell::g_input.keyPressed[size_t(key)] != 0; }

// The first key that went down in this frame, 0 for none.
uint8_t NewlyPressedKey()
{
    // Starts at 1 because 0 is the answer for no key. When several keys go down together the
    // lowest code wins, and DIK_ESCAPE is 1, so ESC beats the others.
    for (size_t code = 1; code < shell::g_input.keyPressed.size(); ++code)
        if (shell::g_input.keyPressed[code]) return uint8_t(code);
    return 0;
}

// A key with an empty caption shows as "?", so its cell in the table is not blank.
std::string KeyCaptionText(uint8_t code)
{
    const char* caption = shell::KeyCaption(code);
    return *caption ? caption : "?";
}

void DrawHint(const char* first, const char* second)
{
    overlay::BitmapFont& hint = g_screens.smallFont;
    hint.color = kEntryColor;
    hint.DrawString(kPageLabelLeft, 540.0f, first);
    hint.DrawString(kPageLabelLeft, 560.0f, second);
    hint.Flush();
}

// The keys as the rounds will use them, and the page's change kept.
void KeysChanged(const shell::KeyTable& keys)
{
    shell::g_settings.current.keys = keys;
    game::g_playerKeys = keys;
}

// Takes the page's own flag by reference so that both pages close the same way. Until this call
// their changes are held in memory.
void Leave(bool& open)
{
    open = false;
    game::g_gameAssets.PlayMenuSound();
    shell::g_settings.SaveIfChanged();
}
}  // namespace

// Makes every check before the single write, which is why a refusal leaves the table untouched.
// The player has to be 0 or 1 and the key below kPlayerKeyCount, as neither is checked.
std::string AssignKey(shell::KeyTable& keys, int player, int key, uint8_t code)
{
    if (shell::KeyIsReserved(code)) return "ESC, RETURN AND 1-7 ARE KEPT FOR THE MENUS AND CAMERAS";
    if (!*shell::KeyName(code)) return "THAT KEY CAN'T BE GIVEN TO A PLAYER";
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < shell::kPlayerKeyCount; ++k) {
            // The slot being changed is passed over, so pressing the key it already has is
            // accepted. A code found at player index 1, key index 2 is refused as belonging to
            // PLAYER 2 WALK UP.
            if ((p == player && k == key) || keys[size_t(p)][size_t(k)] != code) continue;
            return KeyCaptionText(code) + " IS ALREADY PLAYER " + std::to_string(p + 1) + " " + kActionCaptions[k];
        }
    keys[size_t(player)][size_t(key)] = code;
    return "";
}

void ControlsPage::Open()
{
    open = true;
    row = 0;
    player = 0;
    waiting = false;
    message.clear();
}

// Either waits for a new key or moves about the table, never both in one frame. The RETURN that
// starts the wait is therefore not taken as the new key: capture begins in the next frame.
void ControlsPage::Run()
{
    if (waiting) {
        const uint8_t code = NewlyPressedKey();
        // Tested before AssignKey, which would refuse ESC as reserved and leave the page waiting.
        if (code == DIK_ESCAPE) {
            waiting = false;
            message = "KEY KEPT";
        } else if (code != 0) {
            // A copy is changed, and KeysChanged then hands the whole table to the settings and
            // the game at once.
            shell::KeyTable keys = shell::g_settings.current.keys;
            const std::string refusal = AssignKey(keys, player, row, code);
            if (refusal.empty()) {
                KeysChanged(keys);
                waiting = false;
                message = "PLAYER " + std::to_string(player + 1) + " " + kActionCaptions[row] + ": " + KeyCaptionText(code);
            } else {
                message = refusal;  // still waiting: another key, or ESC
            }
            game::g_gameAssets.PlayMenuSound();
        }
    } else if (Pressed(DIK_ESCAPE)) {
        // Returns before the drawing below, so a closed page leaves nothing on the screen in this
        // frame.
        return Leave(open);
    } else {
        if (Pressed(DIK_DOWN)) row = (row + 1) % kControlsRows;
        // Adding the row count before subtracting keeps the remainder from going negative: from
        // row 0, (0 + 6 - 1) % 6 gives 5, the last row.
        if (Pressed(DIK_UP)) row = (row + kControlsRows - 1) % kControlsRows;
        // With two players either direction means the other one, and both keys in one frame still
        // switch once.
        if (Pressed(DIK_LEFT) || Pressed(DIK_RIGHT)) player = 1 - player;
        if (Pressed(DIK_RETURN) && row < shell::kPlayerKeyCount) {
            waiting = true;
            message = "PRESS THE NEW KEY, ESC KEEPS THE OLD ONE";
        } else if (Pressed(DIK_RETURN)) {
            // Replaces the keys of both players, whichever column is selected.
            KeysChanged(shell::DefaultKeyTable());
            message = "THE README'S KEYS ARE BACK";
        }
        if (Pressed(DIK_RETURN)) game::g_gameAssets.PlayMenuSound();
    }

    overlay::BitmapFont& font = g_screens.largeFont;
    font.color = kEntryColor;
    font.DrawString(kPageLabelLeft, kPageTitleTop, "CONTROLS");
    font.DrawString(kColumnLeft[0], kPageTableTop - kPageLineStep, "PLAYER 1");
    font.DrawString(kColumnLeft[1], kPageTableTop - kPageLineStep, "PLAYER 2");
    font.Flush();
    const shell::KeyTable& keys = shell::g_settings.current.keys;
    for (int k = 0; k < shell::kPlayerKeyCount; ++k) {
        const float top = kPageTableTop + kPageLineStep * float(k);
        font.color = k == row ? kChosenColor : kEntryColor;
        font.DrawString(kPageLabelLeft, top, kActionCaptions[k]);
        for (int p = 0; p < 2; ++p) {
            // On the last row k never equals row, so no key cell is lit there.
            const bool chosen = k == row && p == player;
            font.color = chosen ? kChosenColor : kEntryColor;
            const std::string value = chosen && waiting ? "..." : KeyCaptionText(keys[size_t(p)][size_t(k)]);
            font.DrawString(kColumnLeft[p], top, value);
        }
        font.Flush();
    }
    // The controller line: the name of the game controller assigned to the
    // player, when one is.
    const float controllerTop = kPageTableTop + kPageLineStep * float(shell::kPlayerKeyCount);
    font.color = kEntryColor;
    font.DrawString(kPageLabelLeft, controllerTop, "CONTROLLER");
    for (int p = 0; p < 2; ++p) {
        std::string name = platform::AssignedControllerName(p);
        // The character goes through unsigned char because toupper is undefined for negative
        // values, which a plain char can hold.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        // Fifteen large glyphs, 16.5 pixels apart and 22 wide, take 14 * 16.5 + 22 = 253 pixels
        // and so stay inside the 260-pixel column.
        font.DrawString(kColumnLeft[p], controllerTop, name.empty() ? "NONE" : name.substr(0, 15));
    }
    font.color = row == shell::kPlayerKeyCount ? kChosenColor : kEntryColor;
    font.DrawString(kPageLabelLeft, controllerTop + kPageLineStep * 1.5f, "RESTORE DEFAULTS");
    font.Flush();
    overlay::BitmapFont& small = g_screens.smallFont;
    small.color = kMessageColor;
    small.DrawString(kPageLabelLeft, controllerTop + kPageLineStep * 3.0f, message);
    small.Flush();
    DrawHint("UP DOWN CHOOSE A KEY   LEFT RIGHT CHOOSE A PLAYER   RETURN CHANGE IT",
             "ESC BACK TO THE MENU");
}

void OptionsPage::Open()
{
    open = true;
    row = 0;
}

void OptionsPage::Run()
{
    if (Pressed(DIK_ESCAPE)) return Leave(open);
    if (Pressed(DIK_DOWN)) row = (row + 1) % kOptionsRows;
    if (Pressed(DIK_UP)) row = (row + kOptionsRows - 1) % kOptionsRows;
    // RIGHT wins when both keys go down together; 0 means nothing changes in this frame.
    const int step = Pressed(DIK_RIGHT) ? 1 : Pressed(DIK_LEFT) ? -1 : 0;
    shell::Settings& s = shell::g_settings.current;
    if (step != 0) {
        game::g_gameAssets.PlayMenuSound();
        // The row numbers here have to match the order of values and kCaptions below.
        switch (row) {
        // At either end the volume stays put, though the menu sound has already played.
        case 0: s.musicVolume = std::clamp(s.musicVolume + step, 0, shell::kMaxVolume); break;
        case 1: s.effectsVolume = std::clamp(s.effectsVolume + step, 0, shell::kMaxVolume); break;
        // A switch flips whichever way the step goes.
        case 2: s.instantReplay = !s.instantReplay; break;
        case 3: s.vsync = !s.vsync; break;
        case 4: {
            // Off, then common display rates.
            constexpr int32_t kCaps[] = {0, 30, 60, 75, 120, 144, 240};
            constexpr int kCount = int(std::size(kCaps));
            int at = int(std::find(kCaps, kCaps + kCount, s.frameCap) - kCaps);
            // The list wraps both ways: from 240, (6 + 1 + 7) % 7 gives 0, which is off, and from
            // off, (0 - 1 + 7) % 7 gives 6, which is 240. A cap that is not in the list, such as
            // 50, is found at kCount and goes to off first.
            at = at == kCount ? 0 : (at + step + kCount) % kCount;
            s.frameCap = kCaps[at];
            break;
        }
        case 5: s.fullscreen = !s.fullscreen; break;
        default: s.fastFiltering = !s.fastFiltering; break;
        }
        // These three are handed on after any change, whichever row made it; the remaining options
        // are just stored in the settings here.
        platform::SetAudioVolumes(s.musicVolume, s.effectsVolume);
        shell::SetFastFiltering(s.fastFiltering);
        g_instantReplayOn = s.instantReplay;
    }

    // Built after the keys are handled, so the texts show the new values.
    const std::string values[kOptionsRows] = {
        std::to_string(s.musicVolume),
        std::to_string(s.effectsVolume),
        s.instantReplay ? "ON" : "OFF",
        s.vsync ? "ON" : "OFF",
        s.frameCap == 0 ? "OFF" : std::to_string(s.frameCap),
        s.fullscreen ? "ON" : "OFF",
        s.fastFiltering ? "ON" : "OFF",
    };
    constexpr const char* kCaptions[kOptionsRows] = {"MUSIC VOLUME", "EFFECTS VOLUME", "INSTANT REPLAY",
                                                     "VERTICAL SYNC", "FRAME CAP", "FULL SCREEN",
                                                     "FAST FILTERING"};
    overlay::BitmapFont& font = g_screens.largeFont;
    font.color = kEntryColor;
    font.DrawString(kPageLabelLeft, kPageTitleTop, "OPTIONS");
    font.Flush();
    for (int k = 0; k < kOptionsRows; ++k) {
        const float top = kPageTableTop + kPageLineStep * float(k);
        font.color = k == row ? kChosenColor : kEntryColor;
        font.DrawString(kPageLabelLeft, top, kCaptions[k]);
        font.DrawString(kValueLeft, top, values[k]);
        font.Flush();
    }
    overlay::BitmapFont& small = g_screens.smallFont;
    small.color = kMessageColor;
    // The seven rows end at step 6, so 7.5 leaves a gap under the table.
    small.DrawString(kPageLabelLeft, kPageTableTop + kPageLineStep * 7.5f, "VERTICAL SYNC AND FULL SCREEN TAKE EFFECT AT THE NEXT START;");
    small.DrawString(kPageLabelLeft, kPageTableTop + kPageLineStep * 7.5f + 20.0f, "THE FRAME CAP HOLDS WHEN THERE IS NO VERTICAL SYNC");
    small.Flush();
    DrawHint("UP DOWN CHOOSE   LEFT RIGHT CHANGE", "ESC BACK TO THE MENU");
}

}  // namespace screens
