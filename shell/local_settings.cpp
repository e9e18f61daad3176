#include "shell/local_settings.h"

#include "os/base/paths.h"
#include "os/base/thread_annotations.h"
#include "os/registry/registry.h"
#include "os/shell/data_protection.h"
#include "os/text/encoding.h"
#include "os/text/format.h"
#include "os/ui/system.h"
#include "platform/packet.h"
#include "shell/registry_functions.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

constexpr uint32_t kStringLimit = 1023;

struct LocalSettings {
    uint32_t saveId { 0 };
    os::Rect rects[2];
    int32_t ints[3] {};
    std::u16string strings[2];
    RZLogFontA font;
    uint8_t secondFlag { 1 };
    std::u16string extra;
    int32_t paneHeight { 0 };
    os::Rect noteBox;
    std::u16string downloadFolder;
    os::Rect noteWindow;
};

// Nothing outside this file is reached under the lock: the display, the files, the sealing
// key and the registry are reached with a copy of the settings, after it is released.
struct State {
    os::Mutex lock;
    LocalSettings values GUARDED_BY(lock);
};

State& GetState()
{
    static State state;
    return state;
}

// Runs the function on the settings under their lock.
template <class Function> auto Locked(Function function)
{
    State& state = GetState();
    os::MutexLock hold(state.lock);
    return function(state.values);
}

// Changes the settings through a copy made and stored under the lock; the change runs
// without it.
template <class Change> void ChangedCopy(Change change)
{
    LocalSettings s = Locked([](const LocalSettings& values) { return values; });
    change(s);
    Locked([&](LocalSettings& values) { values = std::move(s); });
}

void PutLE32(uint8_t* at, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

int32_t GetLE32(const uint8_t* at)
{
    return static_cast<int32_t>(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

os::Rect Centred(const os::Rect& work, int width, int height)
{
    const int left = (work.right - width) / 2;
    const int top = (work.bottom - height) / 2;
    return { left, top, left + width, top + height };
}

void ResetToDefaults(LocalSettings& s)
{
    s.font = RZLogFontA {};
    s.font.height = 12;
    const std::string face = os::Utf16ToAnsi(u"돋움");
    std::memcpy(s.font.faceName, face.data(), std::min(face.size(), sizeof s.font.faceName - 1));
    s.saveId = 0;
    s.ints[0] = 0;
    s.ints[1] = 0;
    s.ints[2] = 1;
    s.paneHeight = 400;
    const std::vector<os::MonitorInfo> monitors = os::GetMonitors();
    const os::Rect work = monitors.empty() ? os::Rect {} : monitors.front().work;
    s.noteBox = Centred(work, 750, 450);
    s.noteWindow = Centred(work, 360, 249);
    // The documents folder is made when missing; the download folder itself when a file
    // first goes there.
    os::EnsureUserFolder(os::UserFolder::Documents);
    s.downloadFolder = ProgramDocumentsFolder();
}

// Received files never land relative to whatever the working folder is: a download
// folder is a full path, or empty for the core's own default.
bool IsUsableDownloadFolder(std::u16string_view folder)
{
    return folder.empty() || folder.front() == u'/';
}

void ReadRect(CSPacketReader& reader, os::Rect& rect)
{
    rect.left = static_cast<int32_t>(reader.ReadDword());
    rect.top = static_cast<int32_t>(reader.ReadDword());
    rect.right = static_cast<int32_t>(reader.ReadDword());
    rect.bottom = static_cast<int32_t>(reader.ReadDword());
}

void WriteRect(CSPacketWriter& writer, const os::Rect& rect)
{
    for (int value : { rect.left, rect.top, rect.right, rect.bottom })
        writer.WriteDword(static_cast<uint32_t>(value));
}

std::u16string ReadText(CSPacketReader& reader)
{
    char16_t text[kStringLimit + 1];
    reader.ReadString(text, kStringLimit + 1);
    return text;
}

std::u16string_view Limited(const std::u16string& text)
{
    return std::u16string_view(text).substr(0, kStringLimit);
}

} // namespace

void RZLogFontA::ToBytes(uint8_t* out) const
{
    int at = 0;
    for (int32_t value : { height, width, escapement, orientation, weight }) {
        PutLE32(out + at, value);
        at += 4;
    }
    for (uint8_t value :
        { italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily })
        out[at++] = value;
    std::memcpy(out + at, faceName, sizeof faceName);
}

RZLogFontA RZLogFontA::FromBytes(const uint8_t* bytes)
{
    RZLogFontA font;
    int32_t* numbers[] = { &font.height, &font.width, &font.escapement, &font.orientation, &font.weight };
    for (int i = 0; i < 5; ++i)
        *numbers[i] = GetLE32(bytes + 4 * i);
    uint8_t* small[] = { &font.italic, &font.underline, &font.strikeOut, &font.charSet, &font.outPrecision,
        &font.clipPrecision, &font.quality, &font.pitchAndFamily };
    for (int i = 0; i < 8; ++i)
        *small[i] = bytes[20 + i];
    std::memcpy(font.faceName, bytes + 28, sizeof font.faceName);
    font.faceName[sizeof font.faceName - 1] = 0;
    return font;
}

void LogFontAToW(const RZLogFontA& in, RZLogFontW& out)
{
    static_cast<RZLogFontNumbers&>(out) = in;
    const std::u16string face
        = os::AnsiToUtf16(std::string_view(in.faceName, strnlen(in.faceName, sizeof in.faceName)));
    const size_t n = std::min<size_t>(face.size(), 31);
    std::copy_n(face.begin(), n, out.faceName);
    std::fill(out.faceName + n, std::end(out.faceName), u'\0');
}

void LogFontWToA(const RZLogFontW& in, RZLogFontA& out)
{
    static_cast<RZLogFontNumbers&>(out) = in;
    size_t length = 0;
    while (length < 32 && in.faceName[length])
        ++length;
    const std::string face = os::Utf16ToAnsi(std::u16string_view(in.faceName, length));
    // Cut to 31 bytes without splitting a double-byte character.
    size_t n = 0;
    while (n < face.size()) {
        const size_t step = static_cast<uint8_t>(face[n]) >= 0x81 && n + 1 < face.size() ? 2 : 1;
        if (n + step > 31)
            break;
        n += step;
    }
    std::memcpy(out.faceName, face.data(), n);
    std::fill(out.faceName + n, std::end(out.faceName), '\0');
}

void ResetLocalSettings()
{
    ChangedCopy(ResetToDefaults);
}

void ClearLocalSettings()
{
    Locked([](LocalSettings& values) { values = LocalSettings {}; });
}

namespace {

// Reads the stored value over the settings: the defaults for a value that is not one.
void ReadValue(LocalSettings& s, const uint8_t* data, size_t size)
{
    if (!data || size > kLocalSettingsValueLimit) {
        ResetToDefaults(s);
        return;
    }
    // A block that does not unpack counts as no value: the defaults.
    CSPacketReader reader;
    uint32_t consumed = 0;
    if (!reader.Unpack(data, &consumed, 0, size)) {
        ResetToDefaults(s);
        return;
    }
    const uint32_t version = reader.ReadDword();
    if (version > kLocalSettingsVersion) {
        ResetToDefaults(s);
        return;
    }
    s.saveId = reader.ReadByte();
    ReadRect(reader, s.rects[0]);
    ReadRect(reader, s.rects[1]);
    for (int32_t& value : s.ints)
        value = static_cast<int32_t>(reader.ReadDword());
    s.strings[0] = ReadText(reader);
    std::u16string sealed;
    reader.ReadString(sealed);
    if (sealed.empty() || !os::UnprotectText(sealed, s.strings[1]))
        s.strings[1].clear();
    if (s.strings[1].size() > kStringLimit)
        s.strings[1].resize(kStringLimit);
    uint8_t font[RZLogFontA::kStoredSize];
    s.font.ToBytes(font);
    uint32_t length = sizeof font;
    reader.ReadBytes(font, &length);
    s.font = RZLogFontA::FromBytes(font);
    if (version >= 108) {
        s.secondFlag = reader.ReadByte();
        s.extra = ReadText(reader);
    }
    if (version >= 109)
        s.paneHeight = static_cast<int32_t>(reader.ReadDword());
    if (version >= 110)
        ReadRect(reader, s.noteBox);
    if (version >= 111) {
        std::u16string folder = ReadText(reader);
        if (IsUsableDownloadFolder(folder))
            s.downloadFolder = std::move(folder);
    }
    if (version >= 112)
        ReadRect(reader, s.noteWindow);
}

} // namespace

void ReadLocalSettingsValue(const uint8_t* data, size_t size)
{
    ChangedCopy([&](LocalSettings& s) { ReadValue(s, data, size); });
}

void LoadLocalSettings()
{
    uint8_t value[kLocalSettingsValueLimit];
    uint32_t size = sizeof value;
    os::RegistryType type {};
    const bool read = os::RegistryStore(os::RegistryRoot::CurrentUser)
                          .QueryValue(kLocalSettingsKey, kLocalSettingsValue, &type, value, &size)
        && type == os::RegistryType::Binary;
    ReadLocalSettingsValue(read ? value : nullptr, read ? size : 0);
}

namespace {

// The optional long texts, in the order in which a value too large for the limit leaves
// them out. The login id is never left out.
enum class LeftOut { Nothing, Extra, ExtraAndPassword, ExtraPasswordAndFolder };

bool Pack(const LocalSettings& s, LeftOut leftOut, CSPacketWriter& writer)
{
    const bool withExtra = leftOut == LeftOut::Nothing;
    const bool withPassword = leftOut <= LeftOut::Extra;
    const bool withFolder = leftOut <= LeftOut::ExtraAndPassword;
    writer.WriteDword(kLocalSettingsVersion);
    writer.WriteByte(static_cast<uint8_t>(s.saveId));
    WriteRect(writer, s.rects[0]);
    WriteRect(writer, s.rects[1]);
    for (int32_t value : s.ints)
        writer.WriteDword(static_cast<uint32_t>(value));
    writer.WriteString(Limited(s.strings[0]));
    // Sealed, never in the clear; when no key can be had the password is not kept.
    const bool password = withPassword && !s.strings[1].empty();
    writer.WriteString(password ? os::ProtectText(Limited(s.strings[1])) : std::u16string());
    uint8_t font[RZLogFontA::kStoredSize];
    s.font.ToBytes(font);
    writer.WriteBytes(font, sizeof font);
    writer.WriteByte(s.secondFlag);
    writer.WriteString(withExtra ? Limited(s.extra) : std::u16string_view());
    writer.WriteDword(static_cast<uint32_t>(s.paneHeight));
    WriteRect(writer, s.noteBox);
    writer.WriteString(withFolder ? Limited(s.downloadFolder) : std::u16string_view());
    WriteRect(writer, s.noteWindow);
    return writer.Pack(true, true, true) && writer.GetPackedSize() <= kLocalSettingsValueLimit;
}

} // namespace

void SaveLocalSettings()
{
    const LocalSettings settings = Locked([](const LocalSettings& values) { return values; });
    // A value larger than the limit would not be read back, and every setting would be
    // lost: long texts are left out until the block fits. When even that does not fit,
    // the value stored before stays.
    for (LeftOut leftOut :
        { LeftOut::Nothing, LeftOut::Extra, LeftOut::ExtraAndPassword, LeftOut::ExtraPasswordAndFolder }) {
        CSPacketWriter writer;
        if (Pack(settings, leftOut, writer)) {
            RegWriteTyped(os::RegistryRoot::CurrentUser, kLocalSettingsKey, kLocalSettingsValue,
                os::RegistryType::Binary, writer.GetPackedData(), writer.GetPackedSize());
            return;
        }
    }
}

uint32_t GetLocalFlag(int index)
{
    return Locked([&](LocalSettings& s) { return index == 0 ? s.saveId : 0; });
}

void SetLocalFlag(int index, uint32_t value)
{
    Locked([&](LocalSettings& s) {
        if (index == 0)
            s.saveId = value;
    });
}

void GetLocalRect(os::Rect& out, int index)
{
    Locked([&](LocalSettings& s) { out = index == 0 || index == 1 ? s.rects[index] : os::Rect {}; });
}

void SetLocalRect(int index, int left, int top, int right, int bottom)
{
    Locked([&](LocalSettings& s) {
        if (index == 0 || index == 1)
            s.rects[index] = { left, top, right, bottom };
    });
}

int32_t GetLocalInt(int index)
{
    return Locked([&](LocalSettings& s) { return index >= 0 && index < 3 ? s.ints[index] : 0; });
}

void SetLocalInt(int index, int32_t value)
{
    Locked([&](LocalSettings& s) {
        if (index >= 0 && index < 3)
            s.ints[index] = value;
    });
}

void GetLocalString(std::u16string& out, int index)
{
    Locked([&](LocalSettings& s) { out = index == 0 || index == 1 ? s.strings[index] : std::u16string(); });
}

void SetLocalString(int index, const char16_t* text)
{
    Locked([&](LocalSettings& s) {
        if (index == 0 || index == 1)
            s.strings[index] = text ? text : u"";
    });
}

void GetChatFont(int index, RZLogFontW& out)
{
    Locked([&](LocalSettings& s) {
        if (index == 0)
            LogFontAToW(s.font, out);
    });
}

void SetChatFont(int index, const RZLogFontW& font)
{
    Locked([&](LocalSettings& s) {
        if (index == 0)
            LogFontWToA(font, s.font);
    });
}

int32_t GetLocalValue()
{
    return Locked([&](LocalSettings& s) { return s.paneHeight; });
}

void SetLocalValue(int32_t height)
{
    Locked([&](LocalSettings& s) { s.paneHeight = height; });
}

uint8_t GetLocalByte()
{
    return Locked([&](LocalSettings& s) { return s.secondFlag; });
}

void SetLocalByte(uint8_t value)
{
    Locked([&](LocalSettings& s) { s.secondFlag = value; });
}

void GetLocalExtraString(std::u16string& out)
{
    Locked([&](LocalSettings& s) { out = s.extra; });
}

void SetLocalExtraString(const char16_t* text)
{
    Locked([&](LocalSettings& s) { s.extra = text ? text : u""; });
}

void GetNoteBoxRect(os::Rect& out)
{
    Locked([&](LocalSettings& s) { out = s.noteBox; });
}

void SetNoteBoxRect(int left, int top, int right, int bottom)
{
    Locked([&](LocalSettings& s) { s.noteBox = { left, top, right, bottom }; });
}

void GetNoteWindowRect(os::Rect& out)
{
    Locked([&](LocalSettings& s) { out = s.noteWindow; });
}

void SetNoteWindowRect(int left, int top, int right, int bottom)
{
    Locked([&](LocalSettings& s) { s.noteWindow = { left, top, right, bottom }; });
}

std::u16string ProgramDocumentsFolder()
{
    return os::Format(u"%s/젤보 퀼", os::Utf8ToUtf16(os::UserFolderPath(os::UserFolder::Documents).string()).c_str());
}

void GetDownloadFolder(std::u16string& out)
{
    Locked([&](LocalSettings& s) { out = s.downloadFolder; });
}

void SetDownloadFolder(const char16_t* text)
{
    const std::u16string folder = text ? text : u"";
    if (IsUsableDownloadFolder(folder))
        Locked([&](LocalSettings& s) { s.downloadFolder = folder; });
}
