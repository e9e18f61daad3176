#pragma once

#include "stream/records/guild_records.h"
#include "stream/records/user_records.h"

#include <cstdint>
#include <mutex>
#include <vector>

// The single client object of the messenger core: one method per core request, and the
// caches of the user's own record and of the online members of the guilds the user
// monitors, which views read instead of asking the core.
//
// Every request method builds its request on the stack, calls the core through the call
// channel, copies the reply fields out when the call succeeded, and returns the channel's
// result unless its comment says otherwise. Texts are cut to the field's capacity minus
// one; a null text sends an empty field.
class CRZClient {
public:
    // The authentication result when no reply was read: the login window's message for
    // an unreachable authentication server.
    static constexpr uint32_t kAuthNoReply = 20000;

    static CRZClient& GetInstance();

    // My-info cache. GetMyInfo asks the core and caches the reply's record; after a failed
    // call it returns the previous cache (a default record before the first success).
    CRZUserDetailRecord& GetMyInfo(CRZUserDetailRecord& info);
    uint64_t GetMySerial() const;
    uint32_t GetMySerialHigh() const;
    CRZFixedString<32> GetMyLoginId() const;
    uint32_t GetMyStatus() const;
    uint32_t GetMyGender() const;
    uint32_t GetMyAge() const;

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
    uint32_t LogoutAuth();
    uint32_t LogoutAuthWithFlag();
    // The reply text in a 1024-unit buffer and its address; after a failed call the buffer
    // is emptied and null returned.
    char16_t* GetZelvoPassport(char16_t* buffer);
    char16_t* GetZelvoPassportWithFlag(char16_t* buffer);
    uint32_t LoginMessenger(uint32_t word);
    uint32_t LogoutMessenger();
    uint32_t LoginPassport(const char16_t* id, const char16_t* text, const void* data, uint32_t length,
                           uint32_t word1, uint32_t word2);
    // The authentication result: 0 is success; kAuthNoReply when no reply was read.
    uint32_t LoginAuth(const char16_t* id, const char16_t* password, uint32_t word, const char16_t* text,
                       uint32_t word2);
    uint32_t LoginAuthWithTicket(const char16_t* ticket, uint32_t word);
    uint32_t LoginAuthFlagged(const char16_t* id, const char16_t* password);
    uint32_t LoginAuthMatrix(const char16_t* text, const char16_t* text2);
    // The first reply word in every case (0 when no reply was read); the token through
    // `token` after a successful call.
    uint32_t GetGameToken(const char16_t* text, uint32_t* token);
    char16_t* GetMatrixInfo(char16_t* buffer);
    // Null without a call for a null buffer; else the 64-unit buffer (emptied on failure).
    char16_t* GetZvHWID(char16_t* buffer);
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

private:
    CRZClient() = default;

    mutable std::recursive_mutex m_lock;
    CRZUserDetailRecord m_myInfo;
    std::vector<CRZGuildOnlineInfoExRecord> m_guildOnlineInfo;
};
