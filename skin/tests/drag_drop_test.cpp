#include "os/base/process.h"
#include "os/tests/ui_test_support.h"
#include "os/ui/drag_drop.h"
#include "os/ui/input.h"
#include "skin/drag_drop.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

TEST(SkinDropEffect, KeysAskForAnEffectThatTheSourceMustAllow)
{
    struct Case {
        os::WParam keys;
        uint32_t allowed;
        bool preferCopy;
        uint32_t expected;
    };
    constexpr uint32_t kAll = os::kDropCopy | os::kDropMove | os::kDropLink;
    const Case cases[] = {
        { 0, kAll, false, os::kDropMove },
        { 0, kAll, true, os::kDropCopy },
        { 0, os::kDropCopy, false, os::kDropCopy },
        { 0, os::kDropLink, true, os::kDropLink },
        { 0, os::kDropNone, false, os::kDropNone },
        { os::kMouseControl, kAll, false, os::kDropCopy },
        { os::kMouseControl | os::kMouseShift, kAll, false, os::kDropLink },
        { os::kMouseShift, kAll, true, os::kDropMove },
        { os::kMouseShift, os::kDropCopy, false, os::kDropNone }, // Shift over copy-only
        { os::kMouseControl, os::kDropMove, false, os::kDropNone },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkinDropEffect(c.keys, c.allowed, c.preferCopy), c.expected)
            << c.keys << " " << c.allowed << " " << c.preferCopy;
}

// Everything the controls of both windows hear, with the thread they heard it on.
struct Journal {
    void Add(const std::string& line)
    {
        std::lock_guard lock(m_lock);
        m_lines.push_back(line);
        m_threads.push_back(os::CurrentThreadId());
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard lock(m_lock);
        return m_lines;
    }
    bool AllOn(uint32_t thread)
    {
        std::lock_guard lock(m_lock);
        return std::all_of(m_threads.begin(), m_threads.end(), [&](uint32_t t) { return t == thread; });
    }
    void Clear()
    {
        std::lock_guard lock(m_lock);
        m_lines.clear();
        m_threads.clear();
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::vector<uint32_t> m_threads;
};

// A list row that drags a file list out.
class FileRow : public CSkinCtrl {
public:
    explicit FileRow(std::vector<std::u16string> paths)
        : m_paths(std::move(paths))
    {
    }
    int GetDragData(SkinDataFormat& format, std::vector<uint8_t>& bytes) override
    {
        format.format = os::kFormatFileList;
        bytes = os::EncodeFileList(m_paths);
        return 1;
    }
    void Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&) override
    {
        const CSkinRect r = GetRect();
        graphics.FillRectangle(os::Brush(0xFF1596D1), os::RectF(r.x, r.y, r.width, r.height));
    }

private:
    std::vector<std::u16string> m_paths;
};

// A place that takes file lists; `welcome` 0 turns every drag away at the door.
class DropZone : public CSkinCtrl {
public:
    DropZone(Journal& journal, std::string name, int welcome)
        : m_journal(journal)
        , m_name(std::move(name))
        , m_welcome(welcome)
    {
    }
    int CanAcceptDrop(const SkinDataFormat& format) override { return format.format == os::kFormatFileList; }
    int OnDragEnter(const SkinDataFormat&, const SkinDataMedium&, uint32_t&) override
    {
        m_journal.Add(m_name + " enter");
        return m_welcome;
    }
    void OnDragOver(const SkinDataFormat&, int32_t, int32_t, uint32_t&) override { m_journal.Add(m_name + " over"); }
    void OnDragLeave() override { m_journal.Add(m_name + " leave"); }
    int OnDrop(const SkinDataFormat&, const SkinDataMedium& medium, uint32_t&) override
    {
        m_journal.Add(m_name + " drop");
        if (auto paths = os::DecodeFileList(medium.bytes))
            dropped = *paths;
        return 1;
    }

    std::vector<std::u16string> dropped; // read on the window's thread

private:
    Journal& m_journal;
    std::string m_name;
    int m_welcome;
};

// A file list row in one window, on its UI thread; in another window on another UI
// thread two places that take it and one that turns it away.
class SkinDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = std::make_unique<uitest::UiThread>([this] {
            sourceWindow = std::make_unique<skintest::ViewWindow>(sourceView, os::Rect { 0, 0, 200, 100 }, false);
            row = AddRow(paths);
        });
        target = std::make_unique<uitest::UiThread>([this] {
            targetWindow = std::make_unique<skintest::ViewWindow>(targetView, os::Rect { 300, 0, 600, 100 }, false);
            CSkinHostCtrl& host = targetView.Host();
            host.GetDropTarget().Register(targetWindow->view);
            host.GetDropTarget().AddFormat(os::kFormatFileList);
            int32_t x = 0;
            for (auto [name, welcome] :
                { std::pair { "first", 1 }, std::pair { "second", 1 }, std::pair { "door", 0 } }) {
                auto zone = std::make_unique<DropZone>(journal, name, welcome);
                zone->SetFlag(kSkinVisible, SkinFlagState::Set);
                zones.push_back(CSkinCtrl::CreateAt(host, std::move(zone), x, 0, 100, 100));
                x += 100;
            }
        });
        ASSERT_TRUE(screen.display.Settle());
    }
    void TearDown() override
    {
        os::RunOnOwnerThread(sourceWindow->view, [this] { sourceWindow.reset(); });
        os::RunOnOwnerThread(targetWindow->view, [this] { targetWindow.reset(); });
        source.reset();
        target.reset();
    }

    // A row dragging the paths, at the place of the first, in the source window (on its
    // thread).
    FileRow* AddRow(const std::vector<std::u16string>& carried)
    {
        auto added = std::make_unique<FileRow>(carried);
        added->SetFlag(kSkinVisible | kSkinDragSource, SkinFlagState::Set);
        return CSkinCtrl::CreateAt(sourceView.Host(), std::move(added), 10, 10, 60, 20);
    }
    // A place that takes file lists, at the place of the second, in the target window (on
    // its thread).
    DropZone* AddZone(const std::string& name)
    {
        auto zone = std::make_unique<DropZone>(journal, name, 1);
        zone->SetFlag(kSkinVisible, SkinFlagState::Set);
        return CSkinCtrl::CreateAt(targetView.Host(), std::move(zone), 100, 0, 100, 100);
    }

    // Presses on the row and moves far enough for the drag to start.
    void StartDrag()
    {
        screen.display.MouseMove({ 20, 15 });
        screen.display.MouseDown({ 20, 15 });
        MoveTo({ 25, 15 });
        ASSERT_TRUE(os::IsDragRunning());
    }
    void MoveTo(os::Point point)
    {
        screen.display.MouseMove(point);
        ASSERT_TRUE(screen.display.Settle());
    }
    // What the target window still holds of a drag.
    bool TargetHoldsNothing()
    {
        bool empty = false;
        os::RunOnOwnerThread(targetWindow->view, [&] {
            CSkinHostCtrl& host = targetView.Host();
            empty = !host.GetDropTargetCtrl() && !host.GetDropTarget().GetStoredMedium()
                && !host.GetDropTarget().GetStoredFormat();
        });
        return empty;
    }

    skintest::Screen screen;
    const std::vector<std::u16string> paths { u"/home/별빛/사진 1.png", u"/home/별빛/보고서.pdf" };
    Journal journal;
    CSkinView sourceView;
    CSkinView targetView;
    std::unique_ptr<skintest::ViewWindow> sourceWindow;
    std::unique_ptr<skintest::ViewWindow> targetWindow;
    std::vector<DropZone*> zones;
    FileRow* row { nullptr };
    std::unique_ptr<uitest::UiThread> source;
    std::unique_ptr<uitest::UiThread> target;
};

TEST_F(SkinDragTest, AFileListCrossesToAnotherThreadsWindowStepByStepWithItsPicture)
{
    StartDrag();
    const os::WindowId image = os::DragImageWindow();
    ASSERT_NE(image, 0u);
    // The row's picture, held where it was pressed (10, 5 into the row).
    EXPECT_EQ(os::GetWindowRect(image), (os::Rect { 15, 10, 75, 30 }));
    MoveTo({ 350, 50 });
    MoveTo({ 360, 50 });
    EXPECT_EQ(os::GetWindowRect(image), (os::Rect { 350, 45, 410, 65 }));
    EXPECT_GT(os::BlueOf(screen.display.Snapshot().ColorAt(355, 50)), 0x80); // the row's blue shows there
    MoveTo({ 450, 50 });
    screen.display.MouseUp({ 450, 50 });
    ASSERT_TRUE(screen.display.Settle());

    // The last over is where the drop lands, just before it.
    EXPECT_EQ(journal.Lines(),
        (std::vector<std::string> { "first enter", "first over", "first leave", "second enter", "second over",
            "second over", "second drop", "second leave" }));
    EXPECT_TRUE(journal.AllOn(target->Id()));
    std::vector<std::u16string> dropped;
    os::RunOnOwnerThread(targetWindow->view, [&] { dropped = zones[1]->dropped; });
    EXPECT_EQ(dropped, paths);
    EXPECT_FALSE(os::IsDragRunning());
    EXPECT_FALSE(os::IsWindow(image));
    EXPECT_TRUE(TargetHoldsNothing());
    EXPECT_EQ(os::GetCapture(), 0u);
    int dragging = 1;
    os::RunOnOwnerThread(sourceWindow->view, [&] { dragging = sourceView.Host().IsDragging(); });
    EXPECT_EQ(dragging, 0);
}

TEST_F(SkinDragTest, ADropWhereItIsTurnedAwayLeavesNothingBehind)
{
    const std::vector<os::WindowId> windowsBefore = os::TopLevelWindowsInZOrder();
    StartDrag();
    MoveTo({ 550, 50 });
    screen.display.MouseUp({ 550, 50 });
    ASSERT_TRUE(screen.display.Settle());
    EXPECT_EQ(journal.Lines(), (std::vector<std::string> { "door enter" }));
    EXPECT_FALSE(os::IsDragRunning());
    EXPECT_TRUE(TargetHoldsNothing());
    EXPECT_EQ(os::TopLevelWindowsInZOrder().size(), windowsBefore.size());
    EXPECT_EQ(os::GetCapture(), 0u);

    // A press and a release without moving starts nothing.
    journal.Clear();
    screen.display.Click({ 20, 15 });
    ASSERT_TRUE(screen.display.Settle());
    EXPECT_FALSE(os::IsDragRunning());
    EXPECT_TRUE(journal.Lines().empty());
}

// A list built again while the mouse works on it (a refresh from the core) replaces its
// rows: the row pressed, built again with the same data under the pointer, is still the
// one the pull drags; a different row there is not.
TEST_F(SkinDragTest, ARowBuiltAgainBetweenThePressAndThePullIsStillDragged)
{
    struct Case {
        const char* what;
        std::vector<std::u16string> rebuilt; // what the row built again carries
        bool drags;
    };
    const Case cases[] = {
        { "the same row", paths, true },
        { "another row in its place", { u"/home/별빛/다른.txt" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen.display.MouseMove({ 20, 15 });
        screen.display.MouseDown({ 20, 15 });
        ASSERT_TRUE(screen.display.Settle());
        os::RunOnOwnerThread(sourceWindow->view, [&] {
            row->Destroy();
            row = AddRow(c.rebuilt);
        });
        MoveTo({ 25, 15 });
        EXPECT_EQ(os::IsDragRunning(), c.drags);
        MoveTo({ 350, 50 });
        screen.display.MouseUp({ 350, 50 });
        ASSERT_TRUE(screen.display.Settle());
        std::vector<std::u16string> dropped;
        os::RunOnOwnerThread(targetWindow->view, [&] { dropped = std::exchange(zones[0]->dropped, {}); });
        EXPECT_EQ(dropped, c.drags ? paths : std::vector<std::u16string> {});
        EXPECT_FALSE(os::IsDragRunning());
        // Put back for the next case.
        os::RunOnOwnerThread(sourceWindow->view, [&] {
            row->Destroy();
            row = AddRow(paths);
        });
    }
}

// A busy thread reads a quick pull late: the first move it sees is already off the row.
// The row pressed is dragged all the same.
TEST_F(SkinDragTest, APullFirstSeenOffThePressedRowStillDragsIt)
{
    screen.display.MouseMove({ 20, 15 });
    screen.display.MouseDown({ 20, 15 });
    MoveTo({ 150, 60 });
    ASSERT_TRUE(os::IsDragRunning());
    MoveTo({ 350, 50 });
    screen.display.MouseUp({ 350, 50 });
    ASSERT_TRUE(screen.display.Settle());
    std::vector<std::u16string> dropped;
    os::RunOnOwnerThread(targetWindow->view, [&] { dropped = zones[0]->dropped; });
    EXPECT_EQ(dropped, paths);
}

// The place under a resting pointer built again (its list refreshed) before the buttons
// are let go: the drop reaches the place built there, not nowhere.
TEST_F(SkinDragTest, ADropReachesThePlaceBuiltAgainUnderTheRestingPointer)
{
    StartDrag();
    MoveTo({ 450, 50 });
    DropZone* again = nullptr;
    os::RunOnOwnerThread(targetWindow->view, [&] {
        zones[1]->Destroy();
        again = AddZone("second again");
    });
    screen.display.MouseUp({ 450, 50 });
    ASSERT_TRUE(screen.display.Settle());

    const std::vector<std::string> lines = journal.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "second again drop"), 1) << ::testing::PrintToString(lines);
    std::vector<std::u16string> dropped;
    os::RunOnOwnerThread(targetWindow->view, [&] { dropped = again->dropped; });
    EXPECT_EQ(dropped, paths);
    EXPECT_TRUE(TargetHoldsNothing());
}

} // namespace
