#pragma once

#include "skin/ctrl.h"
#include "views/conversation/html_document.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the chat history and the note body share: a page in a web view that shows over
// the control's rectangle (a child of the skin window), kept scrolled to its end, and
// links that open in a new window, except that links to the portal's own sites open
// in the user's browser under the address the messenger core gives (with the user's
// login). The page is loaded when the control is attached; changes made before it is
// ready wait and are made in order once it is.
class CRZHtmlViewCtrl : public CSkinCtrl, public IRZHtmlDocumentSite {
public:
    ~CRZHtmlViewCtrl() override;

    // Accepts only elements of the control's own type; the element carries no fields.
    int LoadProperties(CSkinElement* element) override;
    // Starts the page: the web view over the control's rectangle, the page template.
    void OnAttach(CSkinElement* element) override;
    // Lets the document go (its view with it).
    void OnDestroy() override;
    void OnMove(int32_t x, int32_t y, int32_t width, int32_t height, int repaint) override;
    // Ctrl+C: the page's selection to the clipboard.
    void Copy() override;
    // While pictures load, the end is kept in view.
    void OnTimer(uint32_t timerId, uint32_t userValue) override;

    // The web view to the control's rectangle, then UpdateScroll.
    void Relayout();
    // Keeps the end in view: the scroll bar shows only when the text is taller than the
    // page, and the page is scrolled to its bottom. Pictures that are still loading grow
    // the page later: until they are in, the page is looked at again every
    // kPictureWaitMs.
    void UpdateScroll();
    static constexpr uint32_t kPictureWaitMs = 100;
    // Mask 1 shows or hides the web view with the control; other bits are the control's.
    void SetFlag(uint32_t mask, int on);

    // What to do with a link that asks for a new window: true when it was taken care
    // of (a portal address, opened in the user's browser; or refused) and no window
    // opens.
    int OnNewWindow3(std::u16string_view url);

    // IRZHtmlDocumentSite
    void OnDocumentReady() override;
    bool OnNewWindow(std::u16string_view url) override { return OnNewWindow3(url) != 0; }
    void OnDocumentClicked() override;

    // The page; null before the control is attached and after it is destroyed.
    IRZHtmlDocument* GetDocument() const { return m_document.get(); }
    // Changes waiting for the page to be ready.
    size_t GetPendingCount() const { return m_pending.size(); }

protected:
    CRZHtmlViewCtrl(int32_t typeId, std::u16string_view pageTemplate);

    // Runs the change now when the page is ready, else once it is, in order. A change
    // that fails leaves the page as it was.
    void WhenReady(std::function<void(IRZHtmlDocument&)> change);

private:
    void ScrollToEnd(const RZHtmlScroll& scroll);
    void ScrollDone();

    std::u16string_view m_template;
    std::unique_ptr<IRZHtmlDocument> m_document;
    std::vector<std::function<void(IRZHtmlDocument&)>> m_pending;
    uint32_t m_pictureTimer { 0 };
    bool m_scrollBusy { false };
    bool m_scrollAgain { false };
};

// The history of the one-to-one, guild and clan chats (skin type 30,
// "chat_webbrowser", "guildchat_webbrowser"): one table row per message or notice.
class CRZChatWebBrowserCtrl : public CRZHtmlViewCtrl {
public:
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
