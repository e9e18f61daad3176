#include "shell/options.h"

#include "client/client.h"
#include "os/base/atomic_file.h"
#include "os/base/paths.h"
#include "os/base/thread_annotations.h"
#include "os/text/encoding.h"
#include "os/ui/system.h"
#include "os/ui/window.h"
#include "platform/app_util.h"
#include "platform/packet.h"
#include "shell/app_utilities.h"
#include "shell/registry_functions.h"
#include "shell/shortcuts.h"

#include <filesystem>
#include <vector>

namespace {

constexpr uint32_t kOldestConfigVersion = 102;
constexpr uint32_t kStringLimit = 255;
constexpr size_t kConfigFileLimit = 1 << 20; // an options file is a few hundred bytes
constexpr char16_t kRunKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char16_t kRunValue[] = u"ZelvoQuil";
constexpr char kAutostartFile[] = "zelvoquil.desktop";

// The options held in memory. Nothing is called out of this file while the lock is held:
// the core, the registry and the files are reached with a copy, after it is released.
struct Options {
    os::Mutex lock;
    uint32_t flags[kOptionFlagCount] GUARDED_BY(lock) {};
    int32_t ints[kOptionIntCount] GUARDED_BY(lock) {};
    std::u16string strings[kOptionStringCount] GUARDED_BY(lock);
    uint32_t extraWord GUARDED_BY(lock) { 0 };
};

Options& State()
{
    static Options options;
    return options;
}

void ResetDefaultsLocked(Options& o) REQUIRES(o.lock)
{
    for (int i = 0; i < kOptionFlagCount; ++i)
        o.flags[i] = 1;
    for (int i : { 1, 2, 19, 22, 25, 26, 27, 29 })
        o.flags[i] = 0;
    const int32_t ints[kOptionIntCount] = { 2, 5, 2, 1, 1, 30000 };
    std::copy(std::begin(ints), std::end(ints), o.ints);
}

// The core's local configuration keys of the options kept there.
int LocalConfigKeyOfFlag(int index)
{
    switch (index) {
    case kOptionChatHistory: return 2;
    case kOptionCoreKey4: return 4;
    case kOptionShowNews: return 9;
    default: return 0;
    }
}

int LocalConfigKeyOfString(int index)
{
    constexpr int keys[kOptionStringCount] = { 3, 1, 8, 7 };
    return index >= 0 && index < kOptionStringCount ? keys[index] : 0;
}

std::u16string GetLocalConfig(int key)
{
    char16_t value[1024] {};
    if (!CRZClient::GetInstance().GetLocalConfig(static_cast<uint32_t>(key), value))
        return {};
    return value;
}

// Fields a version added come at the end of their group.
int FlagCount(uint32_t version)
{
    return version >= 106 ? 31 : version >= 105 ? 30 : version >= 104 ? 29 : version >= 103 ? 28 : 27;
}

std::u16string ProgramPath()
{
    return GetModulePath();
}

std::filesystem::path AutostartFile()
{
    return os::UserFolderPath(os::UserFolder::Autostart) / kAutostartFile;
}

void WriteAutoStart()
{
    const std::u16string program = ProgramPath();
    if (program.empty())
        return;
    const std::u16string quoted = u"\"" + program + u"\"";
    RegWriteTyped(os::RegistryRoot::CurrentUser, kRunKey, kRunValue, os::RegistryType::String, quoted.c_str(),
        static_cast<uint32_t>((quoted.size() + 1) * sizeof(char16_t)));
    // The desktop starts what its autostart folder names.
    const std::u16string link = os::Utf8ToUtf16(AutostartFile().string());
    CreateShellShortcut(program.c_str(), link.c_str(), nullptr, nullptr, nullptr, 0);
}

void RemoveAutoStart()
{
    RegDeleteValueOf(os::RegistryRoot::CurrentUser, kRunKey, kRunValue);
    std::error_code error;
    std::filesystem::remove(AutostartFile(), error);
}

} // namespace

void ResetOptionDefaults()
{
    Options& o = State();
    os::MutexLock hold(o.lock);
    ResetDefaultsLocked(o);
}

// The options kept by the core are not held in memory, so the options lock is not held
// across their core calls: a slow core never stalls readers of the others.
bool GetOptionFlag(int index)
{
    if (index < 0 || index >= kOptionFlagCount)
        return false;
    if (const int key = LocalConfigKeyOfFlag(index))
        return GetLocalConfig(key).starts_with(u'1');
    if (index == kOptionAcceptFriendRequests)
        return CRZClient::GetInstance().GetConfig8() == 3;
    Options& o = State();
    os::MutexLock hold(o.lock);
    return o.flags[index] != 0;
}

void SetOptionFlag(int index, uint32_t value)
{
    if (index < 0 || index >= kOptionFlagCount)
        return;
    if (const int key = LocalConfigKeyOfFlag(index)) {
        CRZClient::GetInstance().ChangeLocalConfig(static_cast<uint32_t>(key), value ? u"1" : u"0");
        return;
    }
    if (index == kOptionAcceptFriendRequests) {
        CRZClient::GetInstance().ChangeConfig8(value ? 3 : 1);
        return;
    }
    Options& o = State();
    os::MutexLock hold(o.lock);
    o.flags[index] = value;
}

int32_t GetOptionInt(int index)
{
    if (index == kOptionNoteReception)
        return static_cast<int32_t>(CRZClient::GetInstance().GetConfig2());
    if (index == kOptionGameInviteReception)
        return static_cast<int32_t>(CRZClient::GetInstance().GetConfig4());
    if (index < 0 || index >= kOptionIntCount)
        return 0;
    Options& o = State();
    os::MutexLock hold(o.lock);
    return o.ints[index];
}

void SetOptionInt(int index, int32_t value)
{
    if (index == kOptionNoteReception) {
        CRZClient::GetInstance().ChangeConfig2(static_cast<uint32_t>(value));
        return;
    }
    if (index == kOptionGameInviteReception) {
        CRZClient::GetInstance().ChangeConfig4(static_cast<uint32_t>(value));
        return;
    }
    if (index < 0 || index >= kOptionIntCount)
        return;
    Options& o = State();
    os::MutexLock hold(o.lock);
    o.ints[index] = value;
}

void GetOptionString(std::u16string& out, int index)
{
    const int key = LocalConfigKeyOfString(index);
    out = key ? GetLocalConfig(key) : std::u16string();
}

void SetOptionString(int index, const char16_t* text)
{
    const int key = LocalConfigKeyOfString(index);
    if (!key)
        return;
    CRZClient::GetInstance().ChangeLocalConfig(static_cast<uint32_t>(key), text ? text : u"");
    // Kept for the options file too (LoadConfigFile hands it back).
    Options& o = State();
    os::MutexLock hold(o.lock);
    o.strings[index] = std::u16string(text ? text : u"").substr(0, kStringLimit);
}

uint32_t GetOptionExtraWord()
{
    Options& o = State();
    os::MutexLock hold(o.lock);
    return o.extraWord;
}

void SetOptionExtraWord(uint32_t value)
{
    Options& o = State();
    os::MutexLock hold(o.lock);
    o.extraWord = value;
}

void RaiseOptionExtraWord()
{
    SetOptionExtraWord(1);
}

namespace {

// Replaces the options held in memory with the file's (the defaults when it is not one).
bool ParseConfigLocked(Options& o, const uint8_t* data, size_t size) REQUIRES(o.lock)
{
    ResetDefaultsLocked(o);
    CSPacketReader reader;
    if (!data || !UnpackPacketFile(data, size, reader))
        return false;
    const uint32_t version = reader.ReadDword();
    if (version < kOldestConfigVersion)
        return false;
    const int flagCount = FlagCount(version);
    for (int i = 0; i < flagCount; ++i)
        o.flags[i] = reader.ReadByte();
    const int intCount = version >= 104 ? 6 : 5;
    for (int i = 0; i < intCount; ++i)
        o.ints[i] = static_cast<int32_t>(reader.ReadDword());
    const int stringCount = version >= 106 ? 4 : 2;
    for (int i = 0; i < stringCount; ++i) {
        char16_t text[kStringLimit + 1];
        reader.ReadString(text, kStringLimit + 1);
        o.strings[i] = text;
    }
    o.flags[kOptionCleared] = 0;
    return true;
}

} // namespace

bool ReadConfigFileBytes(const uint8_t* data, size_t size)
{
    Options& o = State();
    os::MutexLock hold(o.lock);
    return ParseConfigLocked(o, data, size);
}

void LoadConfigFile()
{
    std::u16string path = GetUserDataPath(u"Config.cfg");
    std::error_code error;
    if (!std::filesystem::exists(os::Utf16ToUtf8(path), error))
        path = GetModulePath(nullptr, u"Config.cfg");
    std::vector<uint8_t> bytes;
    const bool read = os::ReadWholeFile(os::Utf16ToUtf8(path), bytes, kConfigFileLimit);
    Options& o = State();
    std::u16string strings[kOptionStringCount];
    bool parsed = false;
    bool autoStart = false;
    {
        os::MutexLock hold(o.lock);
        parsed = ParseConfigLocked(o, read ? bytes.data() : nullptr, bytes.size());
        autoStart = o.flags[kOptionAutoStart] != 0;
        std::copy(std::begin(o.strings), std::end(o.strings), std::begin(strings));
    }
    if (!parsed)
        SetAutoStart(autoStart);
    // The folders and dates the file keeps go to a core that holds none of its own (it
    // forgets its local configuration between runs).
    for (int i = 0; i < kOptionStringCount; ++i) {
        const int key = LocalConfigKeyOfString(i);
        if (!strings[i].empty() && GetLocalConfig(key).empty())
            CRZClient::GetInstance().ChangeLocalConfig(static_cast<uint32_t>(key), strings[i].c_str());
    }
}

void SaveConfigFile()
{
    Options& o = State();
    CSPacketWriter writer;
    bool autoStart = false;
    {
        os::MutexLock hold(o.lock);
        writer.WriteDword(kConfigFileVersion);
        for (uint32_t flag : o.flags)
            writer.WriteByte(static_cast<uint8_t>(flag));
        for (int32_t value : o.ints)
            writer.WriteDword(static_cast<uint32_t>(value));
        for (const std::u16string& text : o.strings)
            writer.WriteString(std::u16string_view(text).substr(0, kStringLimit));
        autoStart = o.flags[kOptionAutoStart] != 0;
    }
    writer.Pack(true, false, false);
    SetAutoStart(autoStart);
    SavePacketFile(GetUserDataPath(u"Config.cfg"), writer);
}

void SetAutoStart(bool on)
{
    if (on)
        WriteAutoStart();
    else
        RemoveAutoStart();
}

bool SyncAutoStart()
{
    char16_t value[256] {};
    const bool existed
        = RegReadTyped(os::RegistryRoot::CurrentUser, kRunKey, kRunValue, os::RegistryType::String, value, 512);
    SetAutoStart(existed);
    return existed;
}

bool IsFullScreenAppActive()
{
    char16_t mode[256] {};
    if (CRZClient::GetInstance().GetSessionValue(u"FullScreenMode", mode) && mode[0] == u'1')
        return true;
    os::WindowId root = os::GetForegroundWindow();
    while (root && os::GetParent(root))
        root = os::GetParent(root);
    if (!root || !os::IsWindow(root))
        return false;
    const std::vector<os::MonitorInfo> monitors = os::GetMonitors();
    if (monitors.empty())
        return false;
    const os::Rect window = os::GetWindowRect(root);
    const os::Rect& desktop = monitors.front().full;
    return window.Width() >= desktop.Width() && window.Height() >= desktop.Height();
}

namespace {

constexpr RZOptionBinding kEnd { -1, 0, nullptr };
using K = RZOptionBinding::Kind;

constexpr RZOptionBinding kGeneralPage[] = {
    { 23, K::kCheckBox, u"chk_autostart" },
    { 2, K::kCheckBox, u"chk_autohide" },
    { 22, K::kCheckBox, u"chk_autologin" },
    { 26, K::kCheckBox, u"chk_topwindow" },
    { 20, K::kCheckBox, u"chk_autoaway" },
    { 1, K::kNumberEdit, u"edit_awaytime" },
    { 0, K::kCheckBox, u"chk_showoffline" },
    { 27, K::kCheckBox, u"chk_listupward" },
    { 29, K::kCheckBox, u"chk_noanimation" },
    kEnd,
};
constexpr RZOptionBinding kEmptyPage[] = { kEnd };
constexpr RZOptionBinding kPrivacyPage[] = {
    { 3, K::kRadioGroup, u"rg_note" },
    { 4, K::kRadioGroup, u"rg_gameinvite" },
    { 25, K::kCheckBox, u"chk_friendrequest" },
    kEnd,
};
constexpr RZOptionBinding kFilesPage[] = {
    { 1, K::kFolderEdit, u"edit_recvfolder" },
    { 19, K::kCheckBox, u"chk_chathistory" },
    { 0, K::kFolderEdit, u"edit_histfolder" },
    kEnd,
};
constexpr RZOptionBinding kNotificationPage[] = {
    { kOptionLoginMessage, K::kCheckBox, u"chk_login_msg" },
    { kOptionLoginSound, K::kCheckBox, u"chk_login_sound" },
    { kOptionGameMessage, K::kCheckBox, u"chk_game_msg" },
    { kOptionGameSound, K::kCheckBox, u"chk_game_sound" },
    { kOptionChatMessage, K::kCheckBox, u"chk_chat_msg" },
    { kOptionChatSound, K::kCheckBox, u"chk_chat_sound" },
    { kOptionNoteMessage, K::kCheckBox, u"chk_note_msg" },
    { kOptionNoteSound, K::kCheckBox, u"chk_note_sound" },
    { kOptionGuildMessage, K::kCheckBox, u"chk_guild_msg" },
    { kOptionGuildSound, K::kCheckBox, u"chk_guild_sound" },
    { kOptionBirthdayMessage, K::kCheckBox, u"chk_birthday_msg" },
    { kOptionBirthdaySound, K::kCheckBox, u"chk_birthday_sound" },
    { kOptionLevelUpMessage, K::kCheckBox, u"chk_levelup_msg" },
    { kOptionLevelUpSound, K::kCheckBox, u"chk_levelup_sound" },
    { kOptionGiftMessage, K::kCheckBox, u"chk_gift_msg" },
    { kOptionGiftSound, K::kCheckBox, u"chk_gift_sound" },
    kEnd,
};
constexpr const RZOptionBinding* kPages[kOptionBindingPageCount]
    = { kGeneralPage, kEmptyPage, nullptr, kPrivacyPage, kFilesPage, kNotificationPage };

} // namespace

const RZOptionBinding* GetOptionBindings(int page)
{
    return page >= 0 && page < kOptionBindingPageCount ? kPages[page] : nullptr;
}
