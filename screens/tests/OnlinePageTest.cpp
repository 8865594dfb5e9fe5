// The play online page, through the real frame with scripted keys: N on the
// main menu opens it, the fields take what may be typed into them and no
// more, RETURN asks for the try, ESC cancels a try or leaves the page, and
// the page shows where a try stands as the frame loop writes it.
#include "screens/tests/ScreensFixtures.h"

#include "screens/OnlinePage.h"

namespace screenstest {
namespace {

class OnlinePageTest : public MainMenuTest {
protected:
    void SetUp() override
    {
        MainMenuTest::SetUp();
        if (IsSkipped()) return;
        screens::g_onlinePage = screens::OnlinePage{};
        Press(DIK_N);
        ASSERT_TRUE(screens::g_onlinePage.open);
    }
    void TearDown() override
    {
        screens::g_onlinePage = screens::OnlinePage{};
        screens::g_menuNotice.clear();
    }
    std::vector<DrawnString> Strings() const { return DrawnStrings(Draws()); }
    void Type(std::initializer_list<int> keys)
    {
        for (int key : keys) Press(key);
    }
};

TEST_F(OnlinePageTest, NOpensThePageFromTheMenuWhoseItemsStayAsTheyWere)
{
    EXPECT_EQ(screens::g_screens.selectedItem, screens::kStartItem);
    EXPECT_EQ(screens::g_screens.inMainMenu, 1);
    EXPECT_EQ(screens::g_screens.inMenu, 1);
    RecordedFrame();
    const std::vector<DrawnString> strings = Strings();
    EXPECT_TRUE(HasString(strings, "PLAY ONLINE"));
    EXPECT_TRUE(HasString(strings, "HOST"));
    EXPECT_TRUE(HasString(strings, "27960"));
    EXPECT_TRUE(HasString(strings, "RETURN HOSTS A MATCH"));
    // The menu's own keys do nothing here: DOWN moves the page's row, not the menu's item.
    Press(DIK_DOWN);
    EXPECT_EQ(screens::g_onlinePage.row, 1);
    EXPECT_EQ(screens::g_screens.selectedItem, screens::kStartItem);
    Press(DIK_ESCAPE);
    EXPECT_FALSE(screens::g_onlinePage.open);
    EXPECT_EQ(screens::g_screens.inMainMenu, 1);
    EXPECT_FALSE(screens::g_onlinePage.TakeRequest());
}

TEST_F(OnlinePageTest, ThePortTakesFiveDigitsAndNothingElse)
{
    Press(DIK_DOWN);
    for (int k = 0; k < 6; ++k) Press(DIK_BACK);  // one more than there is
    EXPECT_EQ(screens::g_onlinePage.port, "");
    Type({DIK_4, DIK_A, DIK_PERIOD, DIK_NUMPAD0, DIK_SEMICOLON, DIK_1, DIK_2, DIK_3, DIK_9});
    EXPECT_EQ(screens::g_onlinePage.port, "40123");
    RecordedFrame();
    EXPECT_TRUE(HasString(Strings(), "40123_"));  // the chosen field shows where typing goes
    Press(DIK_RETURN);
    const std::optional<screens::OnlineRequest> request = screens::g_onlinePage.TakeRequest();
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->host);
    EXPECT_EQ(request->port, "40123");
    EXPECT_EQ(request->address, "");
    EXPECT_FALSE(screens::g_onlinePage.TakeRequest());  // once
}

TEST_F(OnlinePageTest, JoiningTakesAnAddressOfLettersDigitsDotsAndColonsUpToItsLength)
{
    // Hosting has no address row: DOWN twice comes back to the first row.
    Type({DIK_DOWN, DIK_DOWN});
    EXPECT_EQ(screens::g_onlinePage.row, 0);
    Press(DIK_RIGHT);
    EXPECT_FALSE(screens::g_onlinePage.host);
    Type({DIK_DOWN, DIK_DOWN});
    ASSERT_EQ(screens::g_onlinePage.row, 2);
    Type({DIK_L, DIK_O, DIK_C, DIK_SLASH, DIK_DECIMAL, DIK_7, DIK_SEMICOLON, DIK_8, DIK_MINUS, DIK_SPACE, DIK_BACK});
    EXPECT_EQ(screens::g_onlinePage.address, "LOC.7:8");
    for (int k = 0; k < 40; ++k) Press(DIK_9);
    EXPECT_EQ(screens::g_onlinePage.address.size(), screens::kOnlineAddressLength);
    Press(DIK_RETURN);
    const std::optional<screens::OnlineRequest> request = screens::g_onlinePage.TakeRequest();
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->host);
    EXPECT_EQ(request->address.substr(0, 8), "LOC.7:89");
    EXPECT_EQ(request->port, "27960");
}

TEST(TypedCharacter, LettersDigitsDotColonAndDashOnly)
{
    struct Case {
        uint8_t code;
        char typed;
    };
    const Case cases[] = {{DIK_A, 'A'}, {DIK_Z, 'Z'},     {DIK_M, 'M'},      {DIK_1, '1'},      {DIK_0, '0'},
                          {DIK_NUMPAD5, '5'}, {DIK_PERIOD, '.'}, {DIK_DECIMAL, '.'}, {DIK_SEMICOLON, ':'},
                          {DIK_MINUS, '-'},   {DIK_SPACE, 0},    {DIK_SLASH, 0},    {DIK_RETURN, 0},   {DIK_LSHIFT, 0},
                          {DIK_COMMA, 0},     {DIK_F1, 0}};
    for (const Case& c : cases) EXPECT_EQ(screens::TypedCharacter(c.code), c.typed) << int(c.code);
}

TEST_F(OnlinePageTest, ShowsWhereATryStandsAndEscCancelsIt)
{
    Press(DIK_RETURN);
    ASSERT_TRUE(screens::g_onlinePage.TakeRequest());
    // As the frame loop writes it: hosting, waiting, with the join codes.
    screens::g_onlinePage.state = screens::OnlineState::Waiting;
    screens::g_onlinePage.detail = "ON UDP PORT 27960";
    screens::g_onlinePage.joinCodes = {"JOIN CODE 82P22-KAVBS   OR 192.168.1.20:27960"};
    RecordedFrame();
    std::vector<DrawnString> strings = Strings();
    EXPECT_TRUE(HasString(strings, "WAITING FOR A PLAYER"));
    EXPECT_TRUE(HasString(strings, "ON UDP PORT 27960"));
    EXPECT_TRUE(HasString(strings, "JOIN CODE 82P22-KAVBS   OR 192.168.1.20:27960"));
    EXPECT_TRUE(HasString(strings, "ESC CANCELS"));
    EXPECT_FALSE(HasString(strings, "27960_"));  // nothing is edited while a try runs
    // Typing and RETURN do nothing meanwhile.
    Type({DIK_DOWN, DIK_BACK, DIK_RETURN});
    EXPECT_EQ(screens::g_onlinePage.port, "27960");
    EXPECT_FALSE(screens::g_onlinePage.TakeRequest());

    screens::g_onlinePage.state = screens::OnlineState::Connected;
    screens::g_onlinePage.detail = "THE MATCH BEGINS";
    screens::g_onlinePage.joinCodes.clear();
    screens::g_onlinePage.roundTripMs = 42;
    RecordedFrame();
    strings = Strings();
    EXPECT_TRUE(HasString(strings, "CONNECTED"));
    EXPECT_TRUE(HasString(strings, "ROUND TRIP 42 MS"));

    Press(DIK_ESCAPE);
    EXPECT_TRUE(screens::g_onlinePage.open);  // the first ESC cancels the try ...
    EXPECT_TRUE(screens::g_onlinePage.TakeCancel());
    EXPECT_FALSE(screens::g_onlinePage.TakeCancel());
    EXPECT_EQ(screens::g_onlinePage.state, screens::OnlineState::Idle);
    RecordedFrame();
    EXPECT_TRUE(HasString(Strings(), "CANCELLED"));
    Press(DIK_ESCAPE);
    EXPECT_FALSE(screens::g_onlinePage.open);  // ... the next leaves the page
}

TEST_F(OnlinePageTest, ARefusalShowsItsReasonAndTheFieldsCanBeEditedAgain)
{
    screens::g_onlinePage.state = screens::OnlineState::Refused;
    screens::g_onlinePage.detail = "PORT 27960 CANNOT BE LISTENED ON (IS IT IN USE?)";
    RecordedFrame();
    const std::vector<DrawnString> strings = Strings();
    EXPECT_TRUE(HasString(strings, "REFUSED"));
    EXPECT_TRUE(HasString(strings, "PORT 27960 CANNOT BE LISTENED ON (IS IT IN USE?)"));
    Type({DIK_DOWN, DIK_BACK, DIK_1, DIK_RETURN});
    const std::optional<screens::OnlineRequest> request = screens::g_onlinePage.TakeRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->port, "27961");
}

TEST_F(OnlinePageTest, AHostWaitingOnThePageIsNotAnIdleMenu)
{
    Press(DIK_RETURN);
    screens::g_onlinePage.state = screens::OnlineState::Waiting;
    Frames(int(40000.0 / kFrameMs));  // past the attract mode's 30 s
    EXPECT_EQ(screens::g_screens.inAttract, 0);
    EXPECT_EQ(screens::g_screens.inMenu, 1);
    EXPECT_TRUE(screens::g_onlinePage.open);
}

TEST_F(MainMenuTest, TheMenuShowsTheOnlineNoticeUntilAKeyIsPressed)
{
    screens::g_menuNotice = "THE OTHER PLAYER LEFT THE ONLINE MATCH";
    RecordedFrame();
    std::vector<DrawnString> strings = DrawnStrings(Draws());
    ASSERT_TRUE(HasString(strings, screens::g_menuNotice));
    for (const DrawnString& s : strings)
        if (s.text == screens::g_menuNotice) {
            EXPECT_GT(s.top, 174.0f);   // under the logo ...
            EXPECT_LT(s.top + 13.0f, 222.0f);  // ... above the first item
        }
    Press(DIK_DOWN);
    EXPECT_TRUE(screens::g_menuNotice.empty());
    EXPECT_EQ(screens::g_screens.selectedItem, screens::kBonusItem);  // the key still does its own work
    RecordedFrame();
    EXPECT_FALSE(HasString(DrawnStrings(Draws()), "THE OTHER PLAYER LEFT THE ONLINE MATCH"));
}

}  // namespace
}  // namespace screenstest
