#pragma once

// The content of every note window (a received note, and the compose windows): the frame
// hands it the note or the compose data before the window exists; once made, it builds
// the pane of its kind and names the window. A received note also asks an open note box
// to refill, so that the note no longer shows as unread there.

#include "shell/frame_views.h"
#include "skin/view.h"
#include "stream/records/note_records.h"
#include "views/notes/recv_note_pane.h"
#include "views/notes/send_note_pane.h"

#include <cstdint>
#include <string>

class CRZNoteView : public CRZSkinFrameView<IRZNoteView, CSkinView> {
public:
    enum Kind : int {
        kReceived = 1,
        kSent = 2, // a sent note, to send again
        kNew = 3,
        kForward = 4,
    };

    CRZNoteView();
    ~CRZNoteView() override;

    void SetKind(int kind) override { m_kind = kind; }
    void SetNote(const CRZNoteInfo2Record& note) override { m_note = note; }
    void SetIndex(int32_t index) override { m_index = index; }
    void SetReceiver(uint32_t gameCode, uint32_t characterKey) override
    {
        m_gameCode = gameCode;
        m_characterKey = characterKey;
    }
    void SetText(const char16_t* receiverText) override { m_receivers = receiverText ? receiverText : u""; }
    // Escape closes the window.
    bool PreTranslateMessage(os::Message& message) override;

    int GetKind() const { return m_kind; }
    CRZRecvNotePane* GetRecvPane() const { return m_recvPane.Get(); }
    CRZSendNotePane* GetSendPane() const { return m_sendPane.Get(); }
    // The window's title for a kind; null for a kind that has no window.
    static const char16_t* TitleOf(int kind);

protected:
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;

private:
    os::WindowId FrameWindow() const;

    int m_kind { 0 };
    // The host owns the pane.
    SkinWeakPtr<CRZRecvNotePane> m_recvPane;
    SkinWeakPtr<CRZSendNotePane> m_sendPane;
    CRZNoteInfo2Record m_note;
    uint32_t m_gameCode { 0 };
    uint32_t m_characterKey { 0 };
    std::u16string m_receivers;
    int32_t m_index { 0 }; // handed with a received note; nothing here needs it
};
