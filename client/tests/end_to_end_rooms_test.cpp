// Guilds and a guild chat room with the real client and the stand-in core: the guild list,
// watched guilds in the client's cache, and a room window on a UI thread of its own, as
// the guild chat frame runs it.
#include "client/chat_room.h"
#include "client/client.h"
#include "client/core_api.h"
#include "client/event_handler.h"
#include "client/tests/end_to_end_support.h"
#include "core/room_controls.h"
#include "core/test_controls.h"
#include "os/base/clock.h"
#include "os/sync/thread.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "protocol/chat_room.h"
#include "protocol/messenger_events.h"
#include "stream/wide_text.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class MessengerWindow : public e2etest::EventWindow<CRZMessengerEventHandler> {
public:
    void OnGuildOnlineInfoExEvent(CRZGuildOnlineInfoExEvent& event) override
    {
        // The intake has cached the record before the handler runs.
        CRZGuildOnlineInfoExRecord cached;
        const uint64_t serial = event.m_record.m_guildSerial.GetValue();
        if (CRZClient::GetInstance().FindGuildOnlineInfo(RZLow32(serial), RZHigh32(serial), cached))
            cachedMemberCounts.push_back(cached.m_members.size());
    }
    void OnCRChatRoomCreatedExEvent(CRZCRChatRoomCreatedExEvent& event) override { roomKeys.push_back(event.m_key); }

    std::vector<size_t> cachedMemberCounts;
    std::vector<uint32_t> roomKeys;
};

// What the guild chat frame does with its room, on its own thread: register, read the
// members at establishment and at every member change, show the room's lines.
class GuildRoomWindow : public e2etest::EventWindow<CRZChatRoomEventHandler> {
public:
    static constexpr uint32_t kSend = 0x5001; // the user pressed Enter
    static constexpr uint32_t kClose = 0x5002;

    void OnOther(os::WindowId window, uint32_t message, os::WParam, os::LParam) override
    {
        if (message == kSend) {
            CRZChatMessageRecord line;
            RZCopyWide(line.m_senderName, u"누군가"); // the core names the sender
            RZCopyWide(line.m_text, u"다들 안녕");
            m_room.SendChatMessage(nullptr, line);
        } else if (message == kClose) {
            m_room.Close();
            CRZClient::GetInstance().ResetCallback(window);
            os::DestroyWindow(window);
            os::PostQuit(0);
        }
    }
    void OnCRChatRoomEstablishedExEvent(CRZCRChatRoomEstablishedExEvent&) override { Refresh(); }
    void OnCRChatRoomMemberEvent(CRZCRChatRoomMemberEvent&) override { Refresh(); }
    void OnCRChatRoomMessageReceivedEvent(CRZCRChatRoomMessageReceivedEvent& event) override
    {
        std::lock_guard lock(m_lock);
        m_onOwnThread = m_onOwnThread && std::this_thread::get_id() == m_thread;
        m_senders.emplace_back(event.m_message.m_senderName);
        m_texts.emplace_back(event.m_message.m_text);
        m_changed.notify_all();
    }

    // Runs the window until it closes; returns its id once registered.
    void Run(uint32_t key, os::WindowId& window, std::mutex& started, std::condition_variable& ready)
    {
        {
            std::lock_guard lock(m_lock);
            m_thread = std::this_thread::get_id();
        }
        const os::WindowId id = os::CreateWindow(*this);
        m_room.SetSerialKey(key);
        m_room.RegisterCallback(id, WM_RZ_EVENT);
        {
            std::lock_guard lock(started);
            window = id;
        }
        ready.notify_all();
        os::Message message;
        while (os::Get(message))
            os::Dispatch(message);
    }

    template <class Predicate> void WaitUntil(Predicate done)
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return done(*this); });
    }

    // Read under the lock, in WaitUntil's predicate or after the thread ended.
    size_t m_refreshes { 0 };
    std::vector<std::u16string> m_memberNames;
    uint32_t m_roomState { 0 };
    std::vector<std::u16string> m_senders;
    std::vector<std::u16string> m_texts;
    bool m_onOwnThread { true };

private:
    void Refresh()
    {
        std::vector<CRZChatRoomMemberRecord> members;
        CRZChatRoomInfoExRecord info;
        const bool ok = m_room.GetMemberList(members) && m_room.GetRoomInfoEx(info);
        std::lock_guard lock(m_lock);
        m_onOwnThread = m_onOwnThread && std::this_thread::get_id() == m_thread;
        if (!ok)
            return;
        m_memberNames.clear();
        for (const auto& m : members)
            m_memberNames.emplace_back(m.m_name);
        m_roomState = info.m_state;
        ++m_refreshes;
        m_changed.notify_all();
    }

    CRZChatRoom m_room;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::thread::id m_thread;
};

TEST(EndToEndRooms, GuildsAndAGuildChatRoomOnItsOwnThread)
{
    zqtest::TempHome home;
    os::VirtualClock clock;
    MessengerWindow messenger;
    const os::WindowId messengerWindow = os::CreateWindow(messenger);
    ASSERT_NO_FATAL_FAILURE(e2etest::LogIn(messengerWindow));
    const RZWorld world = zqcore::GetWorld();
    ASSERT_FALSE(world.m_guilds.empty());
    const RZWorld::Guild& guild = world.m_guilds.front();
    CRZClient& client = CRZClient::GetInstance();

    // The guild tab: the list, then a watch on the guild, whose members the client caches.
    CRZGuildListRecord guilds;
    client.GetMyGuildListEx(guilds);
    ASSERT_EQ(guilds.m_guilds.size(), world.m_guilds.size());
    EXPECT_EQ(guilds.m_guilds[0].m_guildSerial.GetValue(), guild.m_serial);
    const uint32_t low = guilds.m_guilds[0].m_guildSerial.GetLow();
    const uint32_t high = guilds.m_guilds[0].m_guildSerial.GetHigh();
    CRZGuildOnlineInfoExRecord cached;
    EXPECT_EQ(client.FindGuildOnlineInfo(low, high, cached), 0);
    EXPECT_EQ(client.MonitorGuildOnlineInfoEx(low, high, 1), 1u);
    e2etest::PumpPostedEvents();
    ASSERT_EQ(client.FindGuildOnlineInfo(low, high, cached), 1);
    ASSERT_FALSE(cached.m_members.empty());
    EXPECT_EQ(cached.m_members[0].m_memberSerial.GetValue(), client.GetMySerial());
    const size_t onlineBefore = cached.m_members.size();

    const RZWorld::GuildMember& comer = guild.m_members.back();
    ASSERT_FALSE(comer.m_status >= 10 && comer.m_status <= 12) << "offline in the demo world";
    ASSERT_TRUE(zqcore::SetGuildMemberState(comer.m_loginId, 10, 0x10002));
    e2etest::PumpPostedEvents();
    EXPECT_EQ(messenger.cachedMemberCounts, (std::vector<size_t> { onlineBefore, onlineBefore + 1 }));

    // The chat button enters the guild's room; the main view hears of its key.
    EXPECT_EQ(
        client.JoinToChatRoomEx(low, high, cached.m_guildWordB, u"", guild.m_name.c_str(), cached.m_guildShort, 0, 1),
        1u);
    e2etest::PumpPostedEvents();
    ASSERT_EQ(messenger.roomKeys.size(), 1u);

    GuildRoomWindow room;
    os::WindowId roomWindow = 0;
    std::mutex started;
    std::condition_variable ready;
    os::Thread frame;
    ASSERT_TRUE(frame.Start([&] {
        room.Run(messenger.roomKeys[0], roomWindow, started, ready);
        return 0;
    }));
    {
        std::unique_lock lock(started);
        ready.wait(lock, [&] { return roomWindow != 0; });
    }
    room.WaitUntil([&](const GuildRoomWindow& r) { return r.m_refreshes == 1; });
    EXPECT_EQ(room.m_memberNames.size(), onlineBefore + 1);
    EXPECT_EQ(room.m_memberNames.front(), world.m_nickname);
    EXPECT_EQ(room.m_roomState, 2u);

    // A member going offline leaves the room; the room window re-reads its members.
    const RZWorld::GuildMember& leaver = guild.m_members.front();
    ASSERT_TRUE(zqcore::SetGuildMemberState(leaver.m_loginId, 13, 0));
    room.WaitUntil([&](const GuildRoomWindow& r) { return r.m_refreshes == 2; });
    EXPECT_EQ(room.m_memberNames.size(), onlineBefore);
    EXPECT_EQ(std::find(room.m_memberNames.begin(), room.m_memberNames.end(), leaver.m_name), room.m_memberNames.end());

    ASSERT_TRUE(os::Post(roomWindow, GuildRoomWindow::kSend));
    room.WaitUntil([](const GuildRoomWindow& r) { return r.m_texts.size() == 1; });
    EXPECT_EQ(room.m_senders[0], world.m_nickname);
    EXPECT_EQ(room.m_texts[0], u"다들 안녕");
    clock.Advance(1000); // a member answers
    room.WaitUntil([](const GuildRoomWindow& r) { return r.m_texts.size() == 2; });
    EXPECT_NE(room.m_senders[1], world.m_nickname);
    EXPECT_NE(room.m_texts[1].find(u"다들 안녕"), std::u16string::npos);

    ASSERT_TRUE(os::Post(roomWindow, GuildRoomWindow::kClose));
    frame.Join();
    EXPECT_TRUE(room.m_onOwnThread) << "every room event on the room window's thread";

    e2etest::LogOut(messengerWindow);
}

} // namespace
