// The main window's game arrows and notice line as a quick hand meets them: with the
// window effects off, every click on an arrow is a step, however fast the clicks come;
// the notice line too long for its place ends at a whole character, never in the middle
// of a Hangul syllable.
#include "app/testing/journey_steps.h"
#include "os/text/encoding.h"

#include <string>

namespace {

using zqtest::Box;
using zqtest::Picture;
using zqtest::ShownWindow;

// The settings window's first page: the check box "창 효과 끄기" (window effects off), and
// the OK button.
const Box kNoEffectsBox { 148, 264, 16, 16 };
constexpr int kOkX = 260, kOkY = 399;
// The notice line: its font, and its right end, from the main window's right edge.
const os::Font kNoticeFont { u"돋움", 11 };
constexpr int kNoticeRightGap = 44;
constexpr char16_t kNoUserData[] = u"해당 게임에 대한 유저데이터가 존재하지 않습니다.";

TEST_F(DemoJourney, EveryArrowClickIsAStepAndTheNoticeLineEndsAtACharacter)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(WaitForText(main, u"농장 홈페이지", kGameHomeFont, "the farm, the first game"));

    // The window effects off: an arrow turns the tile at once.
    Click(main, kMainSettingsButtonX, kMainSettingsButtonY);
    const ShownWindow settings = WaitForPaintedWindow("환경 설정");
    ASSERT_TRUE(settings);
    Click(settings, kNoEffectsBox.x + 8, kNoEffectsBox.y + 8);
    EXPECT_TRUE(WaitFor(settings, "the effects switched off", [](const Picture& p) {
        const Box inside { kNoEffectsBox.x + 4, kNoEffectsBox.y + 4, kNoEffectsBox.width - 8,
            kNoEffectsBox.height - 8 };
        return p.Coloured(inside) > inside.width * inside.height / 3;
    }));
    Click(settings, kOkX, kOkY);
    ASSERT_TRUE(WaitForWindowGone("환경 설정"));

    // The next game has no character of the account: the notice line says so, cut at its
    // end at a whole character.
    Click(main, kMainNextGameX, kMainNextGameY);
    std::optional<Box> shown;
    ASSERT_TRUE(WaitFor(main, "the notice of no user data", [&](const Picture& p) {
        shown = p.Find(std::u16string_view(kNoUserData).substr(0, 9), kNoticeFont);
        return shown.has_value();
    }));
    const Picture notice = Shot(main, "no-user-data");
    // The longest start of the text that shows whole, and nothing drawn after it.
    std::u16string_view whole = kNoUserData;
    std::optional<Box> longest;
    size_t shownLength = 0;
    for (size_t length = 9; length <= whole.size(); ++length)
        if (std::optional<Box> at = notice.Find(whole.substr(0, length), kNoticeFont,
                Box { shown->x - 2, shown->y - 3, main.rect.width, shown->height + 6 })) {
            longest = at;
            shownLength = length;
        }
    ASSERT_TRUE(longest);
    const Box after { longest->Right() + 1, longest->y - 1, main.rect.width - kNoticeRightGap - longest->Right() - 1,
        longest->height + 2 };
    EXPECT_EQ(notice.Ink(after), 0) << "a piece of a character after \""
                                    << os::Utf16ToUtf8(whole.substr(0, shownLength)) << "\", at x " << after.x;

    // Back to the farm; then four clicks at once on the next-game arrow are four steps:
    // four steps back with the key reach the farm again.
    Key("Left");
    ASSERT_TRUE(WaitForText(main, u"농장 홈페이지", kGameHomeFont, "the farm again"));
    const Box at = WhereIs(main).value_or(main.rect);
    ClickOnScreen(at.x + kMainNextGameX, at.y + kMainNextGameY, 1, 4);
    Picture before = Settled(main);
    SaveScreen("four-clicks");
    const Box tile { 0, 0, main.rect.width, kMainCardHeight };
    for (int i = 0; i < 4; ++i) {
        Key("Left");
        ASSERT_TRUE(WaitForChange(main, before, tile, "a step back, " + std::to_string(i + 1)));
        before = Settled(main);
    }
    EXPECT_TRUE(WaitForText(main, u"농장 홈페이지", kGameHomeFont, "the farm, four steps back"));
}

} // namespace
