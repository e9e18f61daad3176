// What the account changed in its world, kept between runs, and when the stand-in reads
// and writes it.
#include "core/world_state.h"

#include "core/people.h"
#include "core/stand_in.h"
#include "os/base/clock.h"
#include "os/text/encoding.h"
#include "os/text/format.h"
#include "protocol/friend_requests.h"
#include "protocol/login_requests.h"
#include "protocol/my_info_requests.h"
#include "protocol/note_requests.h"
#include "stream/records/note_records.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace zqcore {

namespace {

namespace fs = std::filesystem;

// The kept records, each listing its fields once for both directions.

struct RZKeptCategory : CRZSerializable {
    RZKeptCategory()
        : CRZSerializable(RZTag('k', 'c'))
    {
    }
    void Transfer(CRZArchive& ar) override
    {
        ar.U32(category.m_id);
        ar.Text(category.m_name);
        ar.U32(category.m_ownerGameCode);
        ar.U32(category.m_ownerCharacter);
        ar.U8(hasBytes);
        ar.U8(bytes.first);
        ar.U8(bytes.second);
    }
    RZWorldCategory category;
    uint8_t hasBytes { 0 };
    std::pair<uint8_t, uint8_t> bytes;
};

struct RZKeptFriend : CRZSerializable {
    RZKeptFriend()
        : CRZSerializable(RZTag('k', 'f'))
    {
    }
    void Transfer(CRZArchive& ar) override
    {
        ar.Text(person.m_loginId);
        ar.U64(person.m_serial);
        ar.Text(person.m_nickname);
        ar.U32(person.m_categoryId);
        ar.U32(person.m_ownerGameCode);
        ar.U32(person.m_ownerCharacter);
        ar.U32(person.m_characterKey);
        ar.U32(flags);
        ar.Text(memo);
        ar.U64(confirmUnixMs);
    }
    RZWorldFriend person; // status and game are not kept: they are the friend's own
    uint32_t flags { 0 };
    std::u16string memo;
    // Files of earlier versions say when an unconfirmed friend would confirm by himself:
    // read and left alone, a request now waits for its answer.
    uint64_t confirmUnixMs { 0 };
};

struct RZKeptNote : CRZSerializable {
    RZKeptNote()
        : CRZSerializable(RZTag('k', 'n'))
    {
    }
    void Transfer(CRZArchive& ar) override
    {
        ar.U32(note.m_serial);
        ar.U8(note.m_sent);
        ar.U8(note.m_read);
        ar.U8(note.m_saved);
        ar.U32(note.m_type);
        auto unixMs = static_cast<uint64_t>(note.m_unixMs);
        ar.U64(unixMs);
        note.m_unixMs = static_cast<int64_t>(unixMs);
        ar.BareList(note.m_peers, 1, [](CRZArchive& a, std::u16string& peer) { a.Text(peer); });
        ar.Text(note.m_text);
    }
    RZWorld::Note note; // kept as arrived: one on its way when the run ended is in the box
};

struct RZKeptRejected : CRZSerializable {
    RZKeptRejected()
        : CRZSerializable(RZTag('k', 'r'))
    {
    }
    void Transfer(CRZArchive& ar) override
    {
        ar.U32(user.m_gameCode);
        ar.U32(user.m_characterKey);
        ar.Text(user.m_loginId);
        ar.Text(user.m_nickname);
        ar.Text(user.m_memo);
    }
    RZWorld::RejectedUser user;
};

struct RZKeptAccount : CRZSerializable {
    RZKeptAccount()
        : CRZSerializable(RZTag('k', 'a'))
    {
    }
    void Transfer(CRZArchive& ar) override
    {
        ar.U64(fingerprint);
        ar.Text(loginId);
        ar.U64(serial);
        ar.Text(nickname);
        ar.Text(profileText);
        ar.U32(disclosureFlags);
        ar.BareList(config, 8, [](CRZArchive& a, std::pair<uint32_t, uint32_t>& value) {
            a.U32(value.first);
            a.U32(value.second);
        });
        ar.List(categories);
        ar.List(friends);
        ar.List(notes);
        ar.List(rejected);
    }
    uint64_t fingerprint { 0 }; // of the world the changes were made to
    std::u16string loginId;
    uint64_t serial { 0 };
    std::u16string nickname;
    std::u16string profileText;
    uint32_t disclosureFlags { 0 };
    std::vector<std::pair<uint32_t, uint32_t>> config;
    std::vector<RZKeptCategory> categories;
    std::vector<RZKeptFriend> friends;
    std::vector<RZKeptNote> notes;
    std::vector<RZKeptRejected> rejected;
};

RZKeptAccount KeptOf(const RZWorld& world, uint64_t fingerprint)
{
    RZKeptAccount kept;
    kept.fingerprint = fingerprint;
    kept.loginId = world.m_loginId;
    kept.serial = world.m_serial;
    kept.nickname = world.m_nickname;
    kept.profileText = world.m_profileText;
    kept.disclosureFlags = world.m_disclosureFlags;
    kept.config.assign(world.m_config.begin(), world.m_config.end());
    for (const RZWorldCategory& c : world.m_categories) {
        RZKeptCategory& k = kept.categories.emplace_back();
        k.category = c;
        if (const auto bytes = world.m_categoryBytes.find(c.m_id); bytes != world.m_categoryBytes.end()) {
            k.hasBytes = 1;
            k.bytes = bytes->second;
        }
    }
    for (const RZWorldFriend& f : world.m_friends) {
        RZKeptFriend& k = kept.friends.emplace_back();
        k.person = f;
        k.person.m_status = 13;
        k.person.m_gameCode = 0;
        if (const auto flags = world.m_friendFlags.find(f.m_serial); flags != world.m_friendFlags.end())
            k.flags = flags->second;
        if (const auto memo = world.m_friendMemos.find(f.m_serial); memo != world.m_friendMemos.end())
            k.memo = memo->second;
    }
    for (const RZWorld::Note& n : world.m_notes) {
        RZKeptNote& k = kept.notes.emplace_back();
        k.note = n;
        k.note.m_dueSteadyMs = 0;
    }
    for (const RZWorld::RejectedUser& r : world.m_rejectedUsers)
        kept.rejected.emplace_back().user = r;
    return kept;
}

// The kept changes over the world. Friends keep the status and game the world gives them
// (offline and in no game when the world does not know them); one who has not confirmed
// yet shows as not connected, as when he was asked.
void Apply(const RZKeptAccount& kept, RZWorld& world)
{
    std::unordered_map<uint64_t, std::pair<uint32_t, uint32_t>> presence;
    for (const RZWorld::User& u : world.m_users)
        presence[u.m_serial] = { u.m_status, 0 };
    for (const RZWorldFriend& f : world.m_friends)
        presence[f.m_serial] = { f.m_status, f.m_gameCode };

    world.m_nickname = kept.nickname;
    world.m_profileText = kept.profileText;
    world.m_disclosureFlags = kept.disclosureFlags;
    world.m_config = { kept.config.begin(), kept.config.end() };
    world.m_categories.clear();
    world.m_categoryBytes.clear();
    for (const RZKeptCategory& k : kept.categories) {
        world.m_categories.push_back(k.category);
        if (k.hasBytes)
            world.m_categoryBytes[k.category.m_id] = k.bytes;
    }
    world.m_friends.clear();
    world.m_friendFlags.clear();
    world.m_friendMemos.clear();
    for (const RZKeptFriend& k : kept.friends) {
        RZWorldFriend f = k.person;
        if (k.flags & kRZFriendUnconfirmed) {
            f.m_status = StatusWord(RZStatus::NotConnected);
            f.m_gameCode = 0;
        } else if (const auto known = presence.find(f.m_serial); known != presence.end()) {
            std::tie(f.m_status, f.m_gameCode) = known->second;
        }
        if (k.flags)
            world.m_friendFlags[f.m_serial] = k.flags;
        if (!k.memo.empty())
            world.m_friendMemos[f.m_serial] = k.memo;
        world.m_friends.push_back(std::move(f));
    }
    world.m_notes.clear();
    for (const RZKeptNote& k : kept.notes)
        world.m_notes.push_back(k.note);
    world.m_rejectedUsers.clear();
    for (const RZKeptRejected& k : kept.rejected)
        world.m_rejectedUsers.push_back(k.user);
}

uint64_t FingerprintOf(const std::vector<uint8_t>& frame)
{
    return RZHash64(frame.data(), frame.size());
}

std::string HexOf(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Requests whose answer may change what is kept; the logouts also keep what changed
// without a request (a note that arrived, a friend who confirmed).
constexpr uint32_t kStateChangingCodes[] = {
    CRZChangeMyInfoFunc::kCode,
    CRZChangeConfigFunc::kCode,
    CRZChangeLocalConfigFunc::kCode,
    CRZRequestNewFriendFunc::kCode,
    CRZConfirmNewFriendFunc::kCode,
    CRZBlockFriendFunc::kCode,
    CRZChangeFriendMemoFunc::kCode,
    CRZChangeFriendMemoExFunc::kCode,
    CRZAddFriendToCategoryFunc::kCode,
    CRZDeleteFriendFromCategoryFunc::kCode,
    CRZMoveFriendCategoryFunc::kCode,
    CRZAddCategoryFunc::kCode,
    CRZDeleteCategoryFunc::kCode,
    CRZChangeCategoryNameFunc::kCode,
    CRZChangeCategoryPropertyFunc::kCode,
    CRZChangeCategoryAllowTypeFunc::kCode,
    CRZSendNoteMsgFunc::kCode,
    CRZSendNoteInfoFunc::kCode,
    CRZProcessNoteFunc::kCode,
    CRZAppendRejectedUserFunc::kCode,
    CRZRemoveRejectedUserFunc::kCode,
    CRZLogoutMessengerFunc::kCode,
    CRZLogoutAuthFunc::kCode,
};

} // namespace

void RZAccountStateStore::Rebase(const RZWorld& base, const std::string& worldFile)
{
    if (worldFile.empty()) {
        m_file = RZStateFile("demo-world.state");
    } else {
        std::error_code error;
        const fs::path absolute = fs::absolute(worldFile, error);
        const std::string key = error ? worldFile : absolute.lexically_normal().string();
        m_file = RZStateFile("world-" + HexOf(RZHash64(key.data(), key.size())) + ".state");
    }
    m_fingerprint = 0;
    m_written.clear();
    if (!IsCoreStorageOnDisk())
        return; // nothing is kept: the world need not be known
    // The fingerprint is the hash of the world's own frame (fingerprint 0); the world read
    // once serves both.
    RZKeptAccount kept = KeptOf(base, 0);
    m_fingerprint = FingerprintOf(RZStateFile::Frame(kept));
    kept.fingerprint = m_fingerprint;
    // A world nobody changed needs no file.
    m_written = RZStateFile::Frame(kept);
}

RZStateRead RZAccountStateStore::Load(RZWorld& world, fs::path& aside)
{
    RZKeptAccount kept;
    const RZStateRead read = m_file.Read(kept, aside);
    if (read != RZStateRead::Read)
        return read;
    if (kept.fingerprint != m_fingerprint || kept.loginId != world.m_loginId || kept.serial != world.m_serial) {
        std::fprintf(stderr, "messenger core: %s was kept for another version of the world; starting from the world\n",
            m_file.Path().c_str());
        return RZStateRead::Missing;
    }
    Apply(kept, world);
    m_written = RZStateFile::Frame(kept);
    return RZStateRead::Read;
}

std::vector<uint8_t> RZAccountStateStore::Snapshot(const RZWorld& world) const
{
    RZKeptAccount kept = KeptOf(world, m_fingerprint);
    return RZStateFile::Frame(kept);
}

bool RZAccountStateStore::Write(std::vector<uint8_t> frame)
{
    if (frame == m_written)
        return true;
    if (!m_file.Write(frame))
        return false;
    m_written = std::move(frame);
    return true;
}

bool MayChangeKeptState(uint32_t code)
{
    return std::find(std::begin(kStateChangingCodes), std::end(kStateChangingCodes), code)
        != std::end(kStateChangingCodes);
}

std::u16string DamagedStateNotice(const std::vector<fs::path>& asides)
{
    std::u16string text = u"저장해 둔 데모 상태 파일이 손상되어 처음 상태로 시작합니다.";
    bool listed = false;
    for (const fs::path& aside : asides) {
        if (aside.empty())
            continue;
        if (!listed)
            text += u"\n손상된 파일은 다음 위치에 보관했습니다:";
        listed = true;
        text += u"\n" + os::Utf8ToUtf16(aside.string());
    }
    return text;
}

std::u16string UnsavedStateNotice(const fs::path& file)
{
    return u"데모 상태를 저장하지 못해 이번에 바꾼 내용이 다음 실행에 남지 않습니다.\n저장하려던 파일:\n"
        + os::Utf8ToUtf16(file.string());
}

// The stand-in's side: reading at the start, writing after the requests that change
// what is kept, telling the user at the messenger login.

void CRZCoreStandIn::LoadKeptState()
{
    // With the world lock held: the families read theirs too.
    if (!IsCoreStorageOnDisk())
        return;
    fs::path aside;
    if (m_accountState.Load(m_world, aside) == RZStateRead::Damaged)
        TellDamagedAtNextLogin(aside);
    for (auto& family : m_families)
        family->LoadKept();
}

void CRZCoreStandIn::SaveKeptState()
{
    if (!IsCoreStorageOnDisk())
        return;
    {
        // One writer at a time, each writing the world as it is when its turn comes, so
        // that an older snapshot never replaces a newer one.
        std::lock_guard save(m_saveLock);
        std::vector<uint8_t> frame;
        {
            std::lock_guard lock(m_lock);
            frame = m_accountState.Snapshot(m_world);
        }
        if (!m_accountState.Write(std::move(frame)))
            TellUnsaved(m_accountState.File().Path());
    }
    for (auto& family : m_families)
        family->SaveKept();
}

void CRZCoreStandIn::TellAtNextLogin(std::u16string text)
{
    m_loginNotices.push_back(std::move(text));
}

void CRZCoreStandIn::TellDamagedAtNextLogin(fs::path aside)
{
    m_damagedFiles.push_back(std::move(aside));
}

void CRZCoreStandIn::TellUnsaved(const fs::path& file)
{
    std::u16string text = UnsavedStateNotice(file);
    std::lock_guard lock(m_lock);
    if (m_toldUnsaved)
        return;
    m_toldUnsaved = true;
    if (!m_messengerOnline) {
        m_loginNotices.push_back(std::move(text));
        return;
    }
    TellNow(text);
}

void CRZCoreStandIn::AfterAnswer(uint32_t code)
{
    if (MayChangeKeptState(code))
        SaveKeptState();
    if (code != CRZLoginMessengerFunc::kCode)
        return;
    std::u16string text;
    {
        std::lock_guard lock(m_lock);
        if (!m_messengerOnline)
            return;
        if (!m_damagedFiles.empty())
            text = DamagedStateNotice(m_damagedFiles);
        for (const std::u16string& notice : m_loginNotices)
            text += (text.empty() ? u"" : u"\n\n") + notice;
        m_damagedFiles.clear();
        m_loginNotices.clear();
    }
    // After the login's own events: one box for whatever the user has to be told.
    if (!text.empty())
        TellNow(text);
    for (auto& family : m_families)
        family->MessengerLoggedIn();
}

} // namespace zqcore
