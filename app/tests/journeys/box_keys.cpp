// The program's boxes take their keys every time they come up, also right after another
// box was answered with the same key: the compose window's "[받는 사람]을 선택하세요."
// answered with Return and Escape in turn, again and again; the note's text has the keys
// again after each, so that what the user types on is the note's. Then the question before
// logging out answered with Return.
#include "app/testing/journey_steps.h"

namespace {

using zqtest::ShownWindow;

// The note box's "쪽지 쓰기", from its bottom left corner; the compose window's send button,
// from its bottom right corner.
constexpr int kWriteX = 87, kWriteFromBottom = 30;
constexpr int kSendFromRight = 98, kSendFromBottom = 22;
constexpr int kRounds = 5;
constexpr char kNotice[] = "ZelvoQuil 안내";
constexpr char kQuestion[] = "ZelvoQuil 확인";
const os::Font kLengthFont { u"돋움", 11 }; // the compose window's length of the text

TEST_F(DemoJourney, ABoxTakesItsKeysEveryTime)
{
    const ShownWindow main = StartAndLogIn();
    ASSERT_TRUE(main);
    ASSERT_TRUE(TurnToPortal(main)); // the first login shows the farm
    const auto [noteBox, row] = OpenNoteBox(main);
    ASSERT_TRUE(noteBox);
    Click(noteBox, kWriteX, noteBox.rect.height - kWriteFromBottom);
    const ShownWindow compose = WaitForPaintedWindow("쪽지 보내기");
    ASSERT_TRUE(compose);
    Type("hello");

    // The box comes up in front with the focus; the key answers it.
    const auto answers = [&](const ShownWindow& box, const std::string& key) {
        EXPECT_TRUE(WaitUntil(box.title + " active", [&] { return IsActive(box); }));
        Key(key);
        return WaitForWindowGone(box.title);
    };
    for (int round = 0; round < kRounds; ++round) {
        for (const std::string key : { "Return", "Escape" }) {
            SCOPED_TRACE("round " + std::to_string(round + 1) + ", " + key);
            Click(compose, compose.rect.width - kSendFromRight, compose.rect.height - kSendFromBottom);
            const ShownWindow box = WaitForPaintedWindow(kNotice);
            ASSERT_TRUE(box);
            EXPECT_TRUE(WaitForText(box, u"[받는 사람]을 선택하세요.", kBoxTextFont, "the box's reason"));
            if (round == 0 && key == "Return")
                Shot(box, "no-receiver");
            ASSERT_TRUE(answers(box, key)) << "the box answered by its key";
        }
    }
    // Typed on after the last box: into the note, not dropped.
    EXPECT_TRUE(WaitUntil("the compose window active again", [&] { return IsActive(compose); }));
    Type(" world");
    EXPECT_TRUE(WaitForText(compose, u"11/300", kLengthFont, "the text typed after the boxes, counted"));
    Shot(compose, "typed-after-the-boxes");

    // With the compose window open, logging out asks first; Return says yes. The main
    // window comes forward from its taskbar entry (the note box covers it).
    ActivateFromTaskbar(main);
    ASSERT_TRUE(WaitUntil("the main window active", [&] { return IsActive(main); }));
    Click(main, kMainBlankX, kMainBlankY, 3);
    ASSERT_TRUE(ChooseFromMenu(u"로그아웃"));
    const ShownWindow question = WaitForPaintedWindow(kQuestion);
    ASSERT_TRUE(question);
    Shot(question, "logout-question");
    ASSERT_TRUE(answers(question, "Return")) << "the question answered by Return";
    EXPECT_TRUE(WaitForWindowGone("쪽지 보내기")) << "logged out: the note windows closed";
}

} // namespace
