// The input method, the system's dialogs and the end of the session on the desktop.

#include "os/tests/desktop/desktop_fixture.h"

#include "os/base/process.h"
#include "os/shell/file_dialog.h"
#include "os/shell/message_box.h"
#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "os/ui/system.h"
#include "testing/test_support.h"

#include <X11/keysym.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <set>
#include <thread>

namespace {

using desktoptest::Desktop;
using desktoptest::TestWindow;
using desktoptest::Watcher;
using desktoptest::XClient;

struct Expected {
    uint32_t message;
    os::WParam wParam;
    std::u16string text;
};

std::vector<Expected> ImeMessages(const Watcher& watcher)
{
    std::vector<Expected> seen;
    for (const auto& m :
        watcher.Only({ os::kMsgImeStartComposition, os::kMsgImeComposition, os::kMsgImeEndComposition, os::kMsgChar }))
        seen.push_back({ m.message, m.message == os::kMsgImeComposition || m.message == os::kMsgChar ? m.wParam : 0,
            m.message == os::kMsgImeComposition ? m.text : u"" });
    return seen;
}

bool operator==(const Expected& a, const Expected& b)
{
    return a.message == b.message && a.wParam == b.wParam && a.text == b.text;
}

void PrintTo(const Expected& e, std::ostream* out)
{
    *out << std::hex << "{0x" << e.message << ", 0x" << e.wParam << ", " << e.text.size() << " units}";
}

TEST(DesktopInputMethod, CompositionReachesTheWindowInUtf16)
{
    SKIP_WITHOUT_DESKTOP();
    TestWindow window({ 100, 100, 400, 300 });
    Desktop()->Flush();
    XClient x;
    for (unsigned long key : { XK_g, XK_k, XK_s, XK_r, XK_m, XK_f, XK_Return, XK_x })
        x.Key(key);
    ASSERT_TRUE(window.watcher.WaitFor(os::kMsgChar, [](const Watcher::Seen& s) { return s.wParam == 0xDFB7; }));
    using E = Expected;
    constexpr uint32_t kStart = os::kMsgImeStartComposition, kCompose = os::kMsgImeComposition,
                       kEnd = os::kMsgImeEndComposition;
    EXPECT_EQ(ImeMessages(window.watcher),
        (std::vector<E> {
            { kStart, 0, u"" },
            { kCompose, u'ㅎ', u"ㅎ" },
            { kCompose, u'하', u"하" },
            { kCompose, u'한', u"한" },
            { kCompose, u'한', u"한" }, // committed
            { kEnd, 0, u"" },
            { kStart, 0, u"" },
            { kCompose, u'ㄱ', u"ㄱ" },
            { kCompose, u'그', u"그" },
            { kCompose, u'글', u"글" },
            { kCompose, u'글', u"글" }, // committed
            { kEnd, 0, u"" },
            { os::kMsgChar, 0xD842, u"" }, // 𠮷, outside the basic plane: two units
            { os::kMsgChar, 0xDFB7, u"" },
        }));
    const auto compositions = window.watcher.Only({ os::kMsgImeComposition });
    EXPECT_EQ(compositions[2].lParam, os::kImeCompositionString | os::kImeInsertChar | os::kImeCaretStays);
    EXPECT_EQ(compositions[3].lParam, os::kImeResultString);
    for (const auto& m : compositions)
        EXPECT_EQ(m.thread, window.thread.Id());

    // Cancelled: the composition empties and ends with nothing committed.
    window.watcher.Clear();
    x.Key(XK_g);
    x.Key(XK_Escape);
    ASSERT_TRUE(window.watcher.WaitFor(kEnd));
    EXPECT_EQ(ImeMessages(window.watcher),
        (std::vector<E> { { kStart, 0, u"" }, { kCompose, u'ㅎ', u"ㅎ" }, { kCompose, 0, u"" }, { kEnd, 0, u"" } }));
    EXPECT_TRUE(window.watcher.Only({ os::kMsgChar }).empty()); // Escape went to the input method
}

TEST(DesktopInputMethod, CandidateWindowGoesToTheCaret)
{
    SKIP_WITHOUT_DESKTOP();
    TestWindow window({ 100, 100, 400, 300 });
    os::WindowId child = 0;
    window.thread.Run([&] {
        os::CreateParams params;
        params.parent = window.id;
        params.rect = { 30, 40, 230, 80 };
        params.visible = true;
        child = os::CreateWindow(window.watcher, params);
        os::ImeSetCaretRect(child, { 12, 4, 14, 20 });
    });
    Desktop()->Flush();
    // In the top-level window's coordinates, where the input method's window is placed.
    EXPECT_EQ(desktoptest::LastImeCaret(), (os::Rect { 42, 44, 44, 60 }));
}

// Answers the dialog of the type that the call shows, as a user does: once it is on
// the screen, prepare it (on the GTK thread) and click the button of the response; a
// chooser still reading its folder may let the click pass, so click again until the
// call returns. False when no dialog came or the call never returned.
bool Answer(std::function<void()> call, GType type, gint response, std::function<void(GtkWidget*)> prepare = {})
{
    auto asking = std::async(std::launch::async, std::move(call));
    const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
    while (asking.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready
        && std::chrono::steady_clock::now() < limit) {
        Desktop()->Flush();
        bool clicked = false;
        os::gtk::CallOnGtkThread([&] {
            GList* windows = gtk_window_list_toplevels();
            for (GList* w = windows; w && !clicked; w = w->next) {
                GtkWidget* dialog = GTK_WIDGET(w->data);
                if (!G_TYPE_CHECK_INSTANCE_TYPE(dialog, type) || !gtk_widget_get_mapped(dialog))
                    continue;
                if (prepare)
                    prepare(dialog);
                gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response)));
                clicked = true;
            }
            g_list_free(windows);
        });
        if (clicked)
            asking.wait_for(std::chrono::milliseconds(300));
    }
    if (asking.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        std::fprintf(stderr, "the dialog was never answered\n");
        std::abort(); // the asking thread cannot be left behind
    }
    return true;
}

TEST(DesktopDialogs, MessageBoxIsModalToItsOwnerAndAnswers)
{
    SKIP_WITHOUT_DESKTOP();
    TestWindow owner({ 100, 100, 400, 300 });
    Desktop()->Flush();
    int answer = 0;
    bool disabledMeanwhile = false;
    std::string title, text;
    Answer(
        [&] {
            owner.thread.Run([&] {
                answer = os::ShowSystemMessageBox({ owner.id, u"친구를 삭제할까요?", u"젤보 퀼",
                    os::MessageBoxIcon::Question, os::MessageBoxButtons::YesNo });
            });
        },
        GTK_TYPE_MESSAGE_DIALOG, GTK_RESPONSE_YES,
        [&](GtkWidget* box) {
            disabledMeanwhile = !os::IsWindowEnabled(owner.id);
            title = gtk_window_get_title(GTK_WINDOW(box));
            gchar* shown = nullptr;
            g_object_get(box, "text", &shown, nullptr);
            text = shown ? shown : "";
            g_free(shown);
        });
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_EQ(answer, os::kMessageBoxYes);
    EXPECT_EQ(title, "젤보 퀼");
    EXPECT_EQ(text, "친구를 삭제할까요?");
    EXPECT_TRUE(os::IsWindowEnabled(owner.id));
}

TEST(DesktopDialogs, FileChoosersGiveThePathsChosen)
{
    SKIP_WITHOUT_DESKTOP();
    zqtest::TempHome home;
    TestWindow owner({ 100, 100, 400, 300 });
    const std::u16string folder = os::Utf8ToUtf16(home.Path().string());
    struct Case {
        os::FileDialogKind kind;
        std::u16string typed; // the name typed in the chooser; empty: cancelled
        std::vector<std::u16string> expected;
    };
    const Case cases[] = {
        { os::FileDialogKind::Save, u"대화", { folder + u"/대화.txt" } }, // the default extension is added
        { os::FileDialogKind::Save, u"대화.log", { folder + u"/대화.log" } },
        { os::FileDialogKind::Save, u"", {} },
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> chosen { u"unchanged" };
        Answer(
            [&] {
                owner.thread.Run([&] {
                    os::FileDialogRequest request;
                    request.kind = c.kind;
                    request.owner = owner.id;
                    request.title = u"다운로드 폴더 선택";
                    request.folder = folder;
                    request.defaultExtension = u"txt";
                    request.filters = { { u"Text File(*.txt)", u"*.txt" } };
                    chosen = os::ShowFileDialog(request);
                });
            },
            GTK_TYPE_FILE_CHOOSER_DIALOG, c.typed.empty() ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_ACCEPT,
            [&](GtkWidget* chooser) {
                if (c.kind == os::FileDialogKind::Save && !c.typed.empty())
                    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), os::Utf16ToUtf8(c.typed).c_str());
            });
        EXPECT_EQ(chosen, c.expected) << os::Utf16ToUtf8(c.typed);
    }
}

// A folder chooser whose owner follows it: the owner's callbacks run on the owner's
// thread while it waits, fill the status line under the chooser and decide whether OK
// can be pressed.
TEST(DesktopDialogs, AFolderChoosersOwnerFillsItsStatusLineAndDecidesOk)
{
    SKIP_WITHOUT_DESKTOP();
    zqtest::TempHome home;
    const std::filesystem::path shared = home.Path() / "공유";
    const std::filesystem::path mine = home.Path() / "받은 파일";
    std::filesystem::create_directories(shared);
    std::filesystem::create_directories(mine);
    TestWindow owner({ 100, 100, 400, 300 });
    struct Owner final : os::FolderChooserEvents {
        std::u16string wanted; // the one folder OK may choose
        std::u16string start;
        std::vector<uint32_t> threads;
        void OnInitialized(os::FolderChooserControl& chooser) override
        {
            threads.push_back(os::CurrentThreadId());
            chooser.SetSelection(start);
        }
        void OnSelectionChanged(os::FolderChooserControl& chooser, const std::u16string& folder) override
        {
            threads.push_back(os::CurrentThreadId());
            chooser.SetStatusText(u"지금: " + folder.substr(folder.rfind(u'/') + 1));
            chooser.EnableOk(folder == wanted);
        }
    } events;
    events.start = os::Utf8ToUtf16(shared.string());
    events.wanted = os::Utf8ToUtf16(mine.string());
    std::vector<std::u16string> chosen;
    auto asking = std::async(std::launch::async, [&] {
        owner.thread.Run([&] {
            os::FileDialogRequest request;
            request.kind = os::FileDialogKind::Folder;
            request.owner = owner.id;
            request.title = u"Current Selection";
            request.events = &events;
            chosen = os::ShowFileDialog(request);
        });
    });
    // What the chooser shows: its status line, and whether OK can be pressed.
    struct Shown {
        std::string status;
        bool ok { false };
        // Written out: GCC 12 at -O3 leaves the defaulted comparison of a local class's
        // string unresolved at link time.
        bool operator==(const Shown& other) const { return ok == other.ok && status == other.status; }
    };
    const auto shown = [] {
        std::optional<Shown> seen;
        os::gtk::CallOnGtkThread([&] {
            GList* windows = gtk_window_list_toplevels();
            for (GList* w = windows; w && !seen; w = w->next) {
                GtkWidget* dialog = GTK_WIDGET(w->data);
                if (!GTK_IS_FILE_CHOOSER_DIALOG(dialog) || !gtk_widget_get_mapped(dialog))
                    continue;
                GtkWidget* status = gtk_file_chooser_get_extra_widget(GTK_FILE_CHOOSER(dialog));
                seen = Shown { status && GTK_IS_LABEL(status) ? gtk_label_get_text(GTK_LABEL(status)) : "<none>",
                    gtk_widget_get_sensitive(
                        gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT))
                        != 0 };
            }
            g_list_free(windows);
        });
        return seen;
    };
    std::string last; // what the chooser showed when we looked last
    const auto until = [&](const Shown& expected) {
        const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
        while (std::chrono::steady_clock::now() < limit) {
            Desktop()->Flush();
            const std::optional<Shown> now = shown();
            last = now ? now->status + (now->ok ? " / OK" : " / no OK") : "no chooser";
            if (now == expected)
                return true;
            asking.wait_for(std::chrono::milliseconds(10)); // returns at once should the call end
        }
        return false;
    };
    EXPECT_TRUE(until({ "지금: 공유", false })) << "opened where its owner selected, OK refused there: " << last;
    os::gtk::CallOnGtkThread([&] {
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (GTK_IS_FILE_CHOOSER_DIALOG(w->data))
                gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(w->data), mine.c_str());
        g_list_free(windows);
    });
    EXPECT_TRUE(until({ "지금: 받은 파일", true })) << last;
    // OK, as the user presses it (again, should a chooser still reading its folder let a
    // click pass).
    const auto limit = std::chrono::steady_clock::now() + zqtest::kHangCeiling;
    while (asking.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready
        && std::chrono::steady_clock::now() < limit) {
        Desktop()->Flush();
        os::gtk::CallOnGtkThread([&] {
            GList* windows = gtk_window_list_toplevels();
            for (GList* w = windows; w; w = w->next)
                if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
                    gtk_button_clicked(
                        GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(w->data), GTK_RESPONSE_ACCEPT)));
            g_list_free(windows);
        });
        asking.wait_for(std::chrono::milliseconds(300));
    }
    if (asking.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        std::fprintf(stderr, "the chooser was never answered\n");
        std::abort(); // the asking thread cannot be left behind
    }
    EXPECT_EQ(chosen, std::vector<std::u16string> { events.wanted });
    ASSERT_FALSE(events.threads.empty());
    EXPECT_EQ(
        std::set<uint32_t>(events.threads.begin(), events.threads.end()), std::set<uint32_t> { owner.thread.Id() });
}

TEST(DesktopServices, CursorShapeShowsOnTheWindows)
{
    SKIP_WITHOUT_DESKTOP();
    TestWindow window({ 10, 10, 60, 60 });
    os::SetCursorShape(os::CursorShape::Hand);
    Desktop()->Flush();
    bool same = false;
    os::gtk::CallOnGtkThread([&] {
        GdkWindow* gdkWindow = gtk_widget_get_window(os::gtk::TopLevelWidget(window.id));
        GdkCursor* hand = gdk_cursor_new_from_name(gdk_window_get_display(gdkWindow), "pointer");
        same = gdk_window_get_cursor(gdkWindow) == hand;
        g_object_unref(hand);
    });
    os::SetCursorShape(os::CursorShape::Arrow);
    EXPECT_TRUE(same);
}

} // namespace
