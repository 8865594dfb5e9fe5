// The opening ends only once its timer is past 2500 ms: at exactly 2500 the
// logo is still drawn. Frames of powers of two keep the sum exact.
#include "screens/tests/ScreensFixtures.h"

namespace screenstest {
namespace {

using IntroEnd = ScreensTest;

TEST_F(IntroEnd, AtExactlyTwoAndAHalfSecondsTheLogoIsStillShown)
{
    // The first frame counts 1 ms; each later one the duration of the one before.
    for (double frameMs : {2048.0, 256.0, 128.0, 64.0, 2.0, 1.0}) Driver().Frame({}, frameMs);
    testsupport::ClearRecordedCalls(Driver().Device());
    Driver().Frame({}, 1.0);
    ASSERT_EQ(screens::g_screens.introTimer, 2500.0f);
    EXPECT_EQ(screens::g_screens.inIntro, 1);
    EXPECT_EQ(Draws().size(), 1u);
    Driver().Frame({}, 1.0);
    EXPECT_EQ(screens::g_screens.inIntro, 0);
    EXPECT_EQ(screens::g_screens.inMainMenu, 1);
}

}  // namespace
}  // namespace screenstest
