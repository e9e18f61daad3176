#include "os/base/clock.h"
#include "os/base/process.h"
#include "os/display/headless_display.h"
#include "os/gfx/bitmap.h"
#include "os/tests/ui_test_support.h"
#include "os/ui/drag_drop.h"
#include "os/ui/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

using namespace uitest;

TEST(DragData, FileListsGoBothWaysAndOddBytesAreRefused)
{
    const std::vector<std::u16string> paths = { u"/home/a/사진.png", u"/tmp/b c.txt" };
    const std::vector<uint8_t> bytes = os::EncodeFileList(paths);
    EXPECT_EQ(os::DecodeFileList(bytes), paths);
    EXPECT_EQ(os::DecodeFileList(os::EncodeFileList({})), std::vector<std::u16string> {});

    const std::vector<std::vector<uint8_t>> refused = {
        {}, // nothing at all
        { 'a', 0 }, // no end
        { 'a', 0, 0 }, // odd
        { 'a', 0, 0, 0, 0, 0, 'b', 0, 0, 0 }, // more after the end
    };
    for (const auto& wrong : refused)
        EXPECT_FALSE(os::DecodeFileList(wrong).has_value()) << wrong.size();

    // Named formats are the same for the same name, and tell their name back.
    const os::DataFormat friendFormat = os::RegisterDataFormat(u"ZelvoQuil friend");
    EXPECT_GE(friendFormat, 0xC000u);
    EXPECT_EQ(os::RegisterDataFormat(u"ZelvoQuil friend"), friendFormat);
    EXPECT_NE(os::RegisterDataFormat(u"ZelvoQuil group"), friendFormat);
    EXPECT_EQ(os::DataFormatName(friendFormat), u"ZelvoQuil friend");
    EXPECT_EQ(os::RegisterDataFormat(u""), 0u);
}

// A window's drop target that logs each call with the thread it came on, and answers
// with a set effect.
class LoggingTarget : public os::DropTarget {
public:
    uint32_t DragEnter(const os::DataObject& data, os::WParam, os::Point, uint32_t) override
    {
        Log("enter");
        std::lock_guard lock(m_lock);
        m_formats = data.Formats();
        return answer;
    }
    std::vector<os::DataFormat> Formats()
    {
        std::lock_guard lock(m_lock);
        return m_formats;
    }
    uint32_t DragOver(os::WParam, os::Point, uint32_t) override
    {
        Log("over");
        return answer;
    }
    void DragLeave() override { Log("leave"); }
    uint32_t Drop(const os::DataObject& data, os::WParam, os::Point, uint32_t) override
    {
        Log("drop");
        std::lock_guard lock(m_lock);
        m_dropped = data.Get(data.Formats().at(0));
        return answer;
    }

    std::vector<std::string> Calls()
    {
        std::lock_guard lock(m_lock);
        return m_calls;
    }
    std::optional<std::vector<uint8_t>> Dropped()
    {
        std::lock_guard lock(m_lock);
        return m_dropped;
    }
    bool AllOn(uint32_t thread)
    {
        std::lock_guard lock(m_lock);
        return std::all_of(m_threads.begin(), m_threads.end(), [&](uint32_t t) { return t == thread; });
    }

    std::atomic<uint32_t> answer { os::kDropCopy };

private:
    void Log(const char* call)
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back(call);
        m_threads.push_back(os::CurrentThreadId());
    }

    std::mutex m_lock;
    std::vector<std::string> m_calls;
    std::vector<uint32_t> m_threads;
    std::vector<os::DataFormat> m_formats;
    std::optional<std::vector<uint8_t>> m_dropped;
};

constexpr uint32_t kStartDrag = kU1;

// The source window (0,0)-(100,100) on one UI thread starts a drag of a text when asked;
// the target window (200,0)-(300,100) on another takes drops.
class DragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = std::make_unique<UiThread>([this] {
            s = os::CreateWindow(sourceHandler, { .rect = { 0, 0, 100, 100 }, .visible = true });
        });
        target = std::make_unique<UiThread>([this] {
            t = os::CreateWindow(targetHandler, { .rect = { 200, 0, 300, 100 }, .visible = true });
            os::RegisterDropTarget(t, &drops);
        });
        targetThread = target->Id();
        ASSERT_TRUE(display.Settle());
    }
    void TearDown() override
    {
        source.reset();
        target.reset();
    }

    // Presses in the source and has it start the drag, which then runs.
    void Start()
    {
        display.MouseDown({ 50, 50 });
        os::Post(s, kStartDrag);
        ASSERT_TRUE(display.Settle());
        ASSERT_TRUE(os::IsDragRunning());
    }
    void MoveTo(os::Point point)
    {
        display.MouseMove(point);
        ASSERT_TRUE(display.Settle());
    }

    os::VirtualClock clock;
    os::HeadlessDisplay display { &clock };
    os::Bitmap picture { 20, 10 };
    std::atomic<uint32_t> result { 99 };
    Recorder sourceHandler { [this](const os::Message& m) -> os::LResult {
        if (m.message == kStartDrag) {
            os::DataObject data;
            data.Set(os::kFormatText, { 'h', 0, 'i', 0 });
            result = os::DoDragDrop(data, os::kDropCopy | os::kDropMove, &picture, { 5, 4 });
        }
        return 0;
    } };
    Recorder targetHandler;
    LoggingTarget drops;
    os::WindowId s = 0;
    os::WindowId t = 0;
    uint32_t targetThread = 0;
    std::unique_ptr<UiThread> source;
    std::unique_ptr<UiThread> target;
};

TEST_F(DragTest, TheTargetHearsEachStepOnItsOwnThreadAndTheImageFollowsThePointer)
{
    std::fill_n(picture.Pixels(), 20 * 10, 0xFF336699u);
    Start();
    const os::WindowId image = os::DragImageWindow();
    ASSERT_NE(image, 0u);
    MoveTo({ 250, 50 });
    MoveTo({ 260, 60 });
    EXPECT_EQ(os::GetWindowRect(image), (os::Rect { 255, 56, 275, 66 }));
    EXPECT_TRUE(os::IsWindowVisible(image));
    // The picture never takes the mouse from the window under it.
    EXPECT_EQ(os::WindowFromPoint({ 262, 60 }), t);
    MoveTo({ 150, 50 }); // nothing there
    MoveTo({ 250, 50 });
    MoveTo({ 251, 50 });
    display.MouseUp({ 251, 50 });
    ASSERT_TRUE(display.Settle());

    EXPECT_EQ(drops.Calls(), (std::vector<std::string> { "enter", "over", "leave", "enter", "over", "drop" }));
    EXPECT_TRUE(drops.AllOn(targetThread));
    EXPECT_EQ(drops.Dropped(), (std::vector<uint8_t> { 'h', 0, 'i', 0 }));
    EXPECT_EQ(result.load(), os::kDropCopy);
    EXPECT_FALSE(os::IsDragRunning());
    EXPECT_EQ(os::DragImageWindow(), 0u);
    EXPECT_FALSE(os::IsWindow(image));
    EXPECT_EQ(os::GetCapture(), 0u);
}

TEST_F(DragTest, ARefusingTargetOrEscapeEndsWithALeaveAndNoEffect)
{
    for (const bool escape : { false, true }) {
        SCOPED_TRACE(escape ? "escape" : "refused");
        drops.answer = escape ? os::kDropCopy : os::kDropNone;
        const size_t before = drops.Calls().size();
        Start();
        MoveTo({ 250, 50 });
        if (escape) {
            display.KeyDown(os::kVkEscape);
            display.KeyUp(os::kVkEscape);
            ASSERT_TRUE(display.Settle());
            EXPECT_FALSE(os::IsDragRunning());
        }
        display.MouseUp({ 250, 50 });
        ASSERT_TRUE(display.Settle());
        const std::vector<std::string> calls = drops.Calls();
        EXPECT_EQ(std::vector<std::string>(calls.begin() + long(before), calls.end()),
            (std::vector<std::string> { "enter", "leave" }));
        EXPECT_EQ(result.load(), os::kDropNone);
        EXPECT_EQ(os::DragImageWindow(), 0u);
        EXPECT_EQ(os::GetCapture(), 0u);
    }
    EXPECT_FALSE(drops.Dropped().has_value());
}

// A busy source thread comes to the drag only after the hand has let go over the target:
// the drop still lands there.
TEST_F(DragTest, AGestureOverBeforeTheDragBeginsStillDropsWhereItWasLetGo)
{
    display.MouseDown({ 50, 50 });
    display.MouseMove({ 150, 50 });
    display.MouseMove({ 250, 50 });
    display.MouseUp({ 250, 50 });
    os::Post(s, kStartDrag);
    ASSERT_TRUE(display.Settle());
    EXPECT_EQ(drops.Calls(), (std::vector<std::string> { "enter", "drop" }));
    EXPECT_EQ(drops.Dropped(), (std::vector<uint8_t> { 'h', 0, 'i', 0 }));
    EXPECT_EQ(result.load(), os::kDropCopy);
    EXPECT_FALSE(os::IsDragRunning());
    EXPECT_EQ(os::DragImageWindow(), 0u);
    EXPECT_EQ(os::GetCapture(), 0u);
}

// Files dragged from another program (a file manager) pass over the windows as a drag of
// ours does, and land as a file list, each step on the target's thread.
TEST_F(DragTest, FilesFromAnotherProgramCrossTheWindowsAsAFileList)
{
    const std::vector<std::u16string> paths = { u"/home/a/사진.png", u"/tmp/b c.txt" };
    display.DragFiles({ 250, 50 }, paths);
    display.DragFiles({ 260, 50 }, paths);
    display.DragFiles({ 150, 50 }, paths); // nothing there
    display.DragFiles({ 250, 50 }, paths);
    ASSERT_TRUE(display.DropFiles({ 251, 50 }, paths));
    EXPECT_EQ(drops.Calls(), (std::vector<std::string> { "enter", "over", "leave", "enter", "drop" }));
    EXPECT_EQ(drops.Formats(), std::vector<os::DataFormat> { os::kFormatFileList });
    EXPECT_TRUE(drops.AllOn(targetThread));
    ASSERT_TRUE(drops.Dropped().has_value());
    EXPECT_EQ(os::DecodeFileList(*drops.Dropped()), paths);

    // Dropped at once, without passing over first.
    ASSERT_TRUE(display.DropFiles({ 250, 50 }, paths));
    EXPECT_EQ(drops.Calls().size(), 7u);

    // A step that comes after a later one ran is late news: it is dropped.
    const uint64_t early = os::NextOutsideDragStep();
    const uint64_t late = os::NextOutsideDragStep();
    os::OutsideDragOver(late, { 250, 50 }, paths);
    os::OutsideDragOver(early, { 150, 50 }, paths);
    // Taken away again, or dropped where no window takes files: the window hears it go.
    display.DragFilesAway();
    display.DragFiles({ 250, 50 }, paths);
    EXPECT_FALSE(display.DropFiles({ 150, 50 }, paths));
    const std::vector<std::string> calls = drops.Calls();
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 7, calls.end()),
        (std::vector<std::string> { "enter", "leave", "enter", "leave" }));

    // Refused, the drop is a leave.
    drops.answer = os::kDropNone;
    ASSERT_TRUE(display.DropFiles({ 250, 50 }, paths));
    EXPECT_EQ(drops.Calls().size(), 13u);
    EXPECT_EQ(drops.Calls().back(), "leave");
}

} // namespace
