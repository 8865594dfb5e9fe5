// The screens over the game: the status boxes, the round-end scoreboard, the
// match-winner screen and the exit prompt. The game world keeps running under
// the scoreboard and the prompt; only the winner screen freezes it.
#include "screens/Screens.h"

#include "game/GameWorld.h"
#include "screens/Plates.h"
#include "screens/ScreenDrawing.h"
#include "shell/FrameClock.h"
#include "shell/Input.h"
#include "shell/RenderStates.h"
#include "shell/platform/dinput.h"

#include <string>

using namespace math;

using namespace screens;

namespace screens {

namespace {
// The scoreboard's phase: 0 to 1 fading in, 1 to 2 holding, above 2 fading out.
constexpr float kFadeInEnd = 1.0f;
constexpr float kFadeOutStart = 2.0f;
constexpr float kFadeOutFrom = 2.005f;  // where RETURN puts the phase for the next round
constexpr float kSequenceEnd = 3.0f;
constexpr float kFadePerFrame = 0.02f;  // phase per 1/30 s: each fade takes 50 frames at 30 per second

// Each player's bombs, range and speed level, top to bottom in its status box.
constexpr float kStatusNumbersX[2] = {104.0f, 686.0f};
constexpr float kStatusNumbersY[3] = {13.0f, 33.0f, 51.0f};
constexpr const char* kCameraHint = "HINT: PRESS KEY 1,2,3,4,5,6,7  FOR CHANGE CAMERA";
constexpr const char* kExitPromptText = "Press ENTER to exit ESC to continue";

// The backing plates: pale brass under the black camera hint (its glyphs
// run from (168, 10) to about (640, 23)), dark riveted iron in a brass rim
// under the yellow exit prompt (from (130, 285) to about (715, 309)). Both
// let a little of the arena through.
constexpr PlateStyle kHintPlate = {.rim = {0.42f, 0.29f, 0.12f, 0.9f},
                                   .faceTop = {0.96f, 0.86f, 0.62f, 0.86f},
                                   .faceBottom = {0.84f, 0.68f, 0.40f, 0.86f},
                                   .rimWidth = 1.5f,
                                   .cut = 4.0f};
constexpr float kHintPlateBox[4] = {158.0f, 5.0f, 650.0f, 28.0f};  // left, top, right, bottom
constexpr PlateStyle kPromptPlate = {.rim = {0.72f, 0.53f, 0.23f, 0.95f},
                                     .faceTop = {0.17f, 0.18f, 0.21f, 0.9f},
                                     .faceBottom = {0.08f, 0.08f, 0.10f, 0.9f},
                                     .rimWidth = 3.0f,
                                     .cut = 9.0f};
constexpr float kPromptPlateBox[4] = {102.0f, 264.0f, 744.0f, 330.0f};
constexpr Color kRivet = {0.45f, 0.31f, 0.13f, 1.0f};
constexpr Color kRivetLight = {0.91f, 0.76f, 0.48f, 1.0f};

constexpr float kMarkStep = 0.04f;  // fraction of the width between two win marks

bool ReturnPressed() { return shell::g_input.keyPressed[DIK_RETURN] != 0; }
}  // namespace

void Screens::DrawStatus()
{
    shell::BlendAlpha();
    DrawAtPixels(statusPanel1, 70.0f, 40.0f);
    DrawAtPixels(statusPanel2, 730.0f, 40.0f);
    smallFont.color = kBlack;
    for (size_t i = 0; i < game::g_gameWorld.players.size(); ++i) {
        const game::Player& player = game::g_gameWorld.players[i];
        const int32_t numbers[3] = {player.maxBombs, player.range, player.speedLevel};
        for (size_t row = 0; row < 3; ++row)
            smallFont.DrawString(kStatusNumbersX[i], kStatusNumbersY[row], std::to_string(numbers[row]));
    }
    DrawPlate(kHintPlateBox[0], kHintPlateBox[1], kHintPlateBox[2], kHintPlateBox[3], kHintPlate);
    smallFont.DrawString(168.0f, 10.0f, kCameraHint);
    smallFont.Flush();
    shell::BlendOff();
}

void Screens::DrawMatchWinner()
{
    if (game::g_match.matchOver != 1) return;
    if (ReturnPressed()) {
        inMenu = 1;
        game::g_match.matchOver = 0;
        return;
    }
    // Drawn after the arena, if any: the page needs no depth.
    const overlay::FlatPageStates flatPage;
    blackBackdrop.color = kWhite;
    DrawAt(blackBackdrop, 0.5f, 0.5f);
    DrawAt(winnerTitle, 0.5f, 0.7f);
    if (game::g_match.roundWins[0] == game::g_gameWorld.winsNeeded) DrawAt(player1Label, 0.5f, 0.8f);
    if (game::g_match.roundWins[1] == game::g_gameWorld.winsNeeded) DrawAt(player2Label, 0.5f, 0.8f);
}

void Screens::DrawRoundEnd()
{
    if (game::g_match.roundOver != 1) return;
    float fade = 1.0f;
    if (roundEndTimer < kFadeInEnd) {
        roundEndTimer += shell::g_frameClock.PerFrame(kFadePerFrame);
        fade = roundEndTimer;
    } else if (roundEndTimer > kFadeOutStart) {
        roundEndTimer += shell::g_frameClock.PerFrame(kFadePerFrame);
        fade = kSequenceEnd - roundEndTimer;
    } else if (ReturnPressed()) {
        const int32_t needed = game::g_gameWorld.winsNeeded;
        if (game::g_match.roundWins[0] < needed && game::g_match.roundWins[1] < needed) {
            // The next round starts at once and shows through the fade-out.
            game::g_gameWorld.SetupLevel();
            roundEndTimer = kFadeOutFrom;
        } else {
            game::g_match.matchOver = 1;
            game::g_match.roundOver = 0;
            roundEndTimer = 0.0f;
        }
    }
    if (roundEndTimer > kSequenceEnd) {
        game::g_match.roundOver = 0;
        roundEndTimer = 0.0f;
        return;
    }
    const overlay::FlatPageStates flatPage;  // over the arena, drawn before it
    shell::BlendAlpha();
    blackBackdrop.color = {1.0f, 1.0f, 1.0f, fade};
    DrawAt(blackBackdrop, 0.5f, 0.5f);
    if (fade == 1.0f) DrawScoreboard();
    shell::BlendOff();
}

void Screens::DrawScoreboard()
{
    DrawAt(scoreboardTitle, 0.5f, 0.63f);
    overlay::ScreenPanel* labels[2] = {&player1Label, &player2Label};
    constexpr float rowY[2] = {0.73f, 0.8f};
    for (size_t i = 0; i < 2; ++i) {
        DrawAt(*labels[i], 0.235f, rowY[i]);
        for (int32_t mark = 0; mark < game::g_match.roundWins[i]; ++mark) DrawAt(winMark, 0.37f + kMarkStep * float(mark), rowY[i]);
    }
}

void Screens::DrawExitPrompt()
{
    if (exitPrompt != 1) return;
    shell::BlendAlpha();
    const auto [left, top, right, bottom] = kPromptPlateBox;
    DrawPlate(left, top, right, bottom, kPromptPlate);
    for (const float x : {left + 12.0f, right - 12.0f})
        for (const float y : {top + 12.0f, bottom - 12.0f}) DrawRivet(x, y, 3.0f, kRivet, kRivetLight);
    // The red copy shows as a shadow under the yellow one.
    largeFont.color = kRed;
    largeFont.DrawString(130.0f, 285.0f, kExitPromptText);
    largeFont.color = kYellow;
    largeFont.DrawString(132.0f, 287.0f, kExitPromptText);
    largeFont.Flush();
    shell::BlendOff();
    if (!ReturnPressed()) return;
    inMenu = 1;
    exitPrompt = 0;
}

}  // namespace screens
