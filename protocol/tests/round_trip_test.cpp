// Every request and event class of the session, friend and own-information families,
// with every field populated, travels both ways: what one object writes, a fresh object
// reads and writes again byte for byte.
#include "protocol/chat_session.h"
#include "protocol/families.h"
#include "protocol/friend_requests.h"
#include "protocol/game_session.h"
#include "protocol/my_info_requests.h"
#include "protocol/session_requests.h"
#include "protocol/tests/protocol_helpers.h"
#include "stream/tests/record_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using namespace prototest;

namespace {

// Distinct values that are not 0 for every member; records get a few members each, which
// is enough to tell a populated block from a default one.
class Fill : public streamtest::Filler {
public:
    using Filler::operator();

    void operator()(CRZShortUserKey& key) { All(key.m_serial, key.m_word1, key.m_word2); }
    template <size_t N> void operator()(CRZFixedString<N>& text)
    {
        char16_t units[N];
        (*this)(units);
        text = units;
    }
    template <uint32_t N> void operator()(CRZBlobBuffer<N>& blob)
    {
        std::vector<uint8_t> bytes(N);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        blob.Assign(bytes.data(), N);
    }
    template <class T, size_t N> void operator()(T (&values)[N])
    {
        for (T& value : values)
            (*this)(value);
    }
    template <class T> void operator()(std::vector<T>& items)
    {
        items.resize(2);
        for (T& item : items)
            (*this)(item);
    }

    void operator()(CRZUserDetailRecord& r) { All(r.m_loginId, r.m_serial, r.m_name, r.m_disclosureFlags); }
    void operator()(CRZConfigValuesRecord& r) { (*this)(r.m_values); }
    void operator()(CRZFriendInfoRecord& r) { All(r.m_loginId, r.m_key, r.m_nickname, r.m_gameText); }
    void operator()(CRZCategoryFriendsRecord& r) { All(r.m_categoryId, r.m_name, r.m_friends); }
    void operator()(CRZNewFriendRequestRecord& r) { All(r.m_requestId, r.m_loginId, r.m_message, r.m_requestByte); }
    void operator()(CRZRejectedUserRecord& r) { All(r.m_user.m_loginId, r.m_user.m_serial, r.m_memo); }
    void operator()(CRZChatRoomInfoRecord& r) { All(r.m_roomWord1, r.m_roomName, r.m_longText, r.m_password); }
    void operator()(CRZChatRoomInfoExRecord& r) { All(r.m_roomWord1, r.m_roomSerial, r.m_roomName, r.m_password); }
    void operator()(CRZChatRoomMemberRecord& r) { All(r.m_loginId, r.m_memberText1, r.m_memberWord5); }
    void operator()(CRZChannelInfo2Record& r) { All(r.m_channelWord1, r.m_channelText, r.m_extensionWord2); }
    void operator()(CRZChannelMemberRecord& r) { All(r.m_memberId, r.m_memberName); }
    void operator()(CRZFilePathRecord& r) { (*this)(r.m_path); }
    void operator()(CRZSessionInfoRecord& r) { All(r.m_sessionKind, r.m_gameCode, r.m_sessionKey1); }
    void operator()(CRZSessionMemberRecord& r) { All(r.m_memberSerial, r.m_displayName, r.m_memberWord3); }
    void operator()(CRZChatMessageRecord& r) { All(r.m_senderName, r.m_text, r.m_messageWord3); }
    void operator()(CRZFileEventRecord& r) { All(r.m_fileId, r.m_fileName, r.m_eventByte); }

    template <class... T> void All(T&... members) { ((*this)(members), ...); }
};

template <class Object> using Populate = std::function<void(Object&, Fill&)>;

struct FuncCase {
    RZFuncCode code;
    std::function<std::unique_ptr<CRZFunc>()> make;
    Populate<CRZFunc> populate;
};

template <class C, class P> FuncCase Func(P populate)
{
    return { C::kCode, [] { return std::make_unique<C>(); },
        [populate](CRZFunc& func, Fill& fill) { populate(static_cast<C&>(func), fill); } };
}
template <class C> FuncCase Func()
{
    return Func<C>([](C&, Fill&) {});
}

struct EventCase {
    RZEventCode code;
    std::function<std::unique_ptr<CRZEvent>()> make;
    Populate<CRZEvent> populate;
};

template <class C, class P> EventCase Event(P populate)
{
    return { C::kCode, [] { return std::make_unique<C>(); },
        [populate](CRZEvent& event, Fill& fill) {
            C& typed = static_cast<C&>(event);
            fill(typed.m_serialKey);
            populate(typed, fill);
        } };
}

std::vector<FuncCase> FuncCases()
{
    return {
        // Own information, configuration, news and environment.
        Func<CRZGetMyInfoFunc>(
            [](auto& c, Fill& f) { f.All(c.m_info, c.m_value1, c.m_value2, c.m_word1, c.m_word2, c.m_text); }),
        Func<CRZGetUserDataListFunc>([](auto& c, Fill& f) { f.All(c.m_word1, c.m_word2, c.m_data); }),
        Func<CRZChangeMyInfoFunc>([](auto& c, Fill& f) {
            f.All(c.m_status, c.m_text1, c.m_text2, c.m_disclosureFlags, c.m_lastWord);
            c.m_mask = 0x17;
        }),
        Func<CRZGetConfigFunc>([](auto& c, Fill& f) {
            f.All(c.m_config.m_values, c.m_config.m_record);
            c.m_config.m_mask = 0x1F;
        }),
        Func<CRZChangeConfigFunc>([](auto& c, Fill& f) {
            f.All(c.m_config.m_values, c.m_config.m_record);
            c.m_config.m_mask = 0x1F;
        }),
        Func<CRZGetLocalConfigFunc>([](auto& c, Fill& f) { f.All(c.m_key, c.m_value); }),
        Func<CRZChangeLocalConfigFunc>([](auto& c, Fill& f) { f.All(c.m_key, c.m_value); }),
        Func<CRZGetCountFunc>([](auto& c, Fill& f) { f.All(c.m_kind, c.m_count); }),
        Func<CRZSetCountFunc>([](auto& c, Fill& f) { f.All(c.m_kind, c.m_count); }),
        Func<CRZChangeNicknameFunc>([](auto& c, Fill& f) { f.All(c.m_word1, c.m_word2, c.m_text); }),
        Func<CRZChangeMetaDataFunc>([](auto& c, Fill& f) { f.All(c.m_word1, c.m_word2, c.m_text); }),
        Func<CRZRequestNewsFunc>(),
        Func<CRZCheckNewsFunc>([](auto& c, Fill& f) { f(c.m_words); }),
        Func<CRZGetDomainFunc>([](auto& c, Fill& f) { f(c.m_text); }),
        Func<CRZGetVersionFunc>([](auto& c, Fill& f) { f.All(c.m_kind, c.m_version); }),
        Func<CRZSetStatInfoFunc>([](auto& c, Fill& f) { f(c.m_words); }),
        Func<CRZSetLocaleFunc>([](auto& c, Fill& f) { f.All(c.m_locale, c.m_region); }),
        Func<CRZGetZelvoPassportFunc>([](auto& c, Fill& f) { f.All(c.m_kind, c.m_text); }),
        Func<CRZGetMatrixInfoFunc>([](auto& c, Fill& f) { f(c.m_text); }),
        Func<CRZGetZvHWIDFunc>([](auto& c, Fill& f) { f(c.m_text); }),
        // Friends, categories and rejected users.
        Func<CRZGetFriendListFunc>(
            [](auto& c, Fill& f) { f.All(c.m_listWord1, c.m_listWord2, c.m_categories, c.m_friends); }),
        Func<CRZGetFriendInfoFunc>([](auto& c, Fill& f) { f.All(c.m_key, c.m_friend); }),
        Func<CRZRequestNewFriendFunc>([](auto& c, Fill& f) { f(c.m_record); }),
        Func<CRZConfirmNewFriendFunc>([](auto& c, Fill& f) { f.All(c.m_requestId, c.m_answer, c.m_word); }),
        Func<CRZBlockFriendFunc>([](auto& c, Fill& f) { f.All(c.m_key, c.m_block); }),
        Func<CRZChangeFriendMemoFunc>([](auto& c, Fill& f) { f.All(c.m_serial, c.m_memo); }),
        Func<CRZAddFriendToCategoryFunc>([](auto& c, Fill& f) { f.All(c.m_key, c.m_category, c.m_flag); }),
        Func<CRZDeleteFriendFromCategoryFunc>([](auto& c, Fill& f) { f.All(c.m_key, c.m_category, c.m_flag); }),
        Func<CRZMoveFriendCategoryFunc>(
            [](auto& c, Fill& f) { f.All(c.m_key, c.m_fromCategory, c.m_toCategory, c.m_flag); }),
        Func<CRZChangeFriendMemoExFunc>([](auto& c, Fill& f) { f.All(c.m_key, c.m_memo); }),
        Func<CRZAddCategoryFunc>(
            [](auto& c, Fill& f) { f.All(c.m_gameCode, c.m_characterKey, c.m_name, c.m_word3, c.m_word4); }),
        Func<CRZDeleteCategoryFunc>([](auto& c, Fill& f) { f.All(c.m_category, c.m_flag); }),
        Func<CRZChangeCategoryNameFunc>([](auto& c, Fill& f) { f.All(c.m_category, c.m_name, c.m_flag); }),
        Func<CRZChangeCategoryPropertyFunc>([](auto& c, Fill& f) { f.All(c.m_category, c.m_value, c.m_flag); }),
        Func<CRZChangeCategoryAllowTypeFunc>([](auto& c, Fill& f) { f.All(c.m_category, c.m_value, c.m_flag); }),
        Func<CRZGetRejectedUserListFunc>([](auto& c, Fill& f) { f(c.m_users); }),
        Func<CRZAppendRejectedUserFunc>([](auto& c, Fill& f) { f(c.m_record); }),
        Func<CRZRemoveRejectedUserFunc>([](auto& c, Fill& f) { f(c.m_record); }),
        // Asking for sessions, chat rooms and channels.
        Func<CRZRequestChatSessionFunc>(
            [](auto& c, Fill& f) { f.All(c.m_target, c.m_words, c.m_replyWord1, c.m_replyWord2); }),
        Func<CRZRequestMultiChatSessionFunc>(
            [](auto& c, Fill& f) { f.All(c.m_word1, c.m_word2, c.m_word3, c.m_keys, c.m_replyWord); }),
        Func<CRZRequestFileUploadSessionFunc>(
            [](auto& c, Fill& f) { f.All(c.m_target, c.m_word, c.m_files, c.m_replyWord1, c.m_replyWord2); }),
        Func<CRZRequestWBSessionFunc>(
            [](auto& c, Fill& f) { f.All(c.m_target, c.m_words, c.m_replyWord1, c.m_replyWord2); }),
        Func<CRZReplySessionRequestFunc>([](auto& c, Fill& f) { f.All(c.m_id, c.m_word, c.m_value); }),
        Func<CRZCreateChatRoomFunc>([](auto& c, Fill& f) { f.All(c.m_room, c.m_member, c.m_address, c.m_port); }),
        Func<CRZJoinToChatRoomFunc>([](auto& c, Fill& f) {
            f.All(c.m_room, c.m_member, c.m_address, c.m_port, c.m_replyWord1, c.m_replyWord2);
        }),
        Func<CRZRequestSessionToOtherFunc>([](auto& c, Fill& f) {
            f.All(c.m_kind, c.m_word2, c.m_word3, c.m_gameCode, c.m_gameWord, c.m_targetId, c.m_word7, c.m_files,
                c.m_lastWord, c.m_replyWord1, c.m_replyWord2);
        }),
        Func<CRZCreateChatRoomExFunc>(
            [](auto& c, Fill& f) { f.All(c.m_room, c.m_member, c.m_address, c.m_port, c.m_lastWord); }),
        Func<CRZJoinToChatRoomExFunc>([](auto& c, Fill& f) {
            f.All(c.m_room, c.m_member, c.m_address, c.m_port, c.m_lastWord, c.m_replyWord1, c.m_replyWord2);
        }),
        Func<CRZRequestChatSessionExFunc>(
            [](auto& c, Fill& f) { f.All(c.m_target, c.m_words, c.m_replyWord1, c.m_replyWord2); }),
        Func<CRZRequestMultiChatSessionExFunc>(
            [](auto& c, Fill& f) { f.All(c.m_word1, c.m_word2, c.m_word3, c.m_keys, c.m_replyWord); }),
        Func<CRZRequestFileUploadSessionExFunc>(
            [](auto& c, Fill& f) { f.All(c.m_target, c.m_word, c.m_files, c.m_replyWord1, c.m_replyWord2); }),
        Func<CRZRequestWBSessionExFunc>(
            [](auto& c, Fill& f) { f.All(c.m_target, c.m_words, c.m_replyWord1, c.m_replyWord2); }),
        Func<CRZCreateChannelFunc>(),
        Func<CRZJoinChannelFunc>([](auto& c, Fill& f) {
            f.All(c.m_word1, c.m_word2, c.m_text1, c.m_text2, c.m_shortWord, c.m_channel, c.m_member, c.m_flag,
                c.m_replyWord1, c.m_replyWord2);
        }),
        // Inside a game session.
        Func<CRZGSRegisterCallbackFunc>([](auto& c, Fill& f) { f.All(c.m_window, c.m_message); }),
        Func<CRZGSWantCloseFunc>([](auto& c, Fill& f) { f(c.m_flag); }),
        Func<CRZGSGetSessionInfoFunc>([](auto& c, Fill& f) { f.All(c.m_info, c.m_members); }),
        Func<CRZGSSetServingProcessIDFunc>([](auto& c, Fill& f) { f(c.m_processId); }),
        Func<CRZGSGetMemberListFunc>([](auto& c, Fill& f) { f(c.m_list); }),
        Func<CRZGSInviteUserFunc>([](auto& c, Fill& f) { f(c.m_invited); }),
        Func<CRZGSGetInviteCandidateListFunc>([](auto& c, Fill& f) { f(c.m_list); }),
        Func<CRZGSInviteUserExFunc>([](auto& c, Fill& f) { f(c.m_invited); }),
        // Inside chat, file and whiteboard sessions.
        Func<CRZCSSendChatMessageFunc>([](auto& c, Fill& f) { f(c.m_message); }),
        Func<CRZFUDSGetFileEventFunc>([](auto& c, Fill& f) { f(c.m_files); }),
        Func<CRZFUSSendFileFunc>([](auto& c, Fill& f) { f(c.m_path); }),
        Func<CRZFUSControlFunc>([](auto& c, Fill& f) { f.All(c.m_operation, c.m_fileId); }),
        Func<CRZFDSControlFunc>([](auto& c, Fill& f) { f.All(c.m_operation, c.m_fileId); }),
        Func<CRZFDSGetDownloadDirFunc>([](auto& c, Fill& f) { f(c.m_path); }),
        Func<CRZFDSSetDownloadDirFunc>([](auto& c, Fill& f) { f(c.m_path); }),
        Func<CRZWSSendWBMessageFunc>([](auto& c, Fill& f) { f.All(c.m_messageWord, c.m_data); }),
        Func<CRZWSGetAssocSerialKeyFunc>([](auto& c, Fill& f) { f(c.m_assocSerialKey); }),
    };
}

std::vector<EventCase> EventCases()
{
    auto state = [](auto& e, Fill& f) {
        f.All(e.m_info, e.m_members);
        e.SetExtraValue(0x5A);
    };
    return {
        Event<CRZGSSessionCreatedEvent>([state](auto& e, Fill& f) {
            state(e, f);
            f(e.m_byMsgRecv);
        }),
        Event<CRZGSSessionEstablishedEvent>(state),
        Event<CRZGSSessionFailedEvent>([](auto& e, Fill& f) { f(e.m_info); }),
        Event<CRZGSSessionClosedEvent>([](auto& e, Fill& f) { f(e.m_info); }),
        Event<CRZGSSessionInfoChangedEvent>([](auto& e, Fill& f) { f(e.m_info); }),
        Event<CRZGSNewMemberJoinedEvent>([](auto& e, Fill& f) { f(e.m_member); }),
        Event<CRZGSMemberLeavedEvent>([](auto& e, Fill& f) { f(e.m_member); }),
        Event<CRZGSMemberInfoChangedEvent>([](auto& e, Fill& f) { f.All(e.m_member, e.m_member2); }),
        Event<CRZGSSessionInfoEvent>(state),
        Event<CRZGSInviteRejectedEvent>([](auto& e, Fill& f) { f.All(e.m_info, e.m_text1, e.m_text2, e.m_word); }),
        Event<CRZCSChatMessageReceivedEvent>([](auto& e, Fill& f) {
            f(e.m_message);
            e.SetExtraValue(0xA5);
        }),
        Event<CRZCSMultiChatCreatedEvent>([](auto& e, Fill& f) { f(e.m_word); }),
        Event<CRZFUSFileUploadEventReceivedEvent>([](auto& e, Fill& f) { f(e.m_files); }),
        Event<CRZFDSFileDownloadEventReceivedEvent>([](auto& e, Fill& f) { f(e.m_files); }),
        Event<CRZWSWhiteBoardMsgReceivedEvent>([](auto& e, Fill& f) { f(e.m_data); }),
        Event<CRZWSWhiteBoardAckReceivedEvent>([](auto& e, Fill& f) { f(e.m_word); }),
        Event<CRZWSAssocSerialKeyEvent>([](auto& e, Fill& f) { f(e.m_word); }),
    };
}

std::string WrittenAs(CRZFunc& func, bool request)
{
    func.SetRequestFlag(request ? 1 : 0);
    return Written(func);
}

void ReadAs(CRZFunc& func, bool request, const std::string& payloadHex)
{
    Received received(payloadHex);
    func.SetRequestFlag(request ? 1 : 0);
    EXPECT_EQ(func.Deserialize(received.stream), 1);
    EXPECT_EQ(received.stream.GetCursor(), received.stream.GetPayloadEnd()) << "the whole block was read";
}

// A fresh object reads the request and then the reply of a populated one; it then writes
// both exactly as the populated one did, so neither direction drops, adds or disturbs a
// field of the other.
TEST(RoundTrip, EveryRequestClassCarriesAllItsFieldsBothWays)
{
    for (const FuncCase& c : FuncCases()) {
        std::unique_ptr<CRZFunc> populated = c.make();
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        Fill fill;
        fill.All(populated->m_requestValue, populated->m_result);
        c.populate(*populated, fill);
        const std::string request = WrittenAs(*populated, true);
        const std::string reply = WrittenAs(*populated, false);

        std::unique_ptr<CRZFunc> fresh = c.make();
        EXPECT_NE(WrittenAs(*fresh, true), request);
        EXPECT_NE(WrittenAs(*fresh, false), reply);
        ReadAs(*fresh, true, request);
        ReadAs(*fresh, false, reply);
        EXPECT_EQ(WrittenAs(*fresh, true), request);
        EXPECT_EQ(WrittenAs(*fresh, false), reply);
    }
}

TEST(RoundTrip, EveryEventClassCarriesAllItsFields)
{
    for (const EventCase& c : EventCases()) {
        std::unique_ptr<CRZEvent> populated = c.make();
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        Fill fill;
        c.populate(*populated, fill);
        const std::string written = Written(*populated);

        std::unique_ptr<CRZEvent> fresh = c.make();
        EXPECT_NE(Written(*fresh), written);
        Received received(written);
        EXPECT_EQ(fresh->Deserialize(received.stream), 1);
        EXPECT_EQ(received.stream.GetCursor(), received.stream.GetPayloadEnd());
        EXPECT_EQ(Written(*fresh), written);
        EXPECT_EQ(fresh->GetKey(), populated->GetKey());
        EXPECT_EQ(fresh->GetExtraValue(), populated->GetExtraValue());
    }
}

// The factories build these classes and no others of their codes; each has a case above.
TEST(RoundTrip, CasesCoverEveryCodeOfTheirFamilies)
{
    std::set<uint32_t> funcs;
    for (const FuncCase& c : FuncCases()) {
        EXPECT_EQ(std::u16string(c.make()->GetClassName()), RZFindCode(RZFuncCodes(), c.code)->className);
        funcs.insert(c.code);
    }
    for (const RZFuncCodeEntry& entry : RZFuncCodes()) {
        const auto create = entry.create;
        if (create == CreateMyInfoFunc || create == CreateFriendFunc || create == CreateSessionFunc
            || create == CreateGameSessionFunc || create == CreateChatSessionFunc) {
            EXPECT_TRUE(funcs.count(entry.code)) << std::hex << entry.code;
        }
    }
    std::set<uint32_t> events;
    for (const EventCase& c : EventCases()) {
        EXPECT_EQ(std::u16string(c.make()->GetClassName()), RZFindCode(RZEventCodes(), c.code)->className);
        events.insert(c.code);
    }
    for (const RZEventCodeEntry& entry : RZEventCodes()) {
        if (entry.create == CreateGameSessionEvent || entry.create == CreateChatSessionEvent) {
            EXPECT_TRUE(events.count(entry.code)) << std::hex << entry.code;
        }
    }
}

} // namespace
