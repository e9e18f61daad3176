#pragma once

#include "skin/ctrl.h"
#include "views/conversation/html_document.h"

namespace os {
class Image;
}

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the chat history and the note body share: a page of our own markup drawn by the
// control itself (html_document.h), kept scrolled to its end, with the skin's own
// scroll bar when the text is taller than the control. The user selects text with the
// mouse and copies it (Ctrl+C); links show the hand and open on a click: links to the
// portal's own sites in the user's browser under the address the messenger core gives
// (with the user's login), other links in the user's browser as they are.
class CRZHtmlViewCtrl : public CSkinCtrl {
public:
    ~CRZHtmlViewCtrl() override;

    // Accepts only elements of the control's own type; the element carries no fields.
    int LoadProperties(CSkinElement* element) override;
    // Starts the page from the template.
    void OnAttach(CSkinElement* element) override;
    void OnDestroy() override;
    void OnMove(int32_t x, int32_t y, int32_t width, int32_t height, SkinRepaint repaint) override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    // Ctrl+C: the selected text to the clipboard.
    void Copy() override;
    void OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseMove(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseLButtonDblClick(uint32_t keys, int32_t x, int32_t y) override;
    void OnMouseWheel(uint32_t keys, int32_t x, int32_t y, int32_t delta) override;
    // Once clicked, the reader's keys: Page Up and Down, Home and End, the arrows a line
    // each, Ctrl+A selecting all of the text.
    void OnKeyDown(uint32_t virtualKey, uint32_t repeat, uint32_t scanCode, int extended, int previous) override;
    // Over a selection, the menu of a selection: "복사" copies it.
    void OnMouseRButtonUp(uint32_t keys, int32_t x, int32_t y) override;
    static constexpr uint32_t kMenuCopy = 1;
    // The hand over a link (window coordinates, as the host gives them).
    int OnSetCursor(int32_t windowX, int32_t windowY) override;

    // The page to the control's size, then UpdateScroll.
    void Relayout();
    // Keeps the end in view and repaints.
    void UpdateScroll();
    // Mask 1 shows or hides the page with the control; other bits are the control's.
    void SetFlag(uint32_t mask, SkinFlagState state);
    // How far a wheel notch scrolls.
    static constexpr int32_t kWheelStep = 48;
    // How far an arrow key scrolls.
    static constexpr int32_t kKeyLineStep = 16;

    // What to do with a link that was clicked: true when it was taken care of here (a
    // portal address, opened in the user's browser through the core, or refused);
    // false for any other address, which the caller opens as it stands.
    int OnNewWindow3(std::u16string_view url);
    // A click on a link: OnNewWindow3, else the user's browser.
    void OpenLink(std::u16string_view url);

    // The page; null before the control is attached and after it is destroyed.
    CRZHtmlDocument* GetDocument() const { return m_document.get(); }
    // The scroll bar's rectangle in window coordinates (empty while it does not show)
    // and its thumb's.
    CSkinRect GetBarRect() const;
    CSkinRect GetThumbRect() const;

protected:
    CRZHtmlViewCtrl(int32_t typeId, std::u16string_view pageTemplate);

private:
    void ScrollTo(int64_t top);
    bool InBar(int32_t x) const;

    std::u16string_view m_template;
    std::unique_ptr<CRZHtmlDocument> m_document;
    // Borrowed from the shared resources.
    const os::Image* m_track { nullptr };
    const os::Image* m_thumb { nullptr };
    int32_t m_trackEdge { 0 };
    int32_t m_thumbEdge { 0 };
    enum class Drag { None, Select, Thumb };
    Drag m_drag { Drag::None };
    int32_t m_pressX { 0 };
    int32_t m_pressY { 0 };
    int64_t m_pressTop { 0 };
    bool m_moved { false };
};

// The history of the one-to-one, guild and clan chats (skin type 30,
// "chat_webbrowser", "guildchat_webbrowser"): one table row per message or notice.
// It keeps the newest kMaxRows rows (5,000 messages, more than anyone scrolls back
// through in one sitting), so that a peer who keeps sending cannot grow the window
// without end: the oldest message or notice goes whole as a new one comes.
class CRZChatWebBrowserCtrl : public CRZHtmlViewCtrl {
public:
    static constexpr size_t kMaxRows = 10'000;

    CRZChatWebBrowserCtrl();

    // Two rows: "<sender>님의 말:" and, indented, the text in the sender's font (a font
    // tag not of our form gives the default font).
    void AddChatMessage(std::u16string_view sender, std::u16string_view fontTag, std::u16string_view text);
    // One framed row.
    void AddNotice(std::u16string_view text);
    // Back to an empty table (the guild and clan chats' "erase" buttons).
    void Clear();

    // The HTML of the formatting steps (chat_html.h).
    static std::u16string FormatMessageHtml(std::u16string_view text);
    static std::u16string LinkifyUrls(std::u16string_view text);

    // The page, its table, the empty table that clears it and the cells' formats.
    static constexpr std::u16string_view kPage
        = u"<HTML>\n\t<HEAD>\n\t\t<meta http-equiv='Content-Type' content='text/html; charset=euc-kr'>\n\t\t<STYLE "
          u"type='text/css'></STYLE>\n\t</HEAD>\n\t<BODY  BGCOLOR=#ffffff LEFTMARGIN=5 TOPMARGIN=5 MARGINHEIGHT=5 "
          u"SCROLL='no' ondrop=\"javascript:alert( '!' );\">\n\t\t<FONT FACE=\"굴림\">\n\t\t<TABLE ID=tbl WIDTH=100% "
          u"BORDER=0 CELLPADDING=2 CELLSPACING=0 style='word-break:break-all;font-size:12;table-Layout:fixed' "
          u">\n\t\t</TABLE>\n\t\t</FONT>\n\t</BODY>\n</HTML>";
    static constexpr std::u16string_view kTableId = u"tbl";
    static constexpr std::u16string_view kEmptyTable = u"<TABLE ID=tbl WIDTH=100% BORDER=0 CELLPADDING=2 "
                                                       u"CELLSPACING=0 "
                                                       u"style='word-break:break-all;font-size:12;table-Layout:fixed' "
                                                       u">\n</TABLE>\n";

private:
    // The rows of a message or a notice just added, then the oldest ones past kMaxRows
    // dropped.
    void Added(size_t rows);

    // How many rows each message (two) and notice (one) in the page has, oldest first.
    std::deque<uint8_t> m_entryRows;
};

// The body of a received or stored note (skin type 31).
class CRZNoteWebBrowserCtrl : public CRZHtmlViewCtrl {
public:
    CRZNoteWebBrowserCtrl();

    // The note's text, escaped by the caller: linked and shown in the note's grey.
    void SetText(std::u16string_view escapedText);

    static std::u16string LinkifyUrls(std::u16string_view text);

    static constexpr std::u16string_view kPage
        = u"<HTML>\n\t<HEAD>\n\t\t<meta http-equiv='Content-Type' content='text/html; charset=euc-kr'>\n\t\t<STYLE "
          u"type='text/css'></STYLE>\n\t</HEAD>\n\t<BODY  BGCOLOR=#FFFFFF LEFTMARGIN=0 TOPMARGIN=0 MARGINHEIGHT=0 "
          u"SCROLL='no' ondrop=\"javascript:alert( '!' );\">\n\t\t<FONT FACE=\"돋움체\">\n\t\t<TABLE ID=tbl "
          u"WIDTH=100% BORDER=0 CELLPADDING=2 CELLSPACING=0 "
          u"style='word-break:break-all;font-size:12;table-Layout:fixed' >\n\t\t\t<TR ID=notetr>\n\t\t\t\t<TD "
          u"ID=notetd>\n\t\t\t\t</TD>\n\t\t\t</TR>\n\t\t</TABLE>\n\t\t</FONT>\n\t</BODY>\n</HTML>";
    static constexpr std::u16string_view kCellId = u"notetd";
};

// Registers the conversations' controls with the skin (types 30, 31, 32 and 38), so
// that templates build them. Called once at start-up.
void RegisterConversationControls();
