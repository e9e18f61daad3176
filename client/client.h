#pragma once

#include "protocol/user_keys.h"
#include "stream/records/category_records.h"
#include "stream/records/game_records.h"
#include "stream/records/guild_records.h"
#include "stream/records/note_records.h"
#include "stream/records/session_records.h"
#include "stream/records/user_records.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

// The single client object of the messenger core: one method per core request, and the
// caches of the user's own record and of the online members of the guilds the user
// monitors, which views read instead of asking the core.
//
// Every request method builds its request on the stack, calls the core through the call
// channel, copies the reply fields out when the call succeeded, and returns the channel's
// result unless its comment says otherwise. Texts are cut to the field's capacity minus
// one; a null text sends an empty field. A text copied into a caller's buffer is cut to the
// buffer and to the reply field (the units its comment gives), each minus one.
class CRZClient {
public:
    // The authentication result when no reply was read: the login window's message for
    // an unreachable authentication server.
    static constexpr uint32_t kAuthNoReply = 20000;
    // The own status once the authentication has ended.
    static constexpr uint32_t kMyStatusLoggedOut = 14;

    static CRZClient& GetInstance();

    // My-info cache. GetMyInfo asks the core and caches the reply's record; after a failed
    // call it returns the previous cache (a default record before the first success).
    CRZUserDetailRecord& GetMyInfo(CRZUserDetailRecord& info);
    // Asks the core again for the cache the getters below read.
    void ReloadMyInfo()
    {
        CRZUserDetailRecord info;
        GetMyInfo(info);
    }
    // The cached record without asking the core.
    CRZUserDetailRecord& GetCachedMyInfo(CRZUserDetailRecord& info) const;
    // Fields of the cached record, copied under the lock: the record may be replaced by
    // another thread as soon as the lock is left.
    CRZFixedString<32> GetMyLoginId() const;
    uint64_t GetMySerial() const;
    uint32_t GetMySerialHigh() const;
    CRZFixedString<64> GetMyUserText() const;
    uint32_t GetMyStatus() const;
    uint32_t GetMyUserWord2() const;
    uint32_t GetMyUserWord3() const;
    CRZFixedString<32> GetMyDetailText1() const;
    CRZFixedString<32> GetMyName() const;
    uint32_t GetMyDisclosureFlags() const;
    uint32_t GetMyGender() const;
    uint32_t GetMyAge() const;
    uint32_t GetMyDetailWord2() const;
    CRZFixedString<32> GetMyDetailText2() const;
    uint32_t GetMyDetailWord3() const;
    CRZFixedString<128> GetMyDetailText3() const;
    // The date's year, month and day (what the record carries) into `date`, which is returned.
    RZSystemTime& GetMyDetailDate(RZSystemTime& date) const;

    // Guild online-info cache, keyed by the 64-bit guild serial.
    int FindGuildOnlineInfo(uint32_t serialLow, uint32_t serialHigh, CRZGuildOnlineInfoExRecord& info) const;
    int FindGuildOnlineInfoByKey(const CRZTripleKey& key, CRZGuildOnlineInfoExRecord& info) const;
    void StoreGuildOnlineInfo(const CRZGuildOnlineInfoExRecord& info);
    void ClearGuildOnlineInfo();
    void ResetCaches();

    // Set-up, callbacks, login and logout.
    int SetLocale(int locale);
    int SetLocaleAndRegion(int locale, int region);
    int SetPatchOption(int value);
    int SetUseFriendModuleOption(int value);
    uint32_t Initialize(uint32_t value);
    uint32_t RegisterCallback(uint32_t window, uint32_t message);
    uint32_t ResetCallback(uint32_t window);
    // After a successful logout the cached own record's status is kMyStatusLoggedOut.
    uint32_t LogoutAuth();
    uint32_t LogoutAuthWithFlag();
    // The reply text (1024 units) in the buffer and its address; after a failed call the
    // buffer is emptied and null returned.
    char16_t* GetZelvoPassport(std::span<char16_t> buffer);
    char16_t* GetZelvoPassportWithFlag(std::span<char16_t> buffer);
    uint32_t LoginMessenger(uint32_t word);
    uint32_t LogoutMessenger();
    uint32_t LoginPassport(
        const char16_t* id, const char16_t* text, const void* data, uint32_t length, uint32_t word1, uint32_t word2);
    // The authentication result: 0 is success; kAuthNoReply when no reply was read.
    uint32_t LoginAuth(
        const char16_t* id, const char16_t* password, uint32_t word, const char16_t* text, uint32_t word2);
    uint32_t LoginAuthWithTicket(const char16_t* ticket, uint32_t word);
    uint32_t LoginAuthFlagged(const char16_t* id, const char16_t* password);
    uint32_t LoginAuthMatrix(const char16_t* text, const char16_t* text2);
    // The first reply word in every case (0 when no reply was read); the token through
    // `token` after a successful call.
    uint32_t GetGameToken(const char16_t* text, uint32_t* token);
    char16_t* GetMatrixInfo(std::span<char16_t> buffer); // as GetZelvoPassport
    // Null without a call for an empty buffer; else the buffer holding the id (64 units),
    // emptied on failure.
    char16_t* GetZvHWID(std::span<char16_t> buffer);
    uint64_t GetVersion();
    uint64_t GetVersionKind1();
    uint32_t LoginVirtual(const char16_t* id, uint32_t word, const char16_t* text);
    uint32_t LogoutVirtual();
    uint32_t ChangeMyPosition(const char16_t* text);
    uint32_t SendRefreshMessage(uint32_t word);
    uint32_t ChangeMyLevel(uint32_t word3, uint32_t word4);
    uint32_t RemoveMyVirtualUser(const uint64_t* id);
    // 1 and the caller's list replaced by the reply's, or 0 with the list untouched.
    int GetMyVirtualUserList(uint32_t gameCode, std::vector<CRZVirtualUserRecord>& users);
    uint32_t BringForwardStandAloneMsg();

    // My info, configuration, counter and news. A status of 0, a null text or flags of
    // kKeepFlags leave that property out of the change; so does a configuration value of 0.
    static constexpr uint32_t kKeepFlags = 0xFFFFFFFF;
    uint32_t ChangeMyInfo(uint32_t status, const char16_t* text1, const char16_t* text2, uint32_t flags);
    uint32_t ChangeMyStatus(uint32_t status);
    uint32_t ChangeMyInfoFirstText(const char16_t* text);
    uint32_t ChangeMyInfoSecondText(const char16_t* text);
    uint32_t ChangeMyInfoFlags(uint32_t flags);
    uint32_t ChangeNickname(uint32_t word1, uint32_t word2, const char16_t* text);
    uint32_t ChangeMetaData(uint32_t word1, uint32_t word2, const char16_t* text);
    uint32_t GetConfig1();
    uint32_t GetConfig2();
    uint32_t GetConfig4();
    uint32_t GetConfig8();
    uint32_t ChangeConfig1(uint32_t value);
    uint32_t ChangeConfig2(uint32_t value);
    uint32_t ChangeConfig4(uint32_t value);
    uint32_t ChangeConfig8(uint32_t value);
    int GetLocalConfig(uint32_t key, std::span<char16_t> value); // 1024 units
    uint32_t ChangeLocalConfig(uint32_t key, const char16_t* value);
    uint32_t GetCount();
    uint32_t RequestNews();
    uint32_t CheckNews(uint32_t word1, uint32_t word2, uint32_t word3);

    // Friends, categories and rejected users; lists are replaced only after a successful call.
    int GetFriendList(
        bool full, std::vector<CRZCategoryFriendsRecord>& categories, std::vector<CRZFriendInfoRecord>& friends);
    int GetFriendListByKey(uint32_t word1, uint32_t word2, std::vector<CRZCategoryFriendsRecord>& categories,
        std::vector<CRZFriendInfoRecord>& friends);
    int GetFriendInfo(const CRZUserKey& user, CRZFriendInfoRecord& info);
    uint32_t RequestNewFriend(const char16_t* id, const char16_t* message, uint32_t unused, uint32_t word4,
        uint32_t word5, uint32_t word6, uint32_t word7);
    uint32_t ConfirmNewFriend(uint32_t requestId, uint32_t answer);
    uint32_t BlockFriend(const CRZUserKey& user, uint32_t block);
    uint32_t AddFriendToCategory(const CRZUserKey& user, uint32_t category, uint32_t flag);
    uint32_t DeleteFriendFromCategory(const CRZUserKey& user, uint32_t category, uint32_t flag);
    uint32_t MoveFriendCategory(const CRZUserKey& user, uint32_t from, uint32_t to, uint32_t flag);
    uint32_t ChangeFriendMemoEx(const CRZUserKey& user, const char16_t* memo);
    uint32_t AddCategory(
        uint32_t gameCode, uint32_t characterKey, const char16_t* name, uint32_t word3, uint32_t word4);
    uint32_t DeleteCategory(uint32_t category, uint32_t flag);
    uint32_t ChangeCategoryName(uint32_t category, const char16_t* name, uint32_t flag);
    uint32_t ChangeCategoryProperty(uint32_t category, uint32_t property, uint32_t flag);
    uint32_t ChangeCategoryAllowType(uint32_t category, uint32_t allowType, uint32_t flag);
    int GetRejectedUserList(std::vector<CRZRejectedUserRecord>& users);
    uint32_t AppendRejectedUser(const CRZRejectedUserRecord& user);
    uint32_t RemoveRejectedUser(const CRZRejectedUserRecord& user);

    // Opening sessions and chat rooms; the core announces the new one with an event.
    uint32_t RequestChatSession(uint32_t serialLow, uint32_t serialHigh, uint32_t word1, uint32_t word2);
    uint32_t RequestChatSessionEx(const CRZUserKey& user);
    uint32_t RequestMultiChatSession(const std::vector<CRZShortUserKey>& members, uint32_t word1, uint32_t word2);
    uint32_t RequestMultiChatSessionEx(const std::vector<CRZUserKey>& users, uint32_t word1, uint32_t word2);
    uint32_t RequestFileUploadSession(uint32_t serialLow, uint32_t serialHigh, uint32_t word1, uint32_t word2,
        const std::vector<CRZFilePathRecord>& files);
    uint32_t RequestFileUploadSessionEx(const CRZUserKey& user, const std::vector<CRZFilePathRecord>& files);
    uint32_t RequestSessionToOther(const char16_t* loginId, uint32_t gameCode, uint32_t gameWord);
    uint32_t RequestFileSessionToOther(
        const char16_t* loginId, const std::vector<CRZFilePathRecord>& files, uint32_t gameCode, uint32_t gameWord);
    uint32_t CreateChatRoomEx(uint32_t roomWord1, uint32_t serialLow, uint32_t serialHigh, const char16_t* title,
        const char16_t* text, uint32_t roomWord4, uint32_t roomWord5, uint32_t roomWord6, const char16_t* password,
        const char16_t* address, uint16_t port, uint32_t lastWord);
    uint32_t JoinToChatRoomEx(uint32_t serialLow, uint32_t serialHigh, uint32_t roomWord3, const char16_t* password,
        const char16_t* address, uint16_t port, uint32_t roomWord6, uint32_t lastWord);

    // Users, custom notices, long notes and reports. SendReportMsg refuses an empty
    // reporter name without asking the core.
    uint32_t GetUserInfo(const char16_t* loginId, uint32_t word);
    uint32_t CustomNotify(uint32_t word1, const char16_t* text, uint32_t lastWord);
    uint32_t CustomNotifyWithRecord(const CRZCustomNotifyRecord& notification);
    uint32_t SendReportMsg(uint32_t kind, uint32_t reason, const char16_t* reportedId, const char16_t* text,
        const char16_t* evidence, uint32_t word1, uint32_t word2, const char16_t* reporter);
    uint32_t SendNoteExMsg(uint32_t word, const char16_t* text);

    // Web addresses (1 and the URL, 1024 units, or 0; 0 without a call for an empty
    // buffer), local folders (260 units; a failed query leaves them empty), files, settings
    // and restricted words.
    int GetUrlExByIdText(uint32_t pageId, uint32_t word, const char16_t* text, uint32_t flag1, uint32_t flag2,
        uint32_t flag3, uint32_t lastWord, std::span<char16_t> url);
    int GetUrlExById(
        uint32_t pageId, uint32_t flag1, uint32_t flag2, uint32_t flag3, uint32_t lastWord, std::span<char16_t> url);
    int GetUrlExBySerial(uint32_t serialLow, uint32_t serialHigh, uint32_t flag1, uint32_t flag2, uint32_t flag3,
        uint32_t lastWord, std::span<char16_t> url);
    int GetUrlExByUrl(
        const char16_t* pageUrl, uint32_t flag2, uint32_t flag3, uint32_t lastWord, std::span<char16_t> url);
    char16_t* GetPath(std::span<char16_t> path);
    char16_t* GetPathKind2(std::span<char16_t> path);
    char16_t* GetBannerFolder(std::span<char16_t> path);
    char16_t* GetBannerFilePath(const char16_t* url, std::span<char16_t> path);
    char16_t* GetGameButtonFolder(std::span<char16_t> path);
    char16_t* GetGameButtonFilePath(const char16_t* url, std::span<char16_t> path);
    uint32_t DownloadFile(const char16_t* url, const char16_t* localPath);
    int UploadFile(
        const char16_t* text1, const char16_t* text2, const char16_t* text3, uint32_t flag, std::span<char16_t> reply);
    uint32_t DownloadGuildMarkFile(uint32_t word, uint32_t valueLow, uint32_t valueHigh, const char16_t* text);
    uint32_t SetServerInfo(const std::vector<CRZServerAddress>& servers);
    uint32_t SetConnConfig(const CRZConnConfigRecord& config);
    uint32_t CheckRestrictedWords(const char16_t* text);
    // The filtered text replaces `text` (capacity in units) when the core changed it.
    int FilterRestrictedWords(char16_t* text, int capacity);
    uint32_t MinimizeAll(uint32_t flag);
    uint32_t IsGuestIDPassport(const char16_t* passport);
    uint32_t WriteToViviroz(const char16_t* text);
    uint32_t LogReportSync(uint16_t category);

    // Game characters and game logs. The name-changing forms refuse a null name.
    uint32_t CharacterLogin(const char16_t* name, uint32_t word2, uint32_t word3);
    uint32_t CharacterLogout(const char16_t* name, uint32_t word2, uint32_t word3);
    uint32_t CharacterRemove(const uint64_t* id, const char16_t* name, uint32_t word);
    uint32_t CharacterChangeName(const uint64_t* id, const char16_t* name, uint32_t word);
    uint32_t CharacterSync(const char16_t* name, uint32_t word2, uint32_t word3);
    uint32_t CharacterLogin64(const char16_t* name, uint64_t id, uint32_t word);
    uint32_t CharacterLogout64(const char16_t* name, uint64_t id, uint32_t word);
    uint32_t CharacterRemove64(const char16_t* name, uint64_t id, uint32_t word);
    uint32_t CharacterChangeName64(const char16_t* name, uint64_t id, uint32_t word);
    uint32_t CharacterSync64(const char16_t* name, uint64_t id, uint32_t word);
    uint32_t GameLogInitialize(const char16_t* text1, const char16_t* text2, const char16_t* text3);
    uint32_t GameLogFinalize();
    uint32_t GameLogWriteStageLog(uint32_t word, const char16_t* text);
    uint32_t GameLogWriteErrorLog(uint32_t word, const char16_t* text);
    // The session id (32 units), emptied after a failed call; returns the buffer.
    char16_t* GameLogGetSessionID(std::span<char16_t> buffer);
    uint32_t TessikWritePlayLog(uint32_t word1, uint32_t word2, const char16_t* text);

    // Game names (1 and the name, 128 units, or 0 with the buffer untouched),
    // game lists, session values and starting the patcher, launcher and game manager.
    int GetGameFullName(uint32_t gameCode, std::span<char16_t> name);
    int GetGameShortName(uint32_t gameCode, std::span<char16_t> name);
    int GetGameFriendTitle(uint32_t gameCode, std::span<char16_t> name);
    int GetGameServerName(uint32_t gameCode, uint32_t server, std::span<char16_t> name);
    int GetSupportGameList(std::vector<CRZGameCodeRecord>& games);
    int GetGameServerList(uint32_t gameCode, std::vector<CRZGameServerRecord>& servers);
    int GetGameList(CRZGameListRecord* games);
    uint32_t ExecutePatcher(
        const char16_t* text1, const char16_t* text2, const char16_t* text3, uint32_t word4, uint32_t word5);
    uint32_t ExecuteLauncher(uint32_t gameCode, uint32_t word2, const char16_t* argument, uint32_t word4);
    uint32_t ExecuteQRTPatcher(uint32_t gameCode, const char16_t* patchData, const char16_t* programFolder,
        const char16_t* commandLine, uint32_t word5, uint32_t word6, uint32_t word7, const char16_t* text8,
        uint32_t word9);
    uint32_t ExecuteQRTLauncher(uint32_t gameCode, uint32_t word2, const char16_t* argument, uint32_t word4,
        const char16_t* text5, uint32_t word6);
    uint32_t ExecuteQRTInstaller(uint32_t word1, uint32_t word2, uint32_t word3, const char16_t* text4,
        const char16_t* text5, const char16_t* text6);
    uint32_t IsQRTInstalled();
    uint32_t OpenGameSummary();
    int GetSessionValue(const char16_t* key, std::span<char16_t> value); // 256 units
    uint32_t SetSessionValue(const char16_t* key, const char16_t* value, uint32_t flag);

    // Guilds: watching their online members and guild chat.
    uint32_t MonitorGuildOnlineInfoEx(uint32_t serialLow, uint32_t serialHigh, uint32_t flag);
    uint32_t MonitorGuildOnlineInfoExByKey(const CRZTripleKey& key, uint32_t word, uint32_t flag);
    uint32_t SendGuildChatMessage(uint32_t serialLow, uint32_t serialHigh, CRZChatMessageRecord message);
    // A copy of the reply's list, or an empty list after a failed call.
    CRZGuildListRecord& GetMyGuildListEx(CRZGuildListRecord& guilds);

    // Notes. GetNoteBox returns an empty list after a failed call; SendNoteMsg gives
    // the core's result (1: the core took the note for its receivers; the note itself then
    // arrives as note events).
    std::vector<CRZNoteInfoRecord> GetNoteBox(uint32_t box, uint32_t word);
    uint32_t GetNoteBox2(uint32_t box, uint32_t word, std::vector<CRZNoteInfo2Record>& notes);
    uint32_t SendNoteMsg(uint32_t type, uint32_t subType, uint32_t flag, const char16_t* receivers,
        const char16_t* text, const char16_t* text2, const char16_t* text3, uint32_t senderLow, uint32_t senderHigh);
    uint32_t ProcessNoteRead(uint32_t noteSerial);
    uint32_t ProcessNoteSave(uint32_t noteSerial);
    uint32_t ProcessNoteDelete(uint32_t noteSerial);
    uint32_t SendAccuseNoteMsg(uint32_t reasonCode, const char16_t* text, uint32_t noteSerial);

    // Peer-to-peer data: the core's reply word, or kRZP2PNoReply when none was read.
    // Multi-send keeps at most 32 targets and 4096 bytes and always stores the second
    // reply word (0 without a reply) through `secondWord`.
    uint32_t P2PLogin(const char16_t* text);
    uint32_t P2PLogout();
    uint32_t P2PSendData(
        uint32_t key, const uint64_t* id1, const uint64_t* id2, const void* data, uint32_t length, uint32_t word);
    uint32_t P2PMultiSendData(const uint64_t* firstId, const uint64_t* targets, uint32_t targetCount, const void* data,
        uint32_t length, uint32_t word, uint32_t* secondWord);
    uint32_t P2PMultiSendDataSingle(const uint64_t* firstId, const uint64_t* target, const void* data, uint32_t length,
        uint32_t word, uint32_t* secondWord);

private:
    CRZClient() = default;

    // What `read` takes from the cached record, under the lock.
    template <class Read> auto ReadMyInfo(Read read) const
    {
        std::lock_guard lock(m_lock);
        return read(m_myInfo);
    }

    mutable std::mutex m_lock;
    CRZUserDetailRecord m_myInfo;
    std::vector<CRZGuildOnlineInfoExRecord> m_guildOnlineInfo;
};
