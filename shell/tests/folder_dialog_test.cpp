#include "os/shell/file_dialog.h"
#include "os/text/encoding.h"
#include "shell/folder_dialog.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

namespace {

// The chooser's answers are scripted; each request is kept.
class FolderDialog : public testing::Test {
protected:
    void SetUp() override
    {
        m_previous = os::SetFileDialogHandler([this](const os::FileDialogRequest& request) {
            m_requests.push_back(request);
            return m_answer;
        });
        m_existing = os::Utf8ToUtf16(m_home.Path().string());
    }
    void TearDown() override { os::SetFileDialogHandler(m_previous); }

    zqtest::TempHome m_home;
    std::u16string m_existing;
    std::vector<os::FileDialogRequest> m_requests;
    std::vector<std::u16string> m_answer;
    os::FileDialogHandler m_previous;
};

TEST_F(FolderDialog, OpensInTheCurrentFolderAndGivesTheChoiceBack)
{
    struct Case {
        const char* what;
        std::u16string initial;
        std::vector<std::u16string> answer;
        int result;
        std::u16string shownFolder, folderPath;
        int pathValid;
    } const cases[] = {
        { "chosen", m_existing, { u"/home/u/받은 파일" }, CRZFolderDialog::kChosen, m_existing, u"/home/u/받은 파일",
            1 },
        { "cancelled", m_existing, {}, CRZFolderDialog::kCancelled, m_existing, m_existing, 1 },
        { "no file-system path", m_existing, { u"" }, CRZFolderDialog::kChosen, m_existing, u"", 0 },
        { "a folder that is not there", m_existing + u"/gone", { u"/tmp" }, CRZFolderDialog::kChosen, u"", u"/tmp", 1 },
        { "no folder", u"", {}, CRZFolderDialog::kCancelled, u"", u"", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_requests.clear();
        m_answer = c.answer;
        CRZFolderDialog dialog(c.initial.c_str(), 77);
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.GetFolderPath(), c.folderPath);
        EXPECT_EQ(dialog.IsPathValid(), c.pathValid);
        ASSERT_EQ(m_requests.size(), 1u);
        EXPECT_EQ(m_requests[0].kind, os::FileDialogKind::Folder);
        EXPECT_EQ(m_requests[0].title, u"Current Selection");
        EXPECT_EQ(m_requests[0].owner, 77u);
        EXPECT_EQ(m_requests[0].folder, c.shownFolder);
    }
}

TEST(FolderDialogStatus, LongPathsAreShortenedToThirtyFiveCharacters)
{
    const std::u16string thirtyFive = u"/home/user/" + std::u16string(24, u'가');
    const struct {
        std::u16string path;
        std::u16string shown;
    } cases[] = {
        { u"", u"" },
        { thirtyFive, thirtyFive },
        { thirtyFive + u"12345", thirtyFive + u"..." },
        // A character of two units is not cut in half.
        { std::u16string(34, u'a') + u"\U0001F4C1/x", std::u16string(34, u'a') + u"..." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortenForStatus(c.path), c.shown) << os::Utf16ToUtf8(c.path);
}

// What the chooser was asked while it was open, in order.
class RecordingChooser final : public os::FolderChooserControl {
public:
    void EnableOk(bool enable) override { calls.push_back(enable ? "ok on" : "ok off"); }
    void SetSelection(std::u16string_view folder) override { calls.push_back("select " + os::Utf16ToUtf8(folder)); }
    void SetStatusText(std::u16string_view text) override { calls.push_back("status " + os::Utf16ToUtf8(text)); }
    std::vector<std::string> calls;
};

// While the chooser is open, it opens on the current folder, and the status line follows
// the folder under the cursor; OK is offered only for a folder of the file system.
TEST_F(FolderDialog, TheStatusLineFollowsTheFolderUnderTheCursor)
{
    const std::u16string deep = m_existing + u"/" + std::u16string(40, u'x');
    RecordingChooser chooser;
    os::SetFileDialogHandler([&](const os::FileDialogRequest& request) {
        m_requests.push_back(request);
        EXPECT_NE(request.events, nullptr);
        if (!request.events)
            return std::vector<std::u16string> {};
        request.events->OnInitialized(chooser);
        request.events->OnSelectionChanged(chooser, deep);
        request.events->OnSelectionChanged(chooser, u""); // "Other Locations"
        request.events->OnSelectionChanged(chooser, m_existing);
        return m_answer;
    });
    m_answer = { m_existing };
    CRZFolderDialog dialog(m_existing.c_str(), 0);
    EXPECT_EQ(dialog.DoModal(), CRZFolderDialog::kChosen);
    EXPECT_EQ(dialog.GetFolderPath(), m_existing);
    const std::string shown = os::Utf16ToUtf8(ShortenForStatus(m_existing));
    EXPECT_EQ(chooser.calls,
        (std::vector<std::string> { "select " + os::Utf16ToUtf8(m_existing), "status " + shown,
            "status " + os::Utf16ToUtf8(deep.substr(0, 35)) + "...", "ok on", "status ", "ok off", "status " + shown,
            "ok on" }));

    // Cancelled after moving around: the folder stays the initial one.
    chooser.calls.clear();
    m_answer = {};
    EXPECT_EQ(dialog.DoModal(), CRZFolderDialog::kCancelled);
    EXPECT_EQ(dialog.GetFolderPath(), m_existing);

    // Outside the callbacks nothing reaches a chooser.
    chooser.calls.clear();
    dialog.SetStatusText(u"x");
    dialog.EnableOK(false);
    EXPECT_TRUE(chooser.calls.empty());
}

// A dialog of a caller that decides for itself which folders may be chosen.
TEST_F(FolderDialog, ACallbackDecidesWhetherOkCanBePressed)
{
    class OnlyWritable final : public CRZFolderDialog {
    public:
        using CRZFolderDialog::CRZFolderDialog;

    protected:
        void OnSelChanged(const std::u16string& folder) override
        {
            CRZFolderDialog::OnSelChanged(folder);
            EnableOK(folder == u"/tmp");
            SetStatusText(folder == u"/tmp" ? u"" : u"쓸 수 없는 폴더입니다.");
        }
    };
    RecordingChooser chooser;
    os::SetFileDialogHandler([&](const os::FileDialogRequest& request) {
        request.events->OnSelectionChanged(chooser, u"/");
        request.events->OnSelectionChanged(chooser, u"/tmp");
        return std::vector<std::u16string> { u"/tmp" };
    });
    OnlyWritable dialog(nullptr, 0);
    EXPECT_EQ(dialog.DoModal(), CRZFolderDialog::kChosen);
    EXPECT_EQ(chooser.calls,
        (std::vector<std::string> { "status /", "ok on", "ok off", "status 쓸 수 없는 폴더입니다.", "status /tmp",
            "ok on", "ok on", "status " }));
}

} // namespace
