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

} // namespace
