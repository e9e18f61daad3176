// Every request method against the request the core receives, read back by its class.
#include "client/chat_room.h"
#include "client/client.h"
#include "client/session.h"

#include "client/tests/fake_core.h"
#include "protocol/chat_room.h"
#include "protocol/chat_session.h"
#include "protocol/friend_requests.h"
#include "protocol/game_launch_requests.h"
#include "protocol/game_log.h"
#include "protocol/game_session.h"
#include "protocol/guild_requests.h"
#include "protocol/my_info_requests.h"
#include "protocol/note_requests.h"
#include "protocol/p2p.h"
#include "protocol/session_requests.h"
#include "protocol/user_info_requests.h"
#include "protocol/utility_requests.h"
#include "stream/stream_buffer.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <string>

namespace {

std::u16string Text(const char16_t* text)
{
    return text;
}

template <class T> T& As(CRZFunc& request)
{
    auto* typed = dynamic_cast<T*>(&request);
    if (!typed)
        throw std::runtime_error("the request is of another class");
    return *typed;
}

struct RequestCase {
    const char* method;
    std::function<void()> call;
    RZFuncCode code;
    uint32_t requestValue;
    std::function<void(CRZFunc&)> check;
};

const CRZUserKey kUser { CRZSerial64(0x80000002u, 0x80000001u), 3, 4, 5, 6 };

void ExpectUser(const CRZUserKey& key)
{
    EXPECT_EQ(key, kUser);
}

class ClientRequests : public ::testing::Test {
protected:
    void Run(const std::vector<RequestCase>& cases)
    {
        for (const RequestCase& c : cases) {
            SCOPED_TRACE(c.method);
            const size_t before = m_core.RequestCount();
            c.call();
            ASSERT_EQ(m_core.RequestCount(), before + 1);
            ASSERT_EQ(m_core.codes.back(), c.code);
            std::unique_ptr<CRZFunc> request = m_core.Request(before);
            ASSERT_NE(request, nullptr);
            EXPECT_EQ(request->GetRequestValue(), c.requestValue);
            EXPECT_NO_THROW(c.check(*request));
        }
    }

    FakeCore m_core; // answers "failed": only the requests matter here
    CRZClient& m_client = CRZClient::GetInstance();
};

TEST_F(ClientRequests, SessionObjectsSendTheirKey)
{
    CRZChatSession chat;
    chat.SetSerialKey(0x1234);
    CRZFileUploadSession upload;
    upload.SetSerialKey(0x2345);
    CRZFileDownloadSession download;
    download.SetSerialKey(0x3456);
    CRZWhiteBoardSession board;
    board.SetSerialKey(0x4567);
    const std::u16string longPath(300, u'p');
    uint32_t a = 0, b = 0, c = 0, d = 0;
    std::vector<CRZSessionMemberRecord> members;
    std::vector<CRZFriendInfoRecord> candidates;
    std::vector<CRZFileEventRecord> events;
    char16_t folder[260] = u"kept";
    const uint8_t data[3] = { 1, 2, 3 };

    Run({
        { "RegisterCallback", [&] { chat.RegisterCallback(7, 0x401); }, 0xC001, 0x1234,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZGSRegisterCallbackFunc>(r).m_window, 7u);
                EXPECT_EQ(As<CRZGSRegisterCallbackFunc>(r).m_message, 0x401u);
            } },
        { "WantClose", [&] { chat.WantClose(); }, 0xC002, 0x1234,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGSWantCloseFunc>(r).m_flag, 0u); } },
        { "InviteUser", [&] { chat.InviteUser(0x80000001u, 0x80000002u, 3, 4); }, 0xC006, 0x1234,
            [](CRZFunc& r) {
                const CRZShortUserKey& key = As<CRZGSInviteUserFunc>(r).m_invited;
                EXPECT_EQ(key.m_serial.GetValue(), 0x8000000280000001ull);
                EXPECT_EQ(key.m_word1, 3u);
                EXPECT_EQ(key.m_word2, 4u);
            } },
        { "InviteUserEx", [&] { chat.InviteUserEx(kUser); }, 0xC008, 0x1234,
            [](CRZFunc& r) { ExpectUser(As<CRZGSInviteUserExFunc>(r).m_invited); } },
        { "RefreshSessionInfo", [&] { chat.RefreshSessionInfo(); }, 0xC003, 0x1234,
            [](CRZFunc& r) { As<CRZGSGetSessionInfoFunc>(r); } },
        { "GetSessionInfoKey", [&] { chat.GetSessionInfoKey(a, b, c, d); }, 0xC003, 0x1234,
            [](CRZFunc& r) { As<CRZGSGetSessionInfoFunc>(r); } },
        { "GetSessionInfoGame", [&] { chat.GetSessionInfoGame(a, b); }, 0xC003, 0x1234,
            [](CRZFunc& r) { As<CRZGSGetSessionInfoFunc>(r); } },
        { "GetSessionInfoByte", [&] { chat.GetSessionInfoByte(); }, 0xC003, 0x1234,
            [](CRZFunc& r) { As<CRZGSGetSessionInfoFunc>(r); } },
        { "GetSessionInfoLast", [&] { chat.GetSessionInfoLast(); }, 0xC003, 0x1234,
            [](CRZFunc& r) { As<CRZGSGetSessionInfoFunc>(r); } },
        { "GetMemberList", [&] { chat.GetMemberList(members); }, 0xC005, 0x1234,
            [](CRZFunc& r) { As<CRZGSGetMemberListFunc>(r); } },
        { "GetInviteCandidateList", [&] { chat.GetInviteCandidateList(candidates); }, 0xC007, 0x1234,
            [](CRZFunc& r) { As<CRZGSGetInviteCandidateListFunc>(r); } },
        { "SendChatMessage",
            [&] {
                CRZChatMessageRecord message;
                RZCopyWide(message.m_text, u"hello");
                chat.SendChatMessage(message);
            },
            0xC101, 0x1234,
            [](CRZFunc& r) { EXPECT_EQ(Text(As<CRZCSSendChatMessageFunc>(r).m_message.m_text), u"hello"); } },
        { "SendFile", [&] { upload.SendFile(longPath.c_str()); }, 0xC202, 0x2345,
            [&](CRZFunc& r) { EXPECT_EQ(Text(As<CRZFUSSendFileFunc>(r).m_path), longPath.substr(0, 259)); } },
        { "SendFile null", [&] { upload.SendFile(nullptr); }, 0xC202, 0x2345,
            [](CRZFunc& r) { EXPECT_EQ(Text(As<CRZFUSSendFileFunc>(r).m_path), u""); } },
        { "ControlFileOp1", [&] { upload.ControlFileOp1(9); }, 0xC203, 0x2345,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZFUSControlFunc>(r).m_operation, 1u);
                EXPECT_EQ(As<CRZFUSControlFunc>(r).m_fileId, 9u);
            } },
        { "upload CancelFile", [&] { upload.CancelFile(9); }, 0xC203, 0x2345,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZFUSControlFunc>(r).m_operation, 2u); } },
        { "upload RemoveFile", [&] { upload.RemoveFile(9); }, 0xC203, 0x2345,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZFUSControlFunc>(r).m_operation, 3u); } },
        { "upload GetFileEvents", [&] { upload.GetFileEvents(events); }, 0xC201, 0x2345,
            [](CRZFunc& r) { As<CRZFUDSGetFileEventFunc>(r); } },
        { "AcceptFile", [&] { download.AcceptFile(8); }, 0xC301, 0x3456,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZFDSControlFunc>(r).m_operation, 1u);
                EXPECT_EQ(As<CRZFDSControlFunc>(r).m_fileId, 8u);
            } },
        { "download CancelFile", [&] { download.CancelFile(8); }, 0xC301, 0x3456,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZFDSControlFunc>(r).m_operation, 2u); } },
        { "download RemoveFile", [&] { download.RemoveFile(8); }, 0xC301, 0x3456,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZFDSControlFunc>(r).m_operation, 3u); } },
        { "download GetFileEvents", [&] { download.GetFileEvents(events); }, 0xC201, 0x3456,
            [](CRZFunc& r) { As<CRZFUDSGetFileEventFunc>(r); } },
        { "GetDownloadDir", [&] { download.GetDownloadDir(folder); }, 0xC302, 0x3456,
            [](CRZFunc& r) { As<CRZFDSGetDownloadDirFunc>(r); } },
        { "SetDownloadDir", [&] { download.SetDownloadDir(longPath.c_str()); }, 0xC303, 0x3456,
            [&](CRZFunc& r) { EXPECT_EQ(Text(As<CRZFDSSetDownloadDirFunc>(r).m_path), longPath.substr(0, 259)); } },
        { "GetAssocSerialKey", [&] { EXPECT_EQ(board.GetAssocSerialKey(), 0u); }, 0xC402, 0x4567,
            [](CRZFunc& r) { As<CRZWSGetAssocSerialKeyFunc>(r); } },
        { "SendWBMessage", [&] { board.SendWBMessage(5, data, 3); }, 0xC401, 0x4567,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZWSSendWBMessageFunc>(r).m_messageWord, 5u);
                EXPECT_EQ(As<CRZWSSendWBMessageFunc>(r).m_data.GetLength(), 3u);
            } },
    });
    EXPECT_EQ(std::u16string(folder), u"kept") << "a failed call leaves the folder buffer";
}

TEST_F(ClientRequests, MyInfoAndConfiguration)
{
    char16_t value[1024] = u"kept";
    Run({
        { "ChangeMyInfo", [&] { m_client.ChangeMyInfo(12, u"first", nullptr, 5); }, 0x2003, 0,
            [](CRZFunc& r) {
                auto& q = As<CRZChangeMyInfoFunc>(r);
                EXPECT_EQ(q.m_mask, 0x13u);
                EXPECT_EQ(q.m_status, 12u);
                EXPECT_EQ(Text(q.m_text1), u"first");
                EXPECT_EQ(q.m_disclosureFlags, 5u);
                EXPECT_EQ(q.m_lastWord, 0u);
            } },
        { "ChangeMyStatus", [&] { m_client.ChangeMyStatus(13); }, 0x2003, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZChangeMyInfoFunc>(r).m_mask, 1u);
                EXPECT_EQ(As<CRZChangeMyInfoFunc>(r).m_status, 13u);
            } },
        { "ChangeMyInfoFirstText", [&] { m_client.ChangeMyInfoFirstText(u"a"); }, 0x2003, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZChangeMyInfoFunc>(r).m_mask, 2u); } },
        { "ChangeMyInfoSecondText", [&] { m_client.ChangeMyInfoSecondText(u"b"); }, 0x2003, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZChangeMyInfoFunc>(r).m_mask, 4u);
                EXPECT_EQ(Text(As<CRZChangeMyInfoFunc>(r).m_text2), u"b");
            } },
        { "ChangeMyInfoFlags keep", [&] { m_client.ChangeMyInfoFlags(CRZClient::kKeepFlags); }, 0x2003, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZChangeMyInfoFunc>(r).m_mask, 0u); } },
        { "ChangeNickname", [&] { m_client.ChangeNickname(1, 2, u"nick"); }, 0x200A, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZChangeNicknameFunc>(r).m_word2, 2u);
                EXPECT_EQ(Text(As<CRZChangeNicknameFunc>(r).m_text), u"nick");
            } },
        { "ChangeMetaData", [&] { m_client.ChangeMetaData(1, 2, u"meta"); }, 0x200B, 0,
            [](CRZFunc& r) { EXPECT_EQ(Text(As<CRZChangeMetaDataFunc>(r).m_text), u"meta"); } },
        { "GetConfig1", [&] { EXPECT_EQ(m_client.GetConfig1(), 0u); }, 0x2004, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGetConfigFunc>(r).m_config.m_mask, 1u); } },
        { "GetConfig2", [&] { m_client.GetConfig2(); }, 0x2004, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGetConfigFunc>(r).m_config.m_mask, 2u); } },
        { "GetConfig4", [&] { m_client.GetConfig4(); }, 0x2004, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGetConfigFunc>(r).m_config.m_mask, 4u); } },
        { "GetConfig8", [&] { m_client.GetConfig8(); }, 0x2004, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGetConfigFunc>(r).m_config.m_mask, 8u); } },
        { "ChangeConfig1", [&] { m_client.ChangeConfig1(7); }, 0x2005, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZChangeConfigFunc>(r).m_config.m_mask, 1u);
                EXPECT_EQ(As<CRZChangeConfigFunc>(r).m_config.m_values[0], 7u);
            } },
        { "ChangeConfig2 zero", [&] { m_client.ChangeConfig2(0); }, 0x2005, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZChangeConfigFunc>(r).m_config.m_mask, 0u); } },
        { "ChangeConfig4", [&] { m_client.ChangeConfig4(2); }, 0x2005, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZChangeConfigFunc>(r).m_config.m_values[2], 2u); } },
        { "ChangeConfig8", [&] { m_client.ChangeConfig8(3); }, 0x2005, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZChangeConfigFunc>(r).m_config.m_mask, 8u);
                EXPECT_EQ(As<CRZChangeConfigFunc>(r).m_config.m_values[3], 3u);
            } },
        { "GetLocalConfig", [&] { EXPECT_EQ(m_client.GetLocalConfig(9, value), 0); }, 0x2006, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGetLocalConfigFunc>(r).m_key, 9u); } },
        { "ChangeLocalConfig", [&] { m_client.ChangeLocalConfig(2, u"1"); }, 0x2007, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZChangeLocalConfigFunc>(r).m_key, 2u);
                EXPECT_EQ(Text(As<CRZChangeLocalConfigFunc>(r).m_value), u"1");
            } },
        { "GetCount", [&] { m_client.GetCount(); }, 0x2008, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGetCountFunc>(r).m_kind, 2u); } },
        { "RequestNews", [&] { m_client.RequestNews(); }, 0x200C, 0, [](CRZFunc& r) { As<CRZRequestNewsFunc>(r); } },
        { "CheckNews", [&] { m_client.CheckNews(1, 2, 3); }, 0x200D, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZCheckNewsFunc>(r).m_words[2], 3u); } },
    });
    EXPECT_EQ(std::u16string(value), u"kept");
}

TEST_F(ClientRequests, FriendsCategoriesAndRejectedUsers)
{
    std::vector<CRZCategoryFriendsRecord> categories(1);
    std::vector<CRZFriendInfoRecord> friends(2);
    CRZFriendInfoRecord info;
    std::vector<CRZRejectedUserRecord> rejected(1);
    const std::u16string longMessage(300, u'm');
    Run({
        { "GetFriendList full", [&] { m_client.GetFriendList(true, categories, friends); }, 0x4001, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZGetFriendListFunc>(r).m_listWord1, 0u);
                EXPECT_EQ(As<CRZGetFriendListFunc>(r).m_listWord2, 0u);
            } },
        { "GetFriendList clear", [&] { m_client.GetFriendList(false, categories, friends); }, 0x4001, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGetFriendListFunc>(r).m_listWord1, 0xFFFFFFFFu); } },
        { "GetFriendListByKey", [&] { m_client.GetFriendListByKey(5, 6, categories, friends); }, 0x4001, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGetFriendListFunc>(r).m_listWord2, 6u); } },
        { "GetFriendInfo", [&] { m_client.GetFriendInfo(kUser, info); }, 0x4002, 0,
            [](CRZFunc& r) { ExpectUser(As<CRZGetFriendInfoFunc>(r).m_key); } },
        { "RequestNewFriend", [&] { m_client.RequestNewFriend(u"friend", longMessage.c_str(), 99, 4, 5, 6, 7); },
            0x4003, 0,
            [&](CRZFunc& r) {
                const CRZNewFriendRequestRecord& q = As<CRZRequestNewFriendFunc>(r).m_record;
                EXPECT_EQ(Text(q.m_loginId), u"friend");
                EXPECT_EQ(Text(q.m_message), longMessage.substr(0, 255));
                EXPECT_EQ(q.m_requestWord2, 4u);
                EXPECT_EQ(q.m_requestWord5, 7u);
                EXPECT_EQ(q.m_requestWord6, 4u);
            } },
        { "ConfirmNewFriend", [&] { m_client.ConfirmNewFriend(11, 1); }, 0x4004, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZConfirmNewFriendFunc>(r).m_requestId, 11u);
                EXPECT_EQ(As<CRZConfirmNewFriendFunc>(r).m_answer, 1u);
                EXPECT_EQ(As<CRZConfirmNewFriendFunc>(r).m_word, 0u);
            } },
        { "BlockFriend", [&] { m_client.BlockFriend(kUser, 1); }, 0x4005, 0,
            [](CRZFunc& r) {
                ExpectUser(As<CRZBlockFriendFunc>(r).m_key);
                EXPECT_EQ(As<CRZBlockFriendFunc>(r).m_block, 1u);
            } },
        { "AddFriendToCategory", [&] { m_client.AddFriendToCategory(kUser, 3, 1); }, 0x4007, 0,
            [](CRZFunc& r) {
                ExpectUser(As<CRZAddFriendToCategoryFunc>(r).m_key);
                EXPECT_EQ(As<CRZAddFriendToCategoryFunc>(r).m_category, 3u);
            } },
        { "DeleteFriendFromCategory", [&] { m_client.DeleteFriendFromCategory(kUser, 3, 1); }, 0x4008, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZDeleteFriendFromCategoryFunc>(r).m_flag, 1u); } },
        { "MoveFriendCategory", [&] { m_client.MoveFriendCategory(kUser, 3, 4, 1); }, 0x4009, 0,
            [](CRZFunc& r) {
                ExpectUser(As<CRZMoveFriendCategoryFunc>(r).m_key);
                EXPECT_EQ(As<CRZMoveFriendCategoryFunc>(r).m_fromCategory, 3u);
                EXPECT_EQ(As<CRZMoveFriendCategoryFunc>(r).m_toCategory, 4u);
            } },
        { "ChangeFriendMemoEx", [&] { m_client.ChangeFriendMemoEx(kUser, u"memo"); }, 0x400A, 0,
            [](CRZFunc& r) { EXPECT_EQ(Text(As<CRZChangeFriendMemoExFunc>(r).m_memo), u"memo"); } },
        { "AddCategory", [&] { m_client.AddCategory(1, 2, u"group", 3, 4); }, 0x4101, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(Text(As<CRZAddCategoryFunc>(r).m_name), u"group");
                EXPECT_EQ(As<CRZAddCategoryFunc>(r).m_word4, 4u);
            } },
        { "DeleteCategory", [&] { m_client.DeleteCategory(3, 1); }, 0x4102, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZDeleteCategoryFunc>(r).m_category, 3u); } },
        { "ChangeCategoryName", [&] { m_client.ChangeCategoryName(3, u"new", 1); }, 0x4103, 0,
            [](CRZFunc& r) { EXPECT_EQ(Text(As<CRZChangeCategoryNameFunc>(r).m_name), u"new"); } },
        { "ChangeCategoryProperty", [&] { m_client.ChangeCategoryProperty(3, 7, 1); }, 0x4104, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZChangeCategoryPropertyFunc>(r).m_value, 7u); } },
        { "ChangeCategoryAllowType", [&] { m_client.ChangeCategoryAllowType(3, 2, 1); }, 0x4105, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZChangeCategoryAllowTypeFunc>(r).m_value, 2u); } },
        { "GetRejectedUserList", [&] { m_client.GetRejectedUserList(rejected); }, 0x5201, 0,
            [](CRZFunc& r) { As<CRZGetRejectedUserListFunc>(r); } },
        { "AppendRejectedUser", [&] { m_client.AppendRejectedUser(CRZRejectedUserRecord()); }, 0x5202, 0,
            [](CRZFunc& r) { As<CRZAppendRejectedUserFunc>(r); } },
        { "RemoveRejectedUser", [&] { m_client.RemoveRejectedUser(CRZRejectedUserRecord()); }, 0x5203, 0,
            [](CRZFunc& r) { As<CRZRemoveRejectedUserFunc>(r); } },
    });
    EXPECT_EQ(categories.size(), 1u) << "failed list requests leave the lists";
    EXPECT_EQ(friends.size(), 2u);
    EXPECT_EQ(rejected.size(), 1u);
}

TEST_F(ClientRequests, OpeningSessionsAndRooms)
{
    CRZFilePathRecord file;
    RZCopyWide(file.m_path, u"a.txt");
    const std::vector<CRZFilePathRecord> files { file };
    Run({
        { "RequestChatSession", [&] { m_client.RequestChatSession(0x80000001u, 0x80000002u, 3, 4); }, 0xA001, 0,
            [](CRZFunc& r) {
                auto& q = As<CRZRequestChatSessionFunc>(r);
                EXPECT_EQ(q.m_target.m_serial.GetValue(), 0x8000000280000001ull);
                EXPECT_EQ(q.m_target.m_word2, 4u);
                EXPECT_EQ(q.m_words[0], 0u);
            } },
        { "RequestChatSessionEx", [&] { m_client.RequestChatSessionEx(kUser); }, 0xA00B, 0,
            [](CRZFunc& r) { ExpectUser(As<CRZRequestChatSessionExFunc>(r).m_target); } },
        { "RequestMultiChatSession",
            [&] {
                m_client.RequestMultiChatSession({ CRZShortUserKey {}, CRZShortUserKey {} }, 7, 8);
            },
            0xA002, 0,
            [](CRZFunc& r) {
                auto& q = As<CRZRequestMultiChatSessionFunc>(r);
                EXPECT_EQ(q.m_word1, 7u);
                EXPECT_EQ(q.m_word2, 8u);
                EXPECT_EQ(q.m_word3, 0u);
                EXPECT_EQ(q.m_keys.size(), 2u);
            } },
        { "RequestFileUploadSession", [&] { m_client.RequestFileUploadSession(1, 2, 3, 4, files); }, 0xA003, 0,
            [](CRZFunc& r) {
                auto& q = As<CRZRequestFileUploadSessionFunc>(r);
                EXPECT_EQ(q.m_target.m_word1, 3u);
                EXPECT_EQ(q.m_word, 0u);
                EXPECT_EQ(Text(q.m_files.at(0).m_path), u"a.txt");
            } },
        { "RequestFileUploadSessionEx", [&] { m_client.RequestFileUploadSessionEx(kUser, files); }, 0xA00D, 0,
            [](CRZFunc& r) { ExpectUser(As<CRZRequestFileUploadSessionExFunc>(r).m_target); } },
        { "RequestSessionToOther", [&] { m_client.RequestSessionToOther(u"someone", 5, 6); }, 0xA008, 0,
            [](CRZFunc& r) {
                auto& q = As<CRZRequestSessionToOtherFunc>(r);
                EXPECT_EQ(q.m_kind, 1u);
                EXPECT_EQ(q.m_word2, 1u);
                EXPECT_EQ(q.m_gameCode, 5u);
                EXPECT_EQ(q.m_gameWord, 6u);
                EXPECT_EQ(Text(q.m_targetId), u"someone");
                EXPECT_TRUE(q.m_files.empty());
            } },
        { "RequestFileSessionToOther empty", [&] { m_client.RequestFileSessionToOther(u"someone", {}, 5, 6); }, 0xA008,
            0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZRequestSessionToOtherFunc>(r).m_kind, 2u);
                EXPECT_TRUE(As<CRZRequestSessionToOtherFunc>(r).m_files.empty());
            } },
        { "CreateChatRoomEx",
            [&] { m_client.CreateChatRoomEx(1, 2, 3, u"title", u"text", 4, 5, 6, u"pw", u"127.0.0.1", 7000, 9); },
            0xA009, 0,
            [](CRZFunc& r) {
                auto& q = As<CRZCreateChatRoomExFunc>(r);
                EXPECT_EQ(Text(q.m_address), u"127.0.0.1");
                EXPECT_EQ(q.m_port, 7000u);
                EXPECT_EQ(q.m_lastWord, 9u);
            } },
        { "JoinToChatRoomEx", [&] { m_client.JoinToChatRoomEx(2, 3, 4, u"pw", u"127.0.0.1", 7000, 6, 8); }, 0xA00A, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZJoinToChatRoomExFunc>(r).m_port, 7000u);
                EXPECT_EQ(As<CRZJoinToChatRoomExFunc>(r).m_lastWord, 8u);
            } },
    });

    // The request factory builds nothing for this code: read it back by its class.
    m_client.RequestMultiChatSessionEx({ kUser }, 7, 8);
    ASSERT_EQ(m_core.codes.back(), 0xA00Cu);
    CRZStreamBuffer in;
    ASSERT_TRUE(in.Attach(m_core.requests.back().data(), m_core.requests.back().size(), 1));
    CRZRequestMultiChatSessionExFunc multi;
    multi.SetRequest();
    ASSERT_TRUE(multi.Deserialize(in));
    EXPECT_EQ(multi.m_word1, 7u);
    EXPECT_EQ(multi.m_word3, 0u);
    ASSERT_EQ(multi.m_keys.size(), 1u);
    ExpectUser(multi.m_keys[0]);
}

TEST_F(ClientRequests, UsersCharactersAndLogs)
{
    const uint64_t id = 0x0000000200000001ull;
    char16_t sessionId[32] = u"old";
    Run({
        { "GetUserInfo", [&] { m_client.GetUserInfo(u"who", 3); }, 0x9001, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(Text(As<CRZGetUserInfoFunc>(r).m_userId), u"who");
                EXPECT_EQ(As<CRZGetUserInfoFunc>(r).m_infoWord, 3u);
            } },
        { "CustomNotify", [&] { m_client.CustomNotify(4, u"notice", 6); }, 0x9006, 0,
            [](CRZFunc& r) {
                const CRZCustomNotifyRecord& n = As<CRZCustomNotifyFunc>(r).m_notification;
                EXPECT_EQ(n.m_kind, 4u);
                EXPECT_EQ(Text(n.m_notifyText), u"notice");
                EXPECT_EQ(n.m_notifyWord6, 6u);
            } },
        { "CustomNotifyWithRecord",
            [&] {
                CRZCustomNotifyRecord n;
                n.m_notifyWord3 = 33;
                m_client.CustomNotifyWithRecord(n);
            },
            0x9006, 0, [](CRZFunc& r) { EXPECT_EQ(As<CRZCustomNotifyFunc>(r).m_notification.m_notifyWord3, 33u); } },
        { "SendReportMsg", [&] { m_client.SendReportMsg(1, 2, u"bad", u"why", u"log", 6, 7, u"me"); }, 0x9005, 0,
            [](CRZFunc& r) {
                const CRZReportRecord& q = As<CRZSendReportMsgFunc>(r).m_report;
                EXPECT_EQ(q.m_reasonCode, 2u);
                EXPECT_EQ(q.m_reportWord2, 7u);
                EXPECT_EQ(Text(q.m_evidenceText), u"log");
                EXPECT_EQ(Text(q.m_reporterName), u"me");
            } },
        { "CharacterLogin", [&] { m_client.CharacterLogin(u"hero", 2, 3); }, 0xF000, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZCharacterLoginFunc>(r).m_word1, 0u);
                EXPECT_EQ(As<CRZCharacterLoginFunc>(r).m_word3, 3u);
            } },
        { "CharacterLogout", [&] { m_client.CharacterLogout(u"hero", 2, 3); }, 0xF001, 0,
            [](CRZFunc& r) { EXPECT_EQ(Text(As<CRZCharacterLogoutFunc>(r).m_name), u"hero"); } },
        { "CharacterRemove", [&] { m_client.CharacterRemove(&id, u"hero", 3); }, 0xF002, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZCharacterRemoveFunc>(r).m_keyLow, 1u);
                EXPECT_EQ(As<CRZCharacterRemoveFunc>(r).m_keyHigh, 2u);
            } },
        { "CharacterChangeName", [&] { m_client.CharacterChangeName(&id, u"hero", 3); }, 0xF003, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZCharacterChangeNameFunc>(r).m_word3, 3u); } },
        { "CharacterSync", [&] { m_client.CharacterSync(u"hero", 2, 3); }, 0xF008, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZCharacterSyncFunc>(r).m_word4, 0u); } },
        { "CharacterLogin64", [&] { m_client.CharacterLogin64(u"hero", id, 3); }, 0xF004, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZCharacterLogin64Func>(r).m_key, 0x0000000200000001ull); } },
        { "CharacterLogout64", [&] { m_client.CharacterLogout64(u"hero", id, 3); }, 0xF005, 0,
            [](CRZFunc& r) { As<CRZCharacterLogout64Func>(r); } },
        { "CharacterRemove64", [&] { m_client.CharacterRemove64(u"hero", id, 3); }, 0xF006, 0,
            [](CRZFunc& r) { As<CRZCharacterRemove64Func>(r); } },
        { "CharacterChangeName64", [&] { m_client.CharacterChangeName64(u"hero", id, 3); }, 0xF007, 0,
            [](CRZFunc& r) { As<CRZCharacterChangeName64Func>(r); } },
        { "CharacterSync64", [&] { m_client.CharacterSync64(u"hero", id, 3); }, 0xF009, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZCharacterSync64Func>(r).m_word3, 3u);
                EXPECT_EQ(As<CRZCharacterSync64Func>(r).m_word4, 0u);
            } },
        { "GameLogInitialize", [&] { m_client.GameLogInitialize(u"a", u"b", u"c"); }, 0xF010, 0,
            [](CRZFunc& r) { EXPECT_EQ(Text(As<CRZGameLogInitializeFunc>(r).m_logText3), u"c"); } },
        { "GameLogFinalize", [&] { m_client.GameLogFinalize(); }, 0xF011, 0,
            [](CRZFunc& r) { As<CRZGameLogFinalizeFunc>(r); } },
        { "GameLogWriteStageLog", [&] { m_client.GameLogWriteStageLog(4, u"stage"); }, 0xF012, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGameLogWriteStageLogFunc>(r).m_word, 4u); } },
        { "GameLogWriteErrorLog", [&] { m_client.GameLogWriteErrorLog(5, u"error"); }, 0xF013, 0,
            [](CRZFunc& r) { EXPECT_EQ(Text(As<CRZGameLogWriteErrorLogFunc>(r).m_text), u"error"); } },
        { "GameLogGetSessionID", [&] { EXPECT_EQ(m_client.GameLogGetSessionID(sessionId), sessionId); }, 0xF014, 0,
            [](CRZFunc& r) { As<CRZGameLogGetSessionIDFunc>(r); } },
        { "TessikWritePlayLog", [&] { m_client.TessikWritePlayLog(1, 2, u"play"); }, 0xF0A0, 0,
            [](CRZFunc& r) { EXPECT_EQ(Text(As<CRZTessikWritePlayLogFunc>(r).m_playText), u"play"); } },
    });
    EXPECT_EQ(sessionId[0], u'\0') << "a failed call empties the session id";
}

TEST_F(ClientRequests, WebAddressesFilesAndSettings)
{
    char16_t url[1024] = u"kept";
    char16_t path[260] = u"old";
    char16_t reply[1024] = u"old";
    const std::u16string longUrl(600, u'u');
    Run({
        { "GetUrlExByIdText", [&] { m_client.GetUrlExByIdText(11, 2, u"text", 1, 0, 1, 77, url); }, 0x8009, 0,
            [](CRZFunc& r) {
                auto& q = As<CRZGetUrlExFunc>(r);
                EXPECT_EQ(q.m_kind, 1u);
                EXPECT_EQ(q.m_id, 11u);
                EXPECT_EQ(q.m_word, 2u);
                EXPECT_EQ(Text(q.m_text), u"text");
                EXPECT_EQ(q.m_flag3, 1u);
                EXPECT_EQ(q.m_portalCode, 77u);
            } },
        { "GetUrlExById", [&] { m_client.GetUrlExById(12, 0, 1, 0, 78, url); }, 0x8009, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZGetUrlExFunc>(r).m_kind, 2u);
                EXPECT_EQ(As<CRZGetUrlExFunc>(r).m_gameCode, 12u);
            } },
        { "GetUrlExBySerial", [&] { m_client.GetUrlExBySerial(0x80000001u, 2, 0, 0, 0, 79, url); }, 0x8009, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZGetUrlExFunc>(r).m_kind, 3u);
                EXPECT_EQ(As<CRZGetUrlExFunc>(r).m_guildSerial, 0x0000000280000001ull);
            } },
        { "GetUrlExByUrl", [&] { m_client.GetUrlExByUrl(longUrl.c_str(), 0, 1, 80, url); }, 0x8009, 0,
            [&](CRZFunc& r) {
                auto& q = As<CRZGetUrlExFunc>(r);
                EXPECT_EQ(q.m_kind, 4u);
                EXPECT_EQ(Text(q.m_pageUrl), longUrl.substr(0, 511));
                EXPECT_EQ(q.m_flag1, 1u);
            } },
        { "GetPath", [&] { EXPECT_EQ(m_client.GetPath(path), nullptr); }, 0x8005, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGetPathFunc>(r).m_kind, 0u); } },
        { "GetPathKind2", [&] { m_client.GetPathKind2(path); }, 0x8005, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGetPathFunc>(r).m_kind, 2u); } },
        { "DownloadFile", [&] { m_client.DownloadFile(u"http://127.0.0.1/a", u"a"); }, 0x800A, 0,
            [](CRZFunc& r) { EXPECT_EQ(Text(As<CRZDownloadFileFunc>(r).m_localPath), u"a"); } },
        { "UploadFile", [&] { EXPECT_EQ(m_client.UploadFile(u"x", u"y", u"z", 1, reply), 0); }, 0x800B, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(Text(As<CRZUploadFileFunc>(r).m_text3), u"z");
                EXPECT_EQ(As<CRZUploadFileFunc>(r).m_flag, 1u);
            } },
        { "DownloadGuildMarkFile", [&] { m_client.DownloadGuildMarkFile(1, 2, 3, u"mark"); }, 0x801D, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZDownloadGuildMarkFileFunc>(r).m_value, 0x0000000300000002ull); } },
        { "SetServerInfo", [&] { m_client.SetServerInfo(std::vector<CRZServerAddress>(2)); }, 0x801C, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZSetServerInfoFunc>(r).m_servers.size(), 2u); } },
        { "SetConnConfig", [&] { m_client.SetConnConfig(CRZConnConfigRecord()); }, 0x8013, 0,
            [](CRZFunc& r) { As<CRZSetConnConfigFunc>(r); } },
        { "CheckRestrictedWords", [&] { m_client.CheckRestrictedWords(u"word"); }, 0x8018, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZRestrictedWordsFunc>(r).m_mode, 1u);
                EXPECT_EQ(std::u16string(As<CRZRestrictedWordsFunc>(r).m_text.Get()), u"word");
            } },
        { "FilterRestrictedWords", [&] { m_client.FilterRestrictedWords(url, 1024); }, 0x8018, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZRestrictedWordsFunc>(r).m_mode, 2u); } },
        { "MinimizeAll", [&] { m_client.MinimizeAll(1); }, 0x8019, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZMinimizeAllFunc>(r).m_flag, 1u); } },
        { "IsGuestIDPassport", [&] { m_client.IsGuestIDPassport(u"pass"); }, 0x801B, 0,
            [](CRZFunc& r) { EXPECT_EQ(Text(As<CRZIsGuestIDPassportFunc>(r).m_passport), u"pass"); } },
        { "WriteToViviroz", [&] { m_client.WriteToViviroz(u"line"); }, 0x801F, 0,
            [](CRZFunc& r) { EXPECT_EQ(Text(As<CRZWriteToVivirozFunc>(r).m_logText), u"line"); } },
        { "LogReportSync", [&] { m_client.LogReportSync(0xFFFF); }, 0x801A, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZLogReportSyncFunc>(r).m_category, 0xFFFFu); } },
    });
    EXPECT_EQ(std::u16string(url), u"kept") << "failed URL requests leave the buffer";
    EXPECT_EQ(path[0], u'\0') << "a failed path query empties the buffer";
    EXPECT_EQ(reply[0], u'\0') << "a failed upload empties its reply buffer";
}

TEST_F(ClientRequests, ChatRoomSendsItsKey)
{
    CRZChatRoom room;
    room.SetSerialKey(0x777);
    const std::u16string longText(1100, u't');
    const uint64_t words[10] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    CRZChatRoomMemberRecord member;
    CRZChatRoomInfoExRecord info;
    std::vector<CRZChatRoomMemberRecord> members;
    Run({
        { "RegisterCallback", [&] { room.RegisterCallback(3, 0x401); }, 0xB001, 0x777,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZCRRegisterCallbackFunc>(r).m_window, 3u); } },
        { "Close", [&] { room.Close(); }, 0xB002, 0x777, [](CRZFunc& r) { As<CRZCRCloseFunc>(r); } },
        { "InviteUser", [&] { room.InviteUser(longText.c_str(), nullptr); }, 0xB007, 0x777,
            [&](CRZFunc& r) {
                EXPECT_EQ(Text(As<CRZCRInviteUserFunc>(r).m_text1), longText.substr(0, 1023));
                EXPECT_EQ(Text(As<CRZCRInviteUserFunc>(r).m_text2), u"");
            } },
        { "BanUser", [&] { room.BanUser(0x80000001u, 2); }, 0xB008, 0x777,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZCRBanUserFunc>(r).m_userId, 0x0000000280000001ull); } },
        { "SendChatMessage", [&] { room.SendChatMessage(words, CRZChatMessageRecord()); }, 0xB009, 0x777,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZCRSendChatMessageFunc>(r).m_words[0], 1u);
                EXPECT_EQ(As<CRZCRSendChatMessageFunc>(r).m_words[9], 10u);
            } },
        { "SendChatMessage null", [&] { room.SendChatMessage(nullptr, CRZChatMessageRecord()); }, 0xB009, 0x777,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZCRSendChatMessageFunc>(r).m_words[9], 0u); } },
        { "GetMemberInfo", [&] { EXPECT_EQ(room.GetMemberInfo(member), 0); }, 0xB00A, 0x777,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZCRGetMemberInfoFunc>(r).m_selector, 2u); } },
        { "GetRoomInfoEx", [&] { EXPECT_EQ(room.GetRoomInfoEx(info), 0); }, 0xB00B, 0x777,
            [](CRZFunc& r) { As<CRZCRGetRoomInfoExFunc>(r); } },
        { "GetMemberList", [&] { room.GetMemberList(members); }, 0xB006, 0x777,
            [](CRZFunc& r) { As<CRZCRGetMemberListFunc>(r); } },
    });
}

TEST_F(ClientRequests, ChangeRoomInfoMasksTheGivenItemsInBitOrder)
{
    CRZChatRoom room;
    room.SetSerialKey(9);
    const uint32_t one = 1, two = 2, three = 3;
    const uint64_t value = 0x1122334455667788ull;
    const std::u16string longTitle(1100, u'a');
    const std::u16string longShort(70, u's');
    struct Case {
        const char* what;
        std::function<void()> call;
        uint32_t mask;
    };
    const Case cases[] = {
        { "nothing", [&] { room.ChangeRoomInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }, 0 },
        { "third word only", [&] { room.ChangeRoomInfo(nullptr, nullptr, nullptr, &three, nullptr, nullptr); }, 8 },
        { "everything", [&] { room.ChangeRoomInfo(longTitle.c_str(), &one, &two, &three, &value, longShort.c_str()); },
            0x3F },
        { "title and value", [&] { room.ChangeRoomInfo(u"t", nullptr, nullptr, nullptr, &value, nullptr); }, 0x11 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t n = m_core.RequestCount();
        c.call();
        auto request = m_core.Request(n);
        ASSERT_NE(request, nullptr);
        auto& q = As<CRZCRChangeRoomInfoFunc>(*request);
        EXPECT_EQ(q.GetRequestValue(), 9u);
        EXPECT_EQ(q.m_mask, c.mask);
        if (c.mask & 8) {
            EXPECT_EQ(q.m_word3, 3u);
        }
        if (c.mask == 0x3F) {
            EXPECT_EQ(Text(q.m_text), longTitle.substr(0, 1023));
            EXPECT_EQ(q.m_word1, 1u);
            EXPECT_EQ(q.m_word2, 2u);
            EXPECT_EQ(q.m_value, value);
            EXPECT_EQ(Text(q.m_shortText), longShort.substr(0, 63));
        }
    }
}

TEST_F(ClientRequests, GuildsNotesAndGames)
{
    char16_t name[128] = u"kept";
    std::vector<CRZGameCodeRecord> games(1);
    std::vector<CRZGameServerRecord> servers(1);
    CRZGameListRecord gameList;
    std::vector<CRZNoteInfo2Record> notes(3);
    CRZGuildListRecord guilds;
    guilds.m_guilds.resize(2);
    const std::u16string longNote(3000, u'n');
    CRZChatMessageRecord message;
    RZCopyWide(message.m_text, u"hi guild");
    Run({
        { "MonitorGuildOnlineInfoEx", [&] { m_client.MonitorGuildOnlineInfoEx(0x80000001u, 2, 1); }, 0x7004, 0,
            [](CRZFunc& r) {
                auto& q = As<CRZMonitorGuildOnlineInfoExFunc>(r);
                EXPECT_EQ(q.m_guildSerial, 0x0000000280000001ull);
                EXPECT_EQ(q.m_flag, 1u);
                EXPECT_EQ(q.m_word3 | q.m_word4 | q.m_word5, 0u);
            } },
        { "MonitorGuildOnlineInfoExByKey",
            [&] { m_client.MonitorGuildOnlineInfoExByKey(CRZTripleKey(5, 0x80000003u, 7), 6, 1); }, 0x7004, 0,
            [](CRZFunc& r) {
                auto& q = As<CRZMonitorGuildOnlineInfoExFunc>(r);
                EXPECT_EQ(q.m_guildSerial, 0x0000000780000003ull) << "the high half is not sign-extended";
                EXPECT_EQ(q.m_word3, 0u);
                EXPECT_EQ(q.m_word4, 5u);
                EXPECT_EQ(q.m_word5, 6u);
            } },
        { "SendGuildChatMessage", [&] { m_client.SendGuildChatMessage(1, 2, message); }, 0x7005, 0,
            [](CRZFunc& r) {
                auto& q = As<CRZSendGuildChatMessageFunc>(r);
                EXPECT_EQ(q.m_guildSerial, 0x0000000200000001ull);
                EXPECT_EQ(q.m_values[0] | q.m_values[9], 0u);
                EXPECT_EQ(q.m_flag, 0u);
                EXPECT_EQ(Text(q.m_message.m_text), u"hi guild");
            } },
        { "GetMyGuildListEx", [&] { m_client.GetMyGuildListEx(guilds); }, 0x7003, 0,
            [](CRZFunc& r) { As<CRZGetMyGuildListExFunc>(r); } },
        { "GetNoteBox", [&] { EXPECT_TRUE(m_client.GetNoteBox(3, 4).empty()); }, 0x6001, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZGetNoteBoxFunc>(r).m_box, 3u);
                EXPECT_EQ(As<CRZGetNoteBoxFunc>(r).m_word2, 4u);
                EXPECT_EQ(As<CRZGetNoteBoxFunc>(r).m_word3, 0u);
            } },
        { "GetNoteBox2", [&] { m_client.GetNoteBox2(2, 5, notes); }, 0x6005, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGetNoteBox2Func>(r).m_word2, 5u); } },
        { "SendNoteMsg", [&] { m_client.SendNoteMsg(1, 2, 1, u"to", longNote.c_str(), u"x", u"y", 8, 9); }, 0x6002, 0,
            [&](CRZFunc& r) {
                auto& q = As<CRZSendNoteMsgFunc>(r);
                EXPECT_EQ(q.m_flag, 1u);
                EXPECT_EQ(q.m_note.m_type, 1u);
                EXPECT_EQ(q.m_note.m_senderSerialHigh, 9u);
                EXPECT_EQ(Text(q.m_note.m_noteText), longNote.substr(0, 2047));
                EXPECT_EQ(Text(q.m_note.m_sessionValue), u"y");
            } },
        { "SendNoteMsg without sender", [&] { m_client.SendNoteMsg(1, 2, 0, u"to", u"t", u"x", u"y", 0, 9); }, 0x6002,
            0, [](CRZFunc& r) { EXPECT_EQ(As<CRZSendNoteMsgFunc>(r).m_note.m_senderSerialHigh, 0u); } },
        { "ProcessNoteRead", [&] { m_client.ProcessNoteRead(44); }, 0x6003, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZProcessNoteFunc>(r).m_operation, 0u);
                EXPECT_EQ(As<CRZProcessNoteFunc>(r).m_noteSerial, 44u);
            } },
        { "ProcessNoteSave", [&] { m_client.ProcessNoteSave(44); }, 0x6003, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZProcessNoteFunc>(r).m_operation, 1u); } },
        { "ProcessNoteDelete", [&] { m_client.ProcessNoteDelete(44); }, 0x6003, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZProcessNoteFunc>(r).m_operation, 2u); } },
        { "SendAccuseNoteMsg", [&] { m_client.SendAccuseNoteMsg(11, u"spam", 6); }, 0x6006, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(As<CRZSendAccuseNoteMsgFunc>(r).m_report.m_reasonCode, 11u);
                EXPECT_EQ(As<CRZSendAccuseNoteMsgFunc>(r).m_report.m_noteSerial, 6u);
            } },
        { "SendNoteExMsg", [&] { m_client.SendNoteExMsg(3, longNote.c_str()); }, 0x9004, 0,
            [&](CRZFunc& r) {
                EXPECT_EQ(Text(As<CRZSendNoteExMsgFunc>(r).m_note.m_longText), longNote.substr(0, 2047));
            } },
        { "GetGameFullName", [&] { m_client.GetGameFullName(300, name); }, 0x800E, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGetGameFullNameFunc>(r).m_gameCode, 300u); } },
        { "GetGameShortName", [&] { m_client.GetGameShortName(300, name); }, 0x800F, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGetGameShortNameFunc>(r).m_gameCode, 300u); } },
        { "GetGameFriendTitle", [&] { m_client.GetGameFriendTitle(300, name); }, 0x8010, 0,
            [](CRZFunc& r) { As<CRZGetGameFriendTitleFunc>(r); } },
        { "GetGameServerName", [&] { m_client.GetGameServerName(300, 2, name); }, 0x8011, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGetGameServerNameFunc>(r).m_serverCode, 2u); } },
        { "GetSupportGameList", [&] { m_client.GetSupportGameList(games); }, 0x800C, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGetSupportGameListFunc>(r).m_flag, 0u); } },
        { "GetGameServerList", [&] { m_client.GetGameServerList(300, servers); }, 0x800D, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZGetGameServerListFunc>(r).m_gameCode, 300u); } },
        { "GetGameList", [&] { m_client.GetGameList(&gameList); }, 0x8008, 0,
            [](CRZFunc& r) { As<CRZGetGameListFunc>(r); } },
        { "ExecutePatcher", [&] { m_client.ExecutePatcher(u"a", u"b", u"c", 4, 5); }, 0x8001, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZExecutePatcherFunc>(r).m_word5, 5u); } },
        { "ExecuteLauncher", [&] { m_client.ExecuteLauncher(300, 2, u"arg", 0); }, 0x8002, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(Text(As<CRZExecuteLauncherFunc>(r).m_argument), u"arg");
                EXPECT_EQ(As<CRZExecuteLauncherFunc>(r).m_word4, 0u);
            } },
        { "ExecuteQRTPatcher", [&] { m_client.ExecuteQRTPatcher(300, u"p", u"f", u"c", 5, 6, 7, u"t", 9); }, 0x8015, 0,
            [](CRZFunc& r) { EXPECT_EQ(As<CRZExecuteQRTPatcherFunc>(r).m_word9, 9u); } },
        { "ExecuteQRTLauncher", [&] { m_client.ExecuteQRTLauncher(300, 2, u"a", 4, u"e", 6); }, 0x8016, 0,
            [](CRZFunc& r) { EXPECT_EQ(Text(As<CRZExecuteQRTLauncherFunc>(r).m_text5), u"e"); } },
        { "ExecuteQRTInstaller", [&] { m_client.ExecuteQRTInstaller(1, 2, 3, u"d", u"e", u"f"); }, 0x8020, 0,
            [](CRZFunc& r) { EXPECT_EQ(Text(As<CRZExecuteQRTInstallerFunc>(r).m_text6), u"f"); } },
        { "IsQRTInstalled", [&] { EXPECT_EQ(m_client.IsQRTInstalled(), 0u); }, 0x8017, 0,
            [](CRZFunc& r) { As<CRZIsQRTInstalledFunc>(r); } },
        { "OpenGameSummary", [&] { m_client.OpenGameSummary(); }, 0x8021, 0,
            [](CRZFunc& r) { As<CRZOpenGameSummaryFunc>(r); } },
        { "GetSessionValue", [&] { m_client.GetSessionValue(u"key", name); }, 0x8007, 0,
            [](CRZFunc& r) { EXPECT_EQ(Text(As<CRZGetSessionValueFunc>(r).m_key), u"key"); } },
        { "SetSessionValue", [&] { m_client.SetSessionValue(u"key", u"value", 0); }, 0x8006, 0,
            [](CRZFunc& r) {
                EXPECT_EQ(Text(As<CRZSetSessionValueFunc>(r).m_value), u"value");
                EXPECT_EQ(As<CRZSetSessionValueFunc>(r).m_flag, 0u);
                EXPECT_EQ(As<CRZSetSessionValueFunc>(r).m_word4, 0u);
            } },
    });
    EXPECT_EQ(std::u16string(name), u"kept") << "failed name requests leave the buffer";
    EXPECT_EQ(notes.size(), 3u);
    EXPECT_TRUE(guilds.m_guilds.empty()) << "a failed guild list request yields an empty list";
}

TEST_F(ClientRequests, PeerToPeerClampsAndNoReplyValues)
{
    const uint64_t first = 0x0102030405060708ull;
    const uint64_t other = 0x1112131415161718ull;
    std::vector<uint64_t> targets(40);
    for (size_t i = 0; i < targets.size(); ++i)
        targets[i] = i + 1;
    const std::vector<uint8_t> data(5000, 0xAB);
    uint32_t second = 77;
    Run({
        { "P2PLogin", [&] { EXPECT_EQ(m_client.P2PLogin(u"ticket"), kRZP2PNoReply); }, 0x3001, 0,
            [](CRZFunc& r) { EXPECT_EQ(std::u16string(As<CRZP2PLoginFunc>(r).m_text.Get()), u"ticket"); } },
        { "P2PLogout", [&] { EXPECT_EQ(m_client.P2PLogout(), kRZP2PNoReply); }, 0x3003, 0,
            [](CRZFunc& r) { As<CRZP2PLogoutFunc>(r); } },
        { "P2PSendData", [&] { m_client.P2PSendData(0x55, &first, &other, data.data(), 5000, 9); }, 0x3002, 0x55,
            [&](CRZFunc& r) {
                auto& q = As<CRZP2PSendDataFunc>(r);
                EXPECT_EQ(q.m_message.GetId1(), first);
                EXPECT_EQ(q.m_message.GetId2(), other);
                EXPECT_EQ(q.m_message.GetLength(), 4096u);
                EXPECT_EQ(q.m_keyFlag, 1u);
                EXPECT_EQ(q.m_sendWord, 9u);
            } },
        { "P2PMultiSendData",
            [&] {
                EXPECT_EQ(m_client.P2PMultiSendData(&first, targets.data(), 40, data.data(), 5000, 9, &second),
                    kRZP2PNoReply);
            },
            0x3004, 0,
            [&](CRZFunc& r) {
                auto& q = As<CRZP2PMultiSendDataFunc>(r);
                EXPECT_EQ(q.m_firstId, first);
                EXPECT_EQ(q.GetTargetCount(), 32u);
                EXPECT_EQ(q.GetTargetId(31), 32u);
                EXPECT_EQ(q.GetDataLength(), 4096u);
                EXPECT_EQ(q.m_sendWord, 9u);
            } },
        { "P2PMultiSendDataSingle",
            [&] { m_client.P2PMultiSendDataSingle(&first, &other, data.data(), 10, 9, &second); }, 0x3004, 0,
            [&](CRZFunc& r) {
                EXPECT_EQ(As<CRZP2PMultiSendDataFunc>(r).GetTargetCount(), 1u);
                EXPECT_EQ(As<CRZP2PMultiSendDataFunc>(r).GetTargetId(0), other);
            } },
    });
    EXPECT_EQ(second, 0u) << "no reply stores 0 as the second word";

    m_core.ReplyWith([](CRZFunc& reply) {
        reply.m_result = 1;
        if (auto* multi = dynamic_cast<CRZP2PMultiSendDataFunc*>(&reply)) {
            multi->m_replyWord1 = 4;
            multi->m_replyWord2 = 5;
        }
    });
    EXPECT_EQ(m_client.P2PMultiSendDataSingle(&first, &other, data.data(), 10, 9, &second), 4u);
    EXPECT_EQ(second, 5u);
}

template <size_t N> void FillToCapacity(char16_t (&field)[N])
{
    std::fill_n(field, N - 1, u'x');
    field[N - 1] = 0;
}

TEST_F(ClientRequests, TextsAreCutToTheCallersBuffer)
{
    // Every reply text as long as its field allows.
    m_core.ReplyWith([](CRZFunc& reply) {
        reply.m_result = 1;
        if (auto* passport = dynamic_cast<CRZGetZelvoPassportFunc*>(&reply))
            FillToCapacity(passport->m_text);
        else if (auto* config = dynamic_cast<CRZGetLocalConfigFunc*>(&reply))
            FillToCapacity(config->m_value);
        else if (auto* url = dynamic_cast<CRZGetUrlExFunc*>(&reply))
            FillToCapacity(url->m_url);
        else if (auto* path = dynamic_cast<CRZGetPathFunc*>(&reply))
            FillToCapacity(path->m_path);
        else if (auto* upload = dynamic_cast<CRZUploadFileFunc*>(&reply))
            FillToCapacity(upload->m_replyText);
        else if (auto* session = dynamic_cast<CRZGameLogGetSessionIDFunc*>(&reply))
            FillToCapacity(session->m_sessionId);
        else if (auto* name = dynamic_cast<CRZGetGameFullNameFunc*>(&reply))
            FillToCapacity(name->m_name);
        else if (auto* value = dynamic_cast<CRZGetSessionValueFunc*>(&reply))
            FillToCapacity(value->m_value);
        else if (auto* folder = dynamic_cast<CRZFDSGetDownloadDirFunc*>(&reply))
            FillToCapacity(folder->m_path);
    });
    CRZFileDownloadSession download;
    const std::vector<std::pair<const char*, std::function<void(std::span<char16_t>)>>> calls {
        { "GetZelvoPassport", [&](std::span<char16_t> b) { m_client.GetZelvoPassport(b); } },
        { "GetLocalConfig", [&](std::span<char16_t> b) { m_client.GetLocalConfig(1, b); } },
        { "GetUrlExById", [&](std::span<char16_t> b) { m_client.GetUrlExById(1, 0, 0, 0, 0, b); } },
        { "GetPath", [&](std::span<char16_t> b) { m_client.GetPath(b); } },
        { "GetBannerFilePath", [&](std::span<char16_t> b) { m_client.GetBannerFilePath(u"http://h/b.png", b); } },
        { "UploadFile", [&](std::span<char16_t> b) { m_client.UploadFile(u"a", u"b", u"c", 0, b); } },
        { "GameLogGetSessionID", [&](std::span<char16_t> b) { m_client.GameLogGetSessionID(b); } },
        { "GetGameFullName", [&](std::span<char16_t> b) { m_client.GetGameFullName(1, b); } },
        { "GetSessionValue", [&](std::span<char16_t> b) { m_client.GetSessionValue(u"key", b); } },
        { "GetDownloadDir", [&](std::span<char16_t> b) { download.GetDownloadDir(b); } },
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        char16_t area[16];
        std::fill_n(area, 16, u'#');
        call(std::span<char16_t>(area).first(8));
        EXPECT_EQ(std::u16string(area), u"xxxxxxx");
        EXPECT_EQ(std::u16string_view(area + 8, 8), u"########") << "nothing written past the buffer";
    }
}

TEST_F(ClientRequests, RefusalsMakeNoCall)
{
    char16_t text[8] = u"kept";
    const std::vector<std::pair<const char*, std::function<uint32_t()>>> refusals {
        { "SendReportMsg empty", [&] { return m_client.SendReportMsg(1, 2, u"a", u"b", u"c", 0, 0, u""); } },
        { "SendReportMsg null", [&] { return m_client.SendReportMsg(1, 2, u"a", u"b", u"c", 0, 0, nullptr); } },
        { "ChangeNickname", [&] { return m_client.ChangeNickname(1, 2, nullptr); } },
        { "ChangeMetaData", [&] { return m_client.ChangeMetaData(1, 2, nullptr); } },
        { "CharacterChangeName", [&] { return m_client.CharacterChangeName(nullptr, nullptr, 0); } },
        { "CharacterChangeName64", [&] { return m_client.CharacterChangeName64(nullptr, 1, 0); } },
        { "CheckRestrictedWords", [&] { return m_client.CheckRestrictedWords(nullptr); } },
        { "FilterRestrictedWords", [&] { return static_cast<uint32_t>(m_client.FilterRestrictedWords(nullptr, 8)); } },
        { "GetUrlExByUrl null url",
            [&] { return static_cast<uint32_t>(m_client.GetUrlExByUrl(nullptr, 0, 0, 0, text)); } },
        { "GetUrlExById without an output buffer",
            [&] { return static_cast<uint32_t>(m_client.GetUrlExById(1, 0, 0, 0, 0, {})); } },
        { "GetGameList null", [&] { return static_cast<uint32_t>(m_client.GetGameList(nullptr)); } },
    };
    m_core.ReplyWith([](CRZFunc& reply) { reply.m_result = 1; });
    for (const auto& [name, call] : refusals) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call(), 0u);
    }
    EXPECT_EQ(m_core.RequestCount(), 0u);
}

} // namespace
