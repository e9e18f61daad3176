#pragma once

// The invitation window ("InviteNoteFrame UI"): a friend's invitation to a game, a guild
// war or a guild chat room, which arrived as a note. It asks for 30 seconds; accepting
// starts the game through the core's launcher (when the user is old enough) or joins the
// chat room; declining or letting the time run out only closes the window. Built on the
// message box's template, whose own buttons give way to the invitation's.

#include "shell/frame_views.h"
#include "skin/ctrl.h"
#include "skin/view.h"
#include "stream/records/note_records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a guild chat room invitation's argument text names: "cs=" the room's serial in
// hexadecimal, "rs=" a number, "pw=" the password, "ip=" the server and "port=" its port,
// in that order, each value but the last ended by "&".
struct RZChatRoomInvitation {
    uint64_t room { 0 };
    uint32_t roomWord { 0 };
    std::u16string password;
    std::u16string address;
    uint32_t port { 0 };
};
// Nothing when a key or the "&" after a value is missing.
std::optional<RZChatRoomInvitation> ParseChatRoomInvitation(std::u16string_view text);

class CRZInvitePane : public CSkinCtrl {
public:
    static constexpr uint32_t kCountdownValue = 200;
    static constexpr uint32_t kCountdownMs = 1000;
    static constexpr int32_t kCountdownSeconds = 30;
    // The descriptor's resource key of a game's invitation key.
    static constexpr int kInviteKeyResource = 51;

    CRZInvitePane();
    ~CRZInvitePane() override;

    // The template's own OK and cancel give way to accept and decline.
    void OnAttach(CSkinElement* element) override;
    void OnDestroy() override;
    // Shows the invitation and starts the countdown; a note that invites to nothing can
    // only be declined.
    void SetInvitation(const CRZNoteInfo2Record& note);
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    // The text the window shows for a note (empty for a note that invites to nothing).
    static std::u16string InvitationText(const CRZNoteInfo2Record& note);
    int32_t GetRemainingSeconds() const { return m_remaining; }

private:
    void Accept();
    void AcceptGame();
    void CloseFrame();
    os::WindowId FrameWindow() const;

    uint32_t m_timer { 0 };
    int32_t m_remaining { 0 };
    CRZNoteInfo2Record m_note;
};

class CRZInviteView final : public CRZSkinFrameView<IRZInviteView, CSkinAlphaView> {
public:
    CRZInviteView();
    ~CRZInviteView() override;

    // The invitation, right after the window was made.
    void SetText(const CRZNoteInfo2Record& note) override;
    // The width and height of the invitation's text (0, 0 without the pane or its text).
    void GetKey(uint32_t& width, uint32_t& height) override;
    CRZInvitePane* GetPane() const { return m_pane.Get(); }

    // Makes the program build this window for the frames that ask for it.
    static void Register();

protected:
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;

private:
    // The host owns the pane.
    SkinWeakPtr<CRZInvitePane> m_pane;
};
