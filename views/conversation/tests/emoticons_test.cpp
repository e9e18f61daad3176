#include "views/conversation/emoticons.h"

#include "os/base/clock.h"
#include "os/display/headless_display.h"
#include "os/gfx/bitmap.h"
#include "os/gfx/graphics.h"
#include "os/gfx/image.h"
#include "os/text/encoding.h"
#include "os/ui/message_queue.h"
#include "skin/controls/image_ctrl.h"
#include "skin/resource_manager.h"
#include "testing/test_support.h"
#include "views/conversation/emoticon_picker.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string U8(std::u16string_view text)
{
    return os::Utf16ToUtf8(text);
}

TEST(Emoticons, TheTablesHoldEveryCodeOnceAndThePickersShowThemInOrder)
{
    std::set<std::u16string_view> codes(EmoticonCodes.begin(), EmoticonCodes.end());
    std::set<std::u16string_view> images(EmoticonImages.begin(), EmoticonImages.end());
    EXPECT_EQ(codes.size(), kRZEmoticonCount);
    EXPECT_EQ(images.size(), kRZEmoticonCount);
    EXPECT_EQ(U8(EmoticonCodes[0]), "/하하");
    EXPECT_EQ(U8(EmoticonImages[11]), "b3- turn.gif");
    EXPECT_EQ(U8(EmoticonImages[42]), "e9sunglass.gif");
    EXPECT_EQ(U8(EmoticonCodes[112]), "/무지개");
    EXPECT_EQ(U8(EmoticonTags()[51]), "<img src=\"/ZelvoQuil/Emoticon/f9-airplane.gif\" align=absmiddle >");

    // Cells by picker: the full one is the table in order around four blank cells.
    struct Case {
        int full;
        int cell;
        const char* code; // "" for nothing
    } const cases[] = {
        { 0, 0, "/하하" },
        { 0, 5, "/좋아" },
        { 0, 16, "/인디안" },
        { 0, 22, "/비행기" },
        { 0, 34, "/무지개" },
        { 0, 35, "" },
        { 0, 36, "" },
        { 0, -1, "" },
        { 1, 0, "/하하" },
        { 1, 25, "/이중인격" },
        { 1, 26, "" },
        { 1, 27, "/식사중" },
        { 1, 34, "/화장실" },
        { 1, 35, "" },
        { 1, 36, "/인디안" },
        { 1, 79, "/당근" },
        { 1, 80, "" },
        { 1, 81, "/피자" },
        { 1, 89, "" },
        { 1, 90, "/폭탄" },
        { 1, 116, "/무지개" },
        { 1, 117, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(EmoticonCodeOfCell(c.full, c.cell)), c.code) << c.full << " " << c.cell;
    std::vector<int> shown;
    for (int code : EmoticonPickerFull)
        if (code >= 0)
            shown.push_back(code);
    ASSERT_EQ(shown.size(), kRZEmoticonCount);
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], static_cast<int>(i));
}

// The skin package the program ships, loaded for the test.
class ShippedEmoticons : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string()), 1);
    }
    void TearDown() override { CSkinResourceManager::GetInstance()->Clear(); }

    static const os::Image* Sheet(const char16_t* name)
    {
        auto* image = dynamic_cast<CSkinImageCtrl*>(CSkinResourceManager::GetInstance()->FindSharedResource(name));
        return image ? image->GetImage() : nullptr;
    }
};

// Every tag's address names its own picture in the package, and the picker sheets show
// those same pictures in their cells' order.
TEST_F(ShippedEmoticons, EveryPictureIsServedAndTheSheetsShowThemCellByCell)
{
    std::vector<std::unique_ptr<os::Image>> pictures;
    for (size_t i = 0; i < kRZEmoticonCount; ++i) {
        SCOPED_TRACE(U8(EmoticonImages[i]));
        const std::u16string& tag = EmoticonTags()[i];
        const size_t start = tag.find(u'"') + 1;
        const std::u16string src = tag.substr(start, tag.find(u'"', start) - start);
        ASSERT_EQ(EmoticonOfAddress(src), int(i));
        const std::unique_ptr<CSkinFileStream> bytes
            = CSkinResourceManager::GetInstance()->OpenFileStream(EmoticonPictureFile(i));
        ASSERT_NE(bytes, nullptr);
        std::unique_ptr<os::Image> picture = os::Image::Decode(bytes->data(), bytes->size());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), 22);
        EXPECT_EQ(picture->Height(), 22);
        int opaque = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                opaque += os::AlphaOf(picture->Current().ColorAt(x, y)) == 0xFF;
        EXPECT_GT(opaque, 12);
        pictures.push_back(std::move(picture));
    }
    // Any host, the blank in "b3- turn.gif" escaped or not, a query: the same pictures.
    EXPECT_EQ(EmoticonOfAddress(u"http://img.zelvo.invalid/ZelvoQuil/Emoticon/b3-%20turn.gif"), 11);
    EXPECT_EQ(EmoticonOfAddress(u"/ZelvoQuil/Emoticon/b3- turn.gif"), 11);
    EXPECT_EQ(EmoticonOfAddress(u"/ZelvoQuil/Emoticon/a1-haha.gif?x=1"), 0);
    for (const char16_t* other : { u"/ZelvoQuil/Emoticon/a1-haha.png", u"/ZelvoQuil/Emoticon/../../data.rsc",
             u"/emoticon_a1.png", u"http://skin/ZelvoQuil/Emoticon/a1-haha.gif/x", u"/ZelvoQuil/Emoticon/%zz" })
        EXPECT_EQ(EmoticonOfAddress(other), -1) << U8(other);

    struct SheetCase {
        const char16_t* name;
        int columns;
        const int* cells;
        int count;
    } const sheets[] = {
        { u"img_emoticon_part", kRZPartColumns, EmoticonPickerPart.data(), kRZPartCells },
        { u"img_emoticon_full", kRZFullColumns, EmoticonPickerFull.data(), kRZFullCells },
    };
    for (const SheetCase& sheet : sheets) {
        SCOPED_TRACE(U8(sheet.name));
        const os::Image* image = Sheet(sheet.name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width(), sheet.columns * kRZEmoticonCell);
        EXPECT_EQ(image->Height(), (sheet.count + sheet.columns - 1) / sheet.columns * kRZEmoticonCell);
        for (int cell = 0; cell < sheet.count; ++cell) {
            const int code = sheet.cells[cell];
            if (code < 0)
                continue;
            const os::Bitmap& picture = pictures[static_cast<size_t>(code)]->Current();
            const int left = cell % sheet.columns * kRZEmoticonCell + 4;
            const int top = cell / sheet.columns * kRZEmoticonCell + 4;
            int differing = 0;
            for (int y = 0; y < 22; ++y)
                for (int x = 0; x < 22; ++x) {
                    const os::Argb want = picture.ColorAt(x, y);
                    differing += os::AlphaOf(want) == 0xFF && image->Current().ColorAt(left + x, top + y) != want;
                }
            EXPECT_EQ(differing, 0) << "cell " << cell;
        }
    }
}

// The chat window a picker posts its pick to.
class ChatWindow : public os::WindowHandler {
public:
    struct Pick {
        os::WParam full;
        os::LParam cell;
        bool operator==(const Pick&) const = default;
    };
    os::LResult OnMessage(os::WindowId, uint32_t message, os::WParam wParam, os::LParam lParam) override
    {
        if (message == WM_RZ_INSERTEMOTICON)
            picks.push_back({ wParam, lParam });
        return 0;
    }
    std::vector<Pick> picks;
};

class Picker : public ShippedEmoticons {
protected:
    void SetUp() override
    {
        ShippedEmoticons::SetUp();
        m_chat = os::CreateWindow(m_chatHandler, { .rect = { 50, 50, 450, 450 }, .visible = true });
    }
    void TearDown() override
    {
        os::DestroyWindow(m_chat);
        ShippedEmoticons::TearDown();
    }
    std::unique_ptr<CRZEmoticonHolderWnd> Open()
    {
        auto holder = std::make_unique<CRZEmoticonHolderWnd>();
        EXPECT_TRUE(holder->Create(m_chat, m_at));
        holder->GetView().SetTargetWindow(m_chat);
        holder->Show();
        EXPECT_TRUE(m_display.Settle());
        return holder;
    }
    os::Point Cell(int columns, int cell, int dx = 15, int dy = 15) const
    {
        return { m_at.x + cell % columns * kRZEmoticonCell + dx, m_at.y + cell / columns * kRZEmoticonCell + dy };
    }
    void Click(os::Point point)
    {
        m_display.MouseMove(point);
        m_display.Click(point);
        ASSERT_TRUE(m_display.Settle());
    }
    // The picker's window as it shows on the screen, written for review.
    os::Bitmap Shot(const CRZEmoticonHolderWnd& holder, const std::string& name)
    {
        const os::Rect rect = os::GetWindowRect(holder.GetHandle());
        const os::Bitmap screen = m_display.Snapshot();
        os::Bitmap shot(rect.Width(), rect.Height());
        {
            os::Graphics graphics(shot);
            graphics.DrawImage(screen, os::RectF(0, 0, rect.Width(), rect.Height()),
                os::RectF(rect.left, rect.top, rect.Width(), rect.Height()));
        }
        const std::filesystem::path folder = zqtest::BuildDir() / "conversation_snapshots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(shot.SavePng(folder / (name + ".png")));
        return shot;
    }

    os::VirtualClock m_clock;
    os::HeadlessDisplay m_display { &m_clock };
    ChatWindow m_chatHandler;
    os::WindowId m_chat { 0 };
    const os::Point m_at { 600, 300 };
};

TEST_F(Picker, HoverFramesACellAndAClickPostsThePick)
{
    auto holder = Open();
    CRZEmoticonPane* pane = holder->GetView().GetPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(os::GetWindowRect(holder->GetHandle()), (os::Rect { 600, 300, 600 + 186, 300 + 186 }));
    EXPECT_EQ(os::GetFocus(), holder->GetView().GetHandle());

    m_display.MouseMove(Cell(kRZPartColumns, 8));
    ASSERT_TRUE(m_display.Settle());
    EXPECT_EQ(pane->GetHoverCell(), 8);
    const os::Bitmap shot = Shot(*holder, "emoticon_part");
    // The frame runs along the cell's edges (column 2, row 1), and nowhere else.
    EXPECT_EQ(shot.ColorAt(62, 31), 0xFF000000u);
    EXPECT_EQ(shot.ColorAt(92, 45), 0xFF000000u);
    EXPECT_EQ(shot.ColorAt(75, 61), 0xFF000000u);
    EXPECT_NE(shot.ColorAt(31, 31), 0xFF000000u);

    Click(Cell(kRZPartColumns, 3));
    EXPECT_EQ(m_chatHandler.picks, (std::vector<ChatWindow::Pick> { { 0, 3 } }));
    EXPECT_FALSE(holder->IsOpen());
    EXPECT_EQ(U8(EmoticonCodeOfCell(0, 3)), "/사랑해");
}

TEST_F(Picker, TheLastCellOpensTheFullPicker)
{
    auto holder = Open();
    Click(Cell(kRZPartColumns, 35));
    EXPECT_TRUE(holder->IsOpen());
    EXPECT_TRUE(m_chatHandler.picks.empty());
    CRZEmoticonPane* pane = holder->GetView().GetPane();
    EXPECT_TRUE(pane->IsFull());
    EXPECT_EQ(pane->GetSelection(), 35);
    EXPECT_EQ(os::GetWindowRect(holder->GetHandle()), (os::Rect { 600, 300, 600 + 279, 300 + 403 }));

    m_display.MouseMove(Cell(kRZFullColumns, 116));
    ASSERT_TRUE(m_display.Settle());
    EXPECT_EQ(pane->GetHoverCell(), 116);
    const os::Bitmap shot = Shot(*holder, "emoticon_full");
    EXPECT_EQ(shot.ColorAt(8 * 31, 12 * 31), 0xFF000000u);

    // Cell 26 is blank: the picker closes, and the chat inserts nothing for it.
    Click(Cell(kRZFullColumns, 26));
    EXPECT_EQ(m_chatHandler.picks, (std::vector<ChatWindow::Pick> { { 1, 26 } }));
    EXPECT_EQ(EmoticonCodeOfCell(1, 26), u"");
    EXPECT_FALSE(holder->IsOpen());

    holder = Open();
    Click(Cell(kRZPartColumns, 35));
    Click(Cell(kRZFullColumns, 53));
    EXPECT_EQ(m_chatHandler.picks.back(), (ChatWindow::Pick { 1, 53 }));
    EXPECT_EQ(U8(EmoticonCodeOfCell(1, 53)), "/비행기");
}

TEST_F(Picker, AClickElsewhereClosesItWithoutAPick)
{
    auto holder = Open();
    Click({ 100, 100 }); // in the chat window
    EXPECT_FALSE(holder->IsOpen());
    EXPECT_TRUE(m_chatHandler.picks.empty());

    // Without a target the pick only closes the picker.
    holder = std::make_unique<CRZEmoticonHolderWnd>();
    ASSERT_TRUE(holder->Create(m_chat, m_at));
    holder->Show();
    ASSERT_TRUE(m_display.Settle());
    Click(Cell(kRZPartColumns, 0));
    EXPECT_FALSE(holder->IsOpen());
    EXPECT_TRUE(m_chatHandler.picks.empty());
}

} // namespace
