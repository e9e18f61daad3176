// The keyboard of the desktop display: GDK's keys in our key codes, and the input method
// of each top-level window.

#include "os/display/desktop_mirror_gtk.h"
#include "os/display/gtk_thread.h"
#include "os/text/encoding.h"
#include "os/ui/input.h"
#include "os/ui/input_trace.h"
#include "os/ui/window_registry.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#undef CursorShape // X's, not ours

#include <algorithm>
#include <bitset>
#include <memory>
#include <string>
#include <utility>

namespace os {

namespace {

// Our key codes for GDK's key values (of the key's unshifted meaning).
uint32_t KeyCodeOf(guint keyval)
{
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z)
        return 'A' + (keyval - GDK_KEY_a);
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z)
        return 'A' + (keyval - GDK_KEY_A);
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9)
        return '0' + (keyval - GDK_KEY_0);
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12)
        return kVkF1 + (keyval - GDK_KEY_F1);
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9)
        return 0x60 + (keyval - GDK_KEY_KP_0);
    static constexpr std::pair<guint, uint32_t> kKeys[] = {
        { GDK_KEY_BackSpace, kVkBack },
        { GDK_KEY_Tab, kVkTab },
        { GDK_KEY_ISO_Left_Tab, kVkTab },
        { GDK_KEY_Return, kVkReturn },
        { GDK_KEY_KP_Enter, kVkReturn },
        { GDK_KEY_Shift_L, kVkShift },
        { GDK_KEY_Shift_R, kVkShift },
        { GDK_KEY_Control_L, kVkControl },
        { GDK_KEY_Control_R, kVkControl },
        { GDK_KEY_Alt_L, kVkMenu },
        { GDK_KEY_Alt_R, kVkMenu },
        { GDK_KEY_Caps_Lock, kVkCapital },
        { GDK_KEY_Hangul, kVkHangul },
        { GDK_KEY_Hangul_Hanja, kVkHanja },
        { GDK_KEY_Escape, kVkEscape },
        { GDK_KEY_space, kVkSpace },
        { GDK_KEY_Page_Up, kVkPrior },
        { GDK_KEY_Page_Down, kVkNext },
        { GDK_KEY_End, kVkEnd },
        { GDK_KEY_Home, kVkHome },
        { GDK_KEY_Left, kVkLeft },
        { GDK_KEY_Up, kVkUp },
        { GDK_KEY_Right, kVkRight },
        { GDK_KEY_Down, kVkDown },
        { GDK_KEY_Insert, kVkInsert },
        { GDK_KEY_Delete, kVkDelete },
        { GDK_KEY_KP_Delete, kVkDelete },
        // Punctuation keys of a US layout.
        { GDK_KEY_semicolon, 0xBA },
        { GDK_KEY_equal, 0xBB },
        { GDK_KEY_comma, 0xBC },
        { GDK_KEY_minus, 0xBD },
        { GDK_KEY_period, 0xBE },
        { GDK_KEY_slash, 0xBF },
        { GDK_KEY_grave, 0xC0 },
        { GDK_KEY_bracketleft, 0xDB },
        { GDK_KEY_backslash, 0xDC },
        { GDK_KEY_bracketright, 0xDD },
        { GDK_KEY_apostrophe, 0xDE },
    };
    for (const auto& [value, code] : kKeys) {
        if (value == keyval)
            return code;
    }
    return 0;
}

uint32_t KeyCodeOf(const GdkEventKey* event)
{
    // Shift+1 is still the key '1'.
    guint plain = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
    if (gdk_keymap_translate_keyboard_state(
            keymap, event->hardware_keycode, GdkModifierType(0), event->group, &plain, nullptr, nullptr, nullptr)) {
        if (const uint32_t code = KeyCodeOf(plain))
            return code;
    }
    return KeyCodeOf(event->keyval);
}

// The character a key gives when no input method took it, for the keys that give
// control characters.
char16_t ControlCharacter(uint32_t code)
{
    switch (code) {
    case kVkBack: return u'\b';
    case kVkTab: return u'\t';
    case kVkReturn: return u'\r';
    case kVkEscape: return u'\x1B';
    default: return 0;
    }
}

// A key's news, told to os/ on the thread of the window it came to, and told all the same
// when that window goes before its thread takes the news (a box that the press closed,
// whose release follows): the keys are the desktop's, not the window's, and os/ would
// otherwise hold the key down and take its next press for a repeat. Told where the news
// is dropped then (the window's thread, or here), which only takes locks and posts.
class KeyNews {
public:
    KeyNews(uint32_t code, bool down)
        : m_code(code)
        , m_down(down)
    {
    }
    ~KeyNews() { Tell(); }
    KeyNews(const KeyNews&) = delete;
    KeyNews& operator=(const KeyNews&) = delete;

    void Tell()
    {
        if (!std::exchange(m_told, true))
            input::Key(m_code, m_down);
    }

private:
    uint32_t m_code;
    bool m_down;
    bool m_told { false };
};

// What the keyboard holds as the keys come to a window, told as its key news are: on the
// thread of that window, after the news queued for it before, and all the same when the
// window goes before its thread takes it.
class HeldNews {
public:
    explicit HeldNews(const std::bitset<256>& held)
        : m_held(held)
    {
    }
    ~HeldNews() { Tell(); }
    HeldNews(const HeldNews&) = delete;
    HeldNews& operator=(const HeldNews&) = delete;

    void Tell()
    {
        if (!std::exchange(m_told, true))
            input::KeyboardHolds(m_held);
    }

private:
    std::bitset<256> m_held;
    bool m_told { false };
};

gboolean OnKey(GtkWidget*, GdkEventKey* event, Mirror* mirror)
{
    const bool down = event->type == GDK_KEY_PRESS;
    const uint32_t code = KeyCodeOf(event);
    if (input::IsTracedKey(code))
        ZQ_INPUT_TRACE("x key %u %s in %u", code, down ? "down" : "up", mirror->window);
    if (code)
        ToOwner(*mirror, [news = std::make_shared<KeyNews>(code, down)] { news->Tell(); });
    if (gtk_im_context_filter_keypress(mirror->im, event))
        return TRUE;
    if (down && !mirror->composing) {
        if (const char16_t c = ControlCharacter(code)) {
            const std::u16string text(1, c);
            ToOwner(*mirror, [text] { input::Text(text); });
        }
    }
    return TRUE;
}

// The input method of a top-level window.
void OnImCommit(GtkIMContext*, const gchar* text, Mirror* mirror)
{
    const std::u16string committed = Utf8ToUtf16(text);
    if (mirror->composing) {
        mirror->composing = false;
        ToOwner(*mirror, [committed] { input::ImeCommit(committed); });
    } else {
        ToOwner(*mirror, [committed] { input::Text(committed); });
    }
}

void OnImPreeditChanged(GtkIMContext* im, Mirror* mirror)
{
    gchar* preedit = nullptr;
    gtk_im_context_get_preedit_string(im, &preedit, nullptr, nullptr);
    const std::u16string text = Utf8ToUtf16(preedit ? preedit : "");
    g_free(preedit);
    if (text.empty() && !mirror->composing)
        return;
    const bool start = !mirror->composing;
    mirror->composing = true;
    // The character being composed sits at the caret until it is committed.
    ToOwner(*mirror, [start, text] {
        if (start)
            input::ImeStart();
        input::ImeCompose(text, true);
    });
}

void OnImPreeditEnd(GtkIMContext*, Mirror* mirror)
{
    if (!mirror->composing)
        return;
    mirror->composing = false;
    ToOwner(*mirror, [] { input::ImeEnd(); });
}

} // namespace

void TellKeysHeld(const Mirror& mirror)
{
    GdkDisplay* display = gtk_widget_get_display(mirror.widget);
    if (!GDK_IS_X11_DISPLAY(display))
        return;
    char keys[32] = {};
    XQueryKeymap(GDK_DISPLAY_XDISPLAY(display), keys);
    GdkKeymap* keymap = gdk_keymap_get_for_display(display);
    std::bitset<256> held;
    for (guint hardware = 8; hardware < 256; ++hardware) {
        if (!(keys[hardware / 8] & (1 << (hardware % 8))))
            continue;
        // Whatever the key means in any group or level (Shift_L and Shift_R both hold Shift).
        guint* values = nullptr;
        gint count = 0;
        if (!gdk_keymap_get_entries_for_keycode(keymap, hardware, nullptr, &values, &count))
            continue;
        for (gint i = 0; i < count; ++i) {
            if (const uint32_t code = KeyCodeOf(values[i]))
                held.set(code);
        }
        g_free(values);
    }
    // In one order with the key news: a release still queued for a window is not told
    // a second time by this.
    ToOwner(mirror, [news = std::make_shared<HeldNews>(held)] { news->Tell(); });
}

void ConnectKeys(GtkWidget* widget, Mirror* m)
{
    g_signal_connect(widget, "key-press-event", G_CALLBACK(OnKey), m);
    g_signal_connect(widget, "key-release-event", G_CALLBACK(OnKey), m);
}

void MakeInputMethod(DesktopDisplay::Screen& screen, Mirror* m)
{
    GtkWidget* widget = m->widget;
    m->im = screen.options.makeImContext ? screen.options.makeImContext() : gtk_im_multicontext_new();
    gtk_im_context_set_client_window(m->im, gtk_widget_get_window(widget));
    gtk_im_context_set_use_preedit(m->im, TRUE);
    g_object_set(
        m->im, "input-purpose", ImeIsNativeMode() ? GTK_INPUT_PURPOSE_FREE_FORM : GTK_INPUT_PURPOSE_PASSWORD, nullptr);
    g_signal_connect(m->im, "commit", G_CALLBACK(OnImCommit), m);
    g_signal_connect(m->im, "preedit-changed", G_CALLBACK(OnImPreeditChanged), m);
    g_signal_connect(m->im, "preedit-end", G_CALLBACK(OnImPreeditEnd), m);
}

void DesktopDisplay::ImeModeChanged(bool native)
{
    auto screen = m_screen;
    gtk::RunOnGtkThread([screen, native] {
        // Alphanumeric input: input methods leave password fields to plain keys.
        for (const auto& [window, mirror] : screen->mirrors)
            g_object_set(mirror->im, "input-purpose", native ? GTK_INPUT_PURPOSE_FREE_FORM : GTK_INPUT_PURPOSE_PASSWORD,
                nullptr);
    });
}

void DesktopDisplay::ImeCaretMoved(WindowId window, const Rect& caret)
{
    const WindowId top = detail::TopLevelOf(window);
    auto screen = m_screen;
    gtk::RunOnGtkThread([screen, top, caret] {
        Mirror* mirror = screen->MirrorOf(top, false);
        if (!mirror)
            return;
        const Rect at = caret.Offset(-mirror->rect.left, -mirror->rect.top);
        const GdkRectangle area { at.left, at.top, std::max(at.Width(), 1), std::max(at.Height(), 1) };
        gtk_im_context_set_cursor_location(mirror->im, &area);
    });
}

} // namespace os
