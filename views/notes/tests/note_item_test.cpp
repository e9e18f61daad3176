// The note box's rows, built from the shipped template into a list with the note box's
// four columns, on a headless view driven by the mouse.
#include "os/base/clock.h"
#include "os/gfx/bitmap.h"
#include "os/text/encoding.h"
#include "protocol/game_catalogue.h"
#include "shell/app_utilities.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/list_ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/resource_manager.h"
#include "skin/tests/skin_window_fixture.h"
#include "stream/system_time.h"
#include "testing/test_support.h"
#include "views/notes/note_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

RZSystemTime Time(int year, int month, int day, int hour, int minute, int second)
{
    RZSystemTime t;
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint16_t>(month);
    t.day = static_cast<uint16_t>(day);
    t.hour = static_cast<uint16_t>(hour);
    t.minute = static_cast<uint16_t>(minute);
    t.second = static_cast<uint16_t>(second);
    return t;
}

CRZUserRefRecord Portal(const char16_t* nickname)
{
    return CRZUserRefRecord(kRZHomePortalGameCode, nickname, nickname, 0);
}

CRZNoteInfo2Record Note(uint32_t serial, const RZSystemTime& time, bool read, bool sent, const char16_t* text)
{
    CRZNoteInfo2Record note;
    note.m_noteSerial = serial;
    note.m_type = 1;
    note.m_noteTime = time;
    note.m_read = read ? 1 : 0;
    note.m_sentByte = sent ? 1 : 0;
    std::u16string(text).copy(note.m_noteText, std::size(note.m_noteText) - 1);
    note.m_sender = Portal(sent ? u"데모" : u"하늘");
    if (sent) {
        note.m_receivers = { Portal(u"민수"), Portal(u"지우") };
    } else {
        note.m_receivers = { Portal(u"데모") };
    }
    return note;
}

std::string Text(CSkinCtrl* cell)
{
    std::u16string text;
    if (auto* label = dynamic_cast<CSkinTextCtrl*>(cell))
        label->GetText(text);
    return os::Utf16ToUtf8(text);
}

bool Bold(CRZNoteItemCtrl& item)
{
    auto* label = item.FindChild<CSkinTextCtrl>(u"column3");
    return label && label->GetFont().Style() == os::FontStyleBold;
}

// The note box's list: a header of the four columns (check box, date, name, text) and
// the rows below it.
constexpr int kColumnLefts[] = { 0, 24, 94, 214 };
constexpr int kListWidth = 420;

std::unique_ptr<CSkinElement> NoteListTemplate()
{
    auto list = std::make_unique<CSkinListElement>();
    list->m_name = u"list_note";
    list->m_flags = kSkinVisible;
    list->m_leftAnchor = u"absolute:0";
    list->m_topAnchor = u"absolute:0";
    list->m_width = kListWidth;
    list->m_height = 200;
    auto header = std::make_unique<CSkinListHeaderElement>();
    header->m_name = u"list_title";
    header->m_flags = kSkinVisible;
    header->m_height = 20;
    for (size_t i = 0; i < std::size(kColumnLefts); ++i) {
        auto column = std::make_unique<CSkinTextElement>();
        column->m_flags = kSkinVisible;
        column->m_leftAnchor = os::Utf8ToUtf16("absolute:" + std::to_string(kColumnLefts[i]));
        column->m_width = (i + 1 < std::size(kColumnLefts) ? kColumnLefts[i + 1] : kListWidth) - kColumnLefts[i];
        header->AddChild(std::move(column));
    }
    list->AddChild(std::move(header));
    auto scroll = std::make_unique<CSkinScrollElement>();
    scroll->m_name = u"list_scroll";
    scroll->m_flags = kSkinVisible | kSkinClipOwnRegion;
    scroll->m_topAnchor = u"relative:20";
    scroll->m_topMargin = 0;
    scroll->m_bottomMargin = 0;
    auto content = std::make_unique<CSkinListContentElement>();
    content->m_name = u"inner_content";
    content->m_flags = kSkinVisible;
    scroll->AddChild(std::move(content));
    list->AddChild(std::move(scroll));
    return list;
}

class NoteItemTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string()), 1);
        m_element = NoteListTemplate();
        m_list = CSkinCtrl::CreateFromElement(m_screen.view.Host(), std::make_unique<CSkinListCtrl>(), m_element.get());
        ASSERT_NE(m_list, nullptr);
    }
    void TearDown() override { CSkinResourceManager::GetInstance()->Clear(); }

    CRZNoteItemCtrl* Add(const CRZNoteInfo2Record& note, int sentBox = 0)
    {
        auto item = std::make_unique<CRZNoteItemCtrl>();
        if (!item->Create(note, sentBox, 0))
            return nullptr;
        auto* added = static_cast<CRZNoteItemCtrl*>(m_list->AddItem(std::move(item)));
        m_list->UpdateScroll(SkinRelayout::Now);
        return added;
    }
    std::vector<uint32_t> Order() const
    {
        std::vector<uint32_t> serials;
        for (size_t i = 0; i < m_list->GetItemCount(); ++i)
            serials.push_back(static_cast<CRZNoteItemCtrl*>(m_list->GetItem(i))->GetNote().m_noteSerial);
        return serials;
    }

    zqtest::TempHome m_home;
    skintest::ViewScreen m_screen { kListWidth, 240 };
    std::unique_ptr<CSkinElement> m_element;
    CSkinListCtrl* m_list { nullptr };
};

TEST(NoteItemDate, ANoteOfTodayShowsItsTimeAnyOtherItsDate)
{
    const RZSystemTime today = Time(2026, 12, 15, 0, 0, 0);
    const struct {
        RZSystemTime sent;
        const char* shown;
    } cases[] = {
        { Time(2026, 12, 15, 14, 5, 9), "14:05:09" }, { Time(2009, 12, 31, 14, 5, 9), "09-12-31" },
        { Time(2026, 12, 14, 23, 59, 59), "26-12-14" }, // yesterday
        { Time(2025, 12, 15, 14, 5, 9), "25-12-15" }, // the same day a year ago
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::Utf16ToUtf8(CRZNoteItemCtrl::FormatDate(c.sent, today)), c.shown) << c.shown;
}

// The core stamps notes in UTC; the row shows them, and decides what "today" is, by the
// user's clock, as the chat windows do.
TEST_F(NoteItemTest, TheDateColumnReadsTheUsersClock)
{
    auto at = [](int year, int month, int day, int hour, int minute, int offsetMinutes) {
        os::CalendarTime t;
        t.year = year;
        t.month = month;
        t.day = day;
        t.hour = hour;
        t.minute = minute;
        return *os::FromCalendar(t, offsetMinutes);
    };
    const auto utc = [](int64_t unixMs) { return ToSystemTime(os::ToCalendar(unixMs)); };
    constexpr int kSeoul = 9 * 60;
    constexpr int kNewYork = -5 * 60;
    const struct {
        const char* what;
        int offset;
        int64_t now;
        int64_t sent;
        const char* shown;
    } cases[] = {
        { "23:30 tonight", kSeoul, at(2026, 3, 9, 23, 50, kSeoul), at(2026, 3, 9, 23, 30, kSeoul), "23:30:00" },
        { "23:30 last night, just after midnight", kSeoul, at(2026, 3, 10, 0, 10, kSeoul),
            at(2026, 3, 9, 23, 30, kSeoul), "26-03-09" },
        { "five past midnight, today", kSeoul, at(2026, 3, 10, 8, 0, kSeoul), at(2026, 3, 10, 0, 5, kSeoul),
            "00:05:00" },
        { "an evening west of UTC", kNewYork, at(2026, 3, 9, 20, 0, kNewYork), at(2026, 3, 9, 19, 30, kNewYork),
            "19:30:00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_screen.screen.clock.SetLocalOffsetMinutes(c.offset);
        m_screen.screen.clock.SetUnixMs(c.now);
        CRZNoteItemCtrl* item = Add(Note(1, utc(c.sent), true, false, u"밤 인사"));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Text(item->FindChild(u"column1")), c.shown);
    }
}

TEST_F(NoteItemTest, TheRowShowsDateNameAndTextOnOneLineUnderTheColumns)
{
    // Noon in Seoul of the day the clock reads, 03:05:09 in UTC.
    const os::CalendarTime now = os::LocalTime();
    const RZSystemTime today = Time(now.year, now.month, now.day, 3, 5, 9);
    CRZNoteItemCtrl* received = Add(Note(1, today, false, false, u"첫 줄\n둘째 줄\r\n셋째"));
    CRZNoteItemCtrl* sent = Add(Note(2, Time(2009, 12, 31, 1, 2, 3), true, true, u"보낸 쪽지"), 1);
    ASSERT_NE(received, nullptr);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(received->GetHeight(), 22);

    EXPECT_EQ(Text(received->FindChild(u"column1")), "12:05:09");
    EXPECT_EQ(Text(received->FindChild(u"column2")), os::Utf16ToUtf8(FormatNoteSender(received->GetNote())));
    // Line feeds become blanks; carriage returns stay.
    EXPECT_EQ(Text(received->FindChild(u"column3")), "첫 줄 둘째 줄\r 셋째");
    // In the sent box the name column lists the receivers, each followed by ";".
    EXPECT_EQ(Text(sent->FindChild(u"column1")), "09-12-31");
    const std::string receivers = Text(sent->FindChild(u"column2"));
    EXPECT_EQ(receivers, os::Utf16ToUtf8(FormatReceiverList(sent->GetNote())));
    EXPECT_EQ(std::count(receivers.begin(), receivers.end(), ';'), 2);

    // The cells stand under the header's columns, the check box first.
    for (size_t i = 0; i < std::size(kColumnLefts); ++i)
        EXPECT_EQ(received->GetCell(i)->LeftAnchor().GetValue(), kColumnLefts[i]) << i;
    EXPECT_EQ(received->GetCell(0), received->GetCheckBox());
    received->SetChecked(SkinCheck::Checked);
    EXPECT_EQ(received->IsChecked(), 1);
    EXPECT_EQ(sent->IsChecked(), 0);
}

TEST_F(NoteItemTest, AnUnreadReceivedNoteIsBoldUntilClickedAndTheClickedRowIsHighlighted)
{
    CRZNoteItemCtrl* unread = Add(Note(1, Time(2026, 1, 2, 3, 4, 5), false, false, u"안 읽은 쪽지"));
    CRZNoteItemCtrl* read = Add(Note(2, Time(2026, 1, 1, 3, 4, 5), true, false, u"읽은 쪽지"));
    CRZNoteItemCtrl* sent = Add(Note(3, Time(2025, 1, 1, 3, 4, 5), false, true, u"보낸 쪽지"), 1);
    ASSERT_TRUE(unread && read && sent);
    auto& display = m_screen.screen.display;
    ASSERT_TRUE(display.Settle());
    EXPECT_TRUE(Bold(*unread));
    EXPECT_FALSE(Bold(*read));
    EXPECT_FALSE(Bold(*sent)) << "a sent note is never bold, read or not";

    // The first row (y 20 to 41 of the view): a click on its text marks it read in the
    // row's copy and selects it.
    const int rowMiddle = 20 + 11;
    ASSERT_TRUE(m_screen.Click(300, rowMiddle));
    EXPECT_EQ(unread->GetNote().m_read, 1u);
    EXPECT_FALSE(Bold(*unread));
    EXPECT_EQ(unread->IsActive(), 1);
    const os::Bitmap shot = display.Snapshot();
    const os::Point selected = skintest::ViewScreen::At(400, rowMiddle);
    const os::Point other = skintest::ViewScreen::At(400, rowMiddle + 22);
    EXPECT_EQ(shot.PixelAt(selected.x, selected.y), CRZNoteItemCtrl::kSelectedColor);
    EXPECT_NE(shot.PixelAt(other.x, other.y), CRZNoteItemCtrl::kSelectedColor);

    // A click on the second row's check box ticks it and selects that row instead: the
    // whole row shows it, and the first row no longer does.
    ASSERT_TRUE(m_screen.Click(8, rowMiddle + 22));
    EXPECT_EQ(read->IsChecked(), 1);
    EXPECT_TRUE(read->IsActive() || read->GetCheckBox()->IsActive());
    const os::Bitmap after = display.Snapshot();
    EXPECT_EQ(after.PixelAt(other.x, other.y), CRZNoteItemCtrl::kSelectedColor);
    EXPECT_EQ(unread->IsActive(), 0);
    EXPECT_NE(after.PixelAt(selected.x, selected.y), CRZNoteItemCtrl::kSelectedColor);
}

TEST_F(NoteItemTest, ADescendingSortPutsTheNewestNoteFirst)
{
    Add(Note(1, Time(2025, 12, 20, 10, 30, 0), true, false, u"a"));
    Add(Note(2, Time(2025, 12, 30, 15, 2, 0), true, true, u"b"));
    Add(Note(3, Time(2025, 12, 30, 14, 59, 0), true, false, u"c"));
    Add(Note(4, Time(2026, 1, 1, 0, 0, 0), false, false, u"d"));
    Add(Note(5, Time(2025, 12, 30, 15, 2, 1), true, false, u"e"));
    m_list->SortItems(SkinSortOrder::Descending, SkinNotify::Quiet);
    EXPECT_EQ(Order(), (std::vector<uint32_t> { 4, 5, 2, 3, 1 }));
}

} // namespace
