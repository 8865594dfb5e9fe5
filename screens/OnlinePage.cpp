/*
 * Reads the keys for a small host-or-join form, draws it, and holds what the player asked for
 * until it is collected. Run handles one frame: the keys change the fields first and the page is
 * drawn from them afterwards, so an edit shows at once. RETURN and ESC leave their results in
 * m_request and m_cancel, which TakeRequest and TakeCancel hand over once and clear. The
 * connection's progress comes in through the public fields, and Trying decides from state whether
 * the form can be edited.
 */
#include "screens/OnlinePage.h"

#include "game/GameAssets.h"
#include "screens/PageLayout.h"
#include "screens/Plates.h"
#include "screens/ScreenDrawing.h"
#include "screens/Screens.h"
#include "shell/Input.h"
#include "shell/RenderStates.h"
#include "shell/platform/dinput.h"

using namespace math;

namespace screens {

OnlinePage g_onlinePage;
std::string g_menuNotice;

namespace {
constexpr Color kUnusedColor{0.45f, 0.45f, 0.45f, 0.0f};
constexpr float kValueLeft = 250.0f;
constexpr float kStateTop = 300.0f;
constexpr float kSmallLineStep = 20.0f;
// Six codes stay clear of the hints at 520: below the detail and round trip lines they start at
// 374, which puts the sixth at 474.
constexpr size_t kJoinCodesShown = 6;

// Indexed by row number, like the values in Run, whose tests for rows 1 and 2 depend on this
// order.
constexpr const char* kRowCaptions[kOnlineRows] = {"PLAY AS", "UDP PORT", "ADDRESS"};

// The note's plate over the game, as the exit prompt's.
constexpr PlateStyle kNotePlate = {.rim = {0.72f, 0.53f, 0.23f, 0.95f},
                                   .faceTop = {0.17f, 0.18f, 0.21f, 0.9f},
                                   .faceBottom = {0.08f, 0.08f, 0.10f, 0.9f},
                                   .rimWidth = 3.0f,
                                   .cut = 9.0f};
constexpr float kNoteTop = 190.0f;
constexpr float kNoteHeight = 50.0f;
constexpr float kLargeAdvance = 22.0f * 0.75f;  // the large font's glyph advance, pixels

bool Pressed(int key) { return shell::g_input.keyPressed[size_t(key)] != 0; }

struct TypedKey {
    uint8_t code;
    char typed;
};
constexpr TypedKey kTypedKeys[] = {
    {DIK_1, '1'}, {DIK_2, '2'}, {DIK_3, '3'}, {DIK_4, '4'}, {DIK_5, '5'}, {DIK_6, '6'}, {DIK_7, '7'},
    {DIK_8, '8'}, {DIK_9, '9'}, {DIK_0, '0'}, {DIK_NUMPAD0, '0'}, {DIK_NUMPAD1, '1'}, {DIK_NUMPAD2, '2'},
    {DIK_NUMPAD3, '3'}, {DIK_NUMPAD4, '4'}, {DIK_NUMPAD5, '5'}, {DIK_NUMPAD6, '6'}, {DIK_NUMPAD7, '7'},
    {DIK_NUMPAD8, '8'}, {DIK_NUMPAD9, '9'}, {DIK_A, 'A'}, {DIK_B, 'B'}, {DIK_C, 'C'}, {DIK_D, 'D'},
    {DIK_E, 'E'}, {DIK_F, 'F'}, {DIK_G, 'G'}, {DIK_H, 'H'}, {DIK_I, 'I'}, {DIK_J, 'J'}, {DIK_K, 'K'},
    {DIK_L, 'L'}, {DIK_M, 'M'}, {DIK_N, 'N'}, {DIK_O, 'O'}, {DIK_P, 'P'}, {DIK_Q, 'Q'}, {DIK_R, 'R'},
    {DIK_S, 'S'}, {DIK_T, 'T'}, {DIK_U, 'U'}, {DIK_V, 'V'}, {DIK_W, 'W'}, {DIK_X, 'X'}, {DIK_Y, 'Y'},
    {DIK_Z, 'Z'}, {DIK_PERIOD, '.'}, {DIK_DECIMAL, '.'}, {DIK_SEMICOLON, ':'}, {DIK_MINUS, '-'},
    {DIK_SUBTRACT, '-'},
};

const char* StateCaption(OnlineState state, bool host)
{
    switch (state) {
    case OnlineState::Waiting: return "WAITING FOR A PLAYER";
    case OnlineState::Connecting: return "CONNECTING";
    case OnlineState::Connected: return "CONNECTED";
    case OnlineState::Lost: return "CONNECTION LOST";
    case OnlineState::Refused: return "REFUSED";
    case OnlineState::Idle: break;
    }
    return host ? "RETURN HOSTS A MATCH" : "RETURN JOINS THE HOST";
}
}  // namespace

// Keys outside the table, such as BACKSPACE and RETURN, give 0, so Run can pass every pressed key
// through here without typing the ones that act as commands.
char TypedCharacter(uint8_t code)
{
    for (const TypedKey& key : kTypedKeys)
        if (key.code == code) return key.typed;
    return 0;
}

void OnlinePage::Open()
{
    open = true;
    row = 0;
    m_request.reset();
    m_cancel = false;
    // A try still under way keeps its state, detail and codes when the page is reopened; what a
    // lost or refused one left behind is cleared. The port and address stay as typed in either
    // case.
    if (!Trying()) {
        state = OnlineState::Idle;
        detail.clear();
        joinCodes.clear();
    }
}

bool OnlinePage::Trying() const
{
    // Lost and Refused count as ended, so the fields can be edited again while the reason is still
    // on show.
    return state == OnlineState::Waiting || state == OnlineState::Connecting || state == OnlineState::Connected;
}

std::optional<OnlineRequest> OnlinePage::TakeRequest()
{
    auto request = m_request;
    m_request.reset();
    return request;
}

bool OnlinePage::TakeCancel()
{
    const bool cancel = m_cancel;
    m_cancel = false;
    return cancel;
}

void OnlinePage::Run()
{
    if (Pressed(DIK_ESCAPE)) {
        game::g_gameAssets.PlayMenuSound();
        // With no try under way ESC closes the page and skips the drawing; otherwise it stops the
        // try and the page stays open, drawn as editable in this same frame.
        if (!Trying()) {
            open = false;
            return;
        }
        m_cancel = true;
        state = OnlineState::Idle;
        detail = "CANCELLED";
        joinCodes.clear();
    } else if (!Trying()) {
        // The address row is the joining player's only.
        const int rows = host ? kOnlineRows - 1 : kOnlineRows;
        if (Pressed(DIK_DOWN)) row = (row + 1) % rows;
        // Adding rows before the remainder is taken keeps it from going negative: when hosting, UP
        // on row 0 gives (0 + 2 - 1) % 2 = 1.
        if (Pressed(DIK_UP)) row = (row + rows - 1) % rows;
        if (row == 0 && (Pressed(DIK_LEFT) || Pressed(DIK_RIGHT))) {
            host = !host;
            game::g_gameAssets.PlayMenuSound();
        }
        // Row 0 has no text field, and the null pointer then turns off both the deletion and the
        // typing loop below.
        std::string* field = row == 1 ? &port : row == 2 ? &address : nullptr;
        if (field && Pressed(DIK_BACK) && !field->empty()) field->pop_back();
        // Keys pressed in the same frame are added in key code order, not typing order. The limit
        // is tested for each one, so a port of 4 digits takes one more and drops the rest.
        for (size_t code = 1; field && code < shell::g_input.keyPressed.size(); ++code) {
            if (!shell::g_input.keyPressed[code]) continue;
            const char typed = TypedCharacter(uint8_t(code));
            const bool digit = typed >= '0' && typed <= '9';
            const size_t limit = field == &port ? kOnlinePortDigits : kOnlineAddressLength;
            if (typed != 0 && (digit || field == &address) && field->size() < limit) field->push_back(typed);
        }
        if (Pressed(DIK_RETURN)) {
            game::g_gameAssets.PlayMenuSound();
            m_request = OnlineRequest{host, port, host ? std::string() : address};
            state = OnlineState::Idle;
            detail.clear();
            joinCodes.clear();
        }
    }

    overlay::BitmapFont& font = g_screens.largeFont;
    font.color = kEntryColor;
    font.DrawString(kPageLabelLeft, kPageTitleTop, "PLAY ONLINE");
    font.Flush();
    const bool editing = !Trying();
    const std::string values[kOnlineRows] = {
        host ? "HOST" : "JOIN",
        port + (editing && row == 1 ? "_" : ""),
        address + (editing && row == 2 ? "_" : ""),
    };
    for (int k = 0; k < kOnlineRows; ++k) {
        const float top = kPageTableTop + kPageLineStep * float(k);
        font.color = k == 2 && host ? kUnusedColor : k == row && editing ? kChosenColor : kEntryColor;
        font.DrawString(kPageLabelLeft, top, kRowCaptions[k]);
        if (k != 2 || !host) font.DrawString(kValueLeft, top, values[k]);
        font.Flush();
    }
    font.color = kMessageColor;
    font.DrawString(kPageLabelLeft, kStateTop, StateCaption(state, host));
    font.Flush();
    overlay::BitmapFont& small = g_screens.smallFont;
    small.color = kMessageColor;
    float top = kStateTop + kPageLineStep;
    if (!detail.empty()) {
        small.DrawString(kPageLabelLeft, top, detail);
        top += kSmallLineStep;
    }
    if (state == OnlineState::Connected) {
        small.DrawString(kPageLabelLeft, top, "ROUND TRIP " + std::to_string(roundTripMs) + " MS");
        top += kSmallLineStep;
    }
    for (size_t k = 0; k < joinCodes.size() && k < kJoinCodesShown; ++k) {
        small.DrawString(kPageLabelLeft, top, joinCodes[k]);
        top += kSmallLineStep;
    }
    small.Flush();
    small.color = kEntryColor;
    if (editing) {
        small.DrawString(kPageLabelLeft, 520.0f, host ? "LEFT RIGHT HOST OR JOIN   THE OTHER PLAYER JOINS BY THIS MACHINE'S"
                                                   : "LEFT RIGHT HOST OR JOIN   THE ADDRESS: A.B.C.D, A NAME, A.B.C.D:PORT");
        small.DrawString(kPageLabelLeft, 540.0f, host ? "ADDRESS AND THE PORT, OR BY A JOIN CODE; OPEN THE UDP PORT"
                                                   : "OR THE JOIN CODE THE HOST SHOWS   BACKSPACE DELETES");
    }
    small.DrawString(kPageLabelLeft, 560.0f, editing ? "UP DOWN CHOOSE   RETURN START   ESC BACK TO THE MENU" : "ESC CANCELS");
    small.Flush();
}

void DrawGameNote(const std::string& note)
{
    if (note.empty()) return;
    // Each character advances 16.5 pixels and the last gets its full 22, hence the extra 5.5. Ten
    // characters give 165 + 5.5 = 170.5, so the text starts at 314.75 and the plate runs from
    // 284.75 to 515.25.
    const float width = kLargeAdvance * float(note.size()) + 22.0f * 0.25f;
    const float left = 400.0f - width / 2.0f;
    shell::BlendAlpha();
    DrawPlate(left - 30.0f, kNoteTop, left + width + 30.0f, kNoteTop + kNoteHeight, kNotePlate);
    overlay::BitmapFont& font = g_screens.largeFont;
    // The red copy, two pixels up and to the left, goes first so that the yellow one lies over it
    // as the readable text.
    font.color = kRed;
    font.DrawString(left - 2.0f, kNoteTop + 12.0f, note);
    font.color = kYellow;
    font.DrawString(left, kNoteTop + 14.0f, note);
    font.Flush();
    shell::BlendOff();
}

}  // namespace screens
