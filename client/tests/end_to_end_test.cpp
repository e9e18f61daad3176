// The client against the stand-in core library, as the program runs them: requests
// through the call channel, events as WM_RZ_EVENT on the registered window's thread.
#include "client/client.h"
#include "client/core_api.h"
#include "client/event_handler.h"
#include "client/session.h"
#include "client/tests/end_to_end_support.h"
#include "core/test_controls.h"
#include "os/base/clock.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "protocol/chat_session.h"
#include "protocol/game_session.h"
#include "protocol/messenger_events.h"
#include "protocol/my_info_requests.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using e2etest::PumpPostedEvents;

class MessengerWindow : public e2etest::EventWindow<CRZMessengerEventHandler> {
public:
    void OnMessengerReplyEvent(CRZMessengerReplyEvent& event) override
    {
        order.push_back(event.GetCode());
        replyCode = event.m_replyCode;
        statusWhenReplied = CRZClient::GetInstance().GetMyStatus();
    }
    void OnRefreshEvent(CRZRefreshEvent& event) override
    {
        order.push_back(event.GetCode());
        refreshKind = event.m_refreshKind;
    }
    void OnFriendInfoChangedEvent(CRZFriendInfoChangedEvent& event) override { order.push_back(event.GetCode()); }
    void OnGSSessionCreatedEvent(CRZGSSessionCreatedEvent& event) override
    {
        order.push_back(event.GetCode());
        sessionKey = event.m_serialKey;
        sessionKind = event.m_info.m_sessionKind;
    }

    std::vector<uint32_t> order;
    uint32_t sessionKey { 0 };
    uint32_t sessionKind { 0 };
    int32_t replyCode { 99 };
    uint32_t refreshKind { 0 };
    uint32_t statusWhenReplied { 0 };
};

class ChatWindow : public e2etest::EventWindow<CRZChatSessionEventHandler> {
public:
    void OnGSSessionEstablishedEvent(CRZGSSessionEstablishedEvent& event) override
    {
        establishedKey = event.m_serialKey;
        members = event.m_members.size();
    }
    void OnCSChatMessageReceivedEvent(CRZCSChatMessageReceivedEvent& event) override
    {
        EXPECT_EQ(std::this_thread::get_id(), owner);
        senders.emplace_back(event.m_message.m_senderName);
        texts.emplace_back(event.m_message.m_text);
    }

    std::thread::id owner { std::this_thread::get_id() };
    uint32_t establishedKey { 0 };
    size_t members { 0 };
    std::vector<std::u16string> senders;
    std::vector<std::u16string> texts;
};

TEST(EndToEnd, LoginWithTheDemoAccount)
{
    zqtest::TempHome home;
    SetCoreApi(nullptr); // the linked core library
    zqcore::Reset();
    const RZWorld world = zqcore::GetWorld();
    CRZClient& client = CRZClient::GetInstance();
    client.ResetCaches();

    MessengerWindow handler;
    const os::WindowId window = os::CreateWindow(handler);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(client.RegisterCallback(window, WM_RZ_EVENT), 1u);

    EXPECT_NE(client.LoginAuth(world.m_loginId.c_str(), u"not the password", 0, nullptr, 0), 0u);
    EXPECT_NE(client.LoginAuth(world.m_loginId.c_str(), u"not the password", 0, nullptr, 0), CRZClient::kAuthNoReply);
    EXPECT_EQ(client.LoginAuth(world.m_loginId.c_str(), world.m_password.c_str(), 0, nullptr, 0), 0u);

    EXPECT_EQ(client.LoginMessenger(0x7FFFFFFF), 1u);
    PumpPostedEvents();
    ASSERT_GE(handler.order.size(), 2u);
    EXPECT_EQ(handler.order[0], CRZMessengerReplyEvent::kCode);
    EXPECT_EQ(handler.order[1], CRZRefreshEvent::kCode);
    EXPECT_EQ(handler.replyCode, 0);
    EXPECT_EQ(handler.refreshKind, 1u);
    // The intake refreshed my info before the reply's handler ran.
    EXPECT_EQ(handler.statusWhenReplied, client.GetMyStatus());
    EXPECT_EQ(std::u16string(client.GetMyLoginId().Get()), world.m_loginId);
    EXPECT_EQ(client.GetMyStatus(), 10u) << "online";
    e2etest::LogOut(window);
}

TEST(EndToEnd, EachOwnRecordAccessorReadsItsFieldOfTheCachedRecord)
{
    zqtest::TempHome home;
    MessengerWindow handler;
    const os::WindowId window = os::CreateWindow(handler);
    ASSERT_NO_FATAL_FAILURE(e2etest::LogIn(window));
    CRZClient& client = CRZClient::GetInstance();
    const RZWorld world = zqcore::GetWorld();
    EXPECT_EQ(std::u16string(client.GetMyUserText().Get()), world.m_profileText);
    EXPECT_EQ(std::u16string(client.GetMyName().Get()), world.m_nickname);

    // A record whose every field differs from the others, texts at their full length.
    const std::u16string userText(63, u'u'), detailText3(127, u'3');
    auto reply = std::make_shared<CRZGetMyInfoFunc>();
    reply->m_result = 1;
    CRZUserDetailRecord& me = reply->m_info;
    RZCopyWide(me.m_loginId, u"me");
    me.m_serial = CRZSerial64::FromValue(0x0000'0007'0000'0009);
    RZCopyWide(me.m_userText, userText.c_str());
    me.m_status = 11;
    me.m_userWord2 = 2;
    me.m_userWord3 = 3;
    RZCopyWide(me.m_detailText1, u"text 1");
    RZCopyWide(me.m_name, u"이름");
    me.m_disclosureFlags = 0xC000;
    me.m_gender = 2;
    me.m_age = 27;
    me.m_detailWord2 = 22;
    RZCopyWide(me.m_detailText2, u"text 2");
    me.m_detailWord3 = 33;
    RZCopyWide(me.m_detailText3, detailText3.c_str());
    me.m_detailDate = { 1998, 7, 0, 15, 0, 0, 0, 0 };
    zqcore::Script(CRZGetMyInfoFunc::kCode, { .reply = reply, .times = 1 });
    CRZUserDetailRecord cached;
    client.GetMyInfo(cached);

    EXPECT_EQ(std::u16string(client.GetMyLoginId().Get()), u"me");
    EXPECT_EQ(client.GetMySerial(), 0x0000'0007'0000'0009u);
    EXPECT_EQ(client.GetMySerialHigh(), 7u);
    EXPECT_EQ(std::u16string(client.GetMyUserText().Get()), userText);
    EXPECT_EQ(client.GetMyStatus(), 11u);
    EXPECT_EQ(client.GetMyUserWord2(), 2u);
    EXPECT_EQ(client.GetMyUserWord3(), 3u);
    EXPECT_EQ(std::u16string(client.GetMyDetailText1().Get()), u"text 1");
    EXPECT_EQ(std::u16string(client.GetMyName().Get()), u"이름");
    EXPECT_EQ(client.GetMyDisclosureFlags(), 0xC000u);
    EXPECT_EQ(client.GetMyGender(), 2u);
    EXPECT_EQ(client.GetMyAge(), 27u);
    EXPECT_EQ(client.GetMyDetailWord2(), 22u);
    EXPECT_EQ(std::u16string(client.GetMyDetailText2().Get()), u"text 2");
    EXPECT_EQ(client.GetMyDetailWord3(), 33u);
    EXPECT_EQ(std::u16string(client.GetMyDetailText3().Get()), detailText3);
    RZSystemTime date { 1, 1, 1, 1, 1, 1, 1, 1 };
    EXPECT_EQ(&client.GetMyDetailDate(date), &date);
    EXPECT_EQ(date, (RZSystemTime { 1998, 7, 0, 15, 0, 0, 0, 0 })) << "year, month and day travel";
    e2etest::LogOut(window);
}

TEST(EndToEnd, ChatWithAnAnsweringDemoFriend)
{
    zqtest::TempHome home;
    os::VirtualClock clock;
    MessengerWindow messenger;
    const os::WindowId messengerWindow = os::CreateWindow(messenger);
    ASSERT_NO_FATAL_FAILURE(e2etest::LogIn(messengerWindow));
    const RZWorld world = zqcore::GetWorld();
    const RZWorldFriend& buddy = world.m_friends.front(); // online in the demo world
    ASSERT_EQ(buddy.m_status, 10u);
    CRZClient& client = CRZClient::GetInstance();

    CRZUserKey buddyKey;
    buddyKey.m_serial = CRZSerial64::FromValue(buddy.m_serial);
    EXPECT_EQ(client.RequestChatSessionEx(buddyKey), 1u);
    PumpPostedEvents();
    ASSERT_NE(messenger.sessionKey, 0u);
    EXPECT_EQ(messenger.sessionKind, static_cast<uint32_t>(RZSessionChat));

    ChatWindow chat;
    const os::WindowId chatWindow = os::CreateWindow(chat);
    CRZChatSession unknown;
    unknown.SetSerialKey(messenger.sessionKey + 1);
    EXPECT_EQ(unknown.RegisterCallback(chatWindow, WM_RZ_EVENT), 0u);

    CRZChatSession session;
    session.SetSerialKey(messenger.sessionKey);
    ASSERT_EQ(session.RegisterCallback(chatWindow, WM_RZ_EVENT), 1u);
    PumpPostedEvents(); // the establishment held until the window registered
    EXPECT_EQ(chat.establishedKey, messenger.sessionKey);
    EXPECT_EQ(chat.members, 2u);
    EXPECT_EQ(std::u16string(session.GetPartnerName(false)), buddy.m_nickname);

    CRZChatMessageRecord message;
    RZCopyWide(message.m_senderName, u"someone else");
    RZCopyWide(message.m_text, u"안녕");
    ASSERT_EQ(session.SendChatMessage(message), 1u);
    PumpPostedEvents();
    ASSERT_EQ(chat.texts.size(), 1u) << "only the echo before the friend's delay";
    EXPECT_EQ(chat.senders[0], world.m_nickname) << "the core names the sender";
    EXPECT_EQ(chat.texts[0], u"안녕");

    clock.Advance(799);
    PumpPostedEvents();
    EXPECT_EQ(chat.texts.size(), 1u);
    clock.Advance(1);
    PumpPostedEvents();
    ASSERT_EQ(chat.texts.size(), 2u);
    EXPECT_EQ(chat.senders[1], buddy.m_nickname);
    EXPECT_NE(chat.texts[1].find(u"안녕"), std::u16string::npos);

    EXPECT_EQ(session.WantClose(), 1u);
    EXPECT_EQ(session.SendChatMessage(message), 0u) << "a closed session takes no messages";
    EXPECT_EQ(client.ResetCallback(chatWindow), 1u);
    os::DestroyWindow(chatWindow);
    e2etest::LogOut(messengerWindow);
}

} // namespace
