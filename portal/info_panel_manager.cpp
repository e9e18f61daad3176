#include "portal/info_panel_manager.h"

#include "client/region_table.h"
#include "os/base/atomic_file.h"
#include "os/text/ascii.h"
#include "os/text/encoding.h"
#include "platform/crc.h"
#include "portal/portal_download.h"
#include "portal/process_instance.h"
#include "shell/app_utilities.h"

#include <utility>

namespace {

constexpr std::string_view kSeparatorLine = "!@#$FileEnd!@#$";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view TrimEnd(std::string_view line)
{
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    return line;
}

// The lines of the code page; most are plain ASCII and skip the converter.
std::u16string AnsiLine(std::string_view bytes)
{
    for (unsigned char c : bytes)
        if (c >= 0x80)
            return os::AnsiToUtf16(bytes);
    return std::u16string(bytes.begin(), bytes.end());
}

std::u16string Cut(std::u16string text)
{
    if (text.size() >= CRZInfoPanelEntry::kTextCapacity)
        text.resize(CRZInfoPanelEntry::kTextCapacity - 1);
    return text;
}

int32_t DecimalLine(std::string_view line)
{
    return os::ParseLong(AnsiLine(line));
}

} // namespace

// --- the update thread ---

CRZInfoPanelUpdateThread::CRZInfoPanelUpdateThread(
    CRZInfoPanelManager* owner, std::u16string listUrl, std::filesystem::path cacheFile)
    : CRZThreadBase("InfoPanelUpdate")
    , m_owner(owner)
    , m_listUrl(std::move(listUrl))
    , m_cacheFile(std::move(cacheFile))
{
}

CRZInfoPanelUpdateThread::~CRZInfoPanelUpdateThread()
{
    Stop();
}

int CRZInfoPanelUpdateThread::Run()
{
    if (!m_owner)
        return 0;
    for (;;) {
        RunCycle();
        if (WaitForStop(kIntervalMs))
            return 0;
    }
}

void CRZInfoPanelUpdateThread::RunCycle()
{
    std::string buffer;
    if (Download(m_listUrl, buffer)) {
        const uint32_t crc = Crc32(0, buffer.data(), buffer.size());
        if (!m_accepted || crc != m_crc) {
            if (Accept(buffer, crc))
                SaveCache(buffer); // when it fails, the notices are shown anyway
        }
        return;
    }
    if (m_accepted || IsStopRequested())
        return;
    // Nothing shown yet: the cache, never mixed with what this cycle fetched.
    std::string cached;
    if (LoadCache(cached))
        Accept(cached, Crc32(0, cached.data(), cached.size()));
}

bool CRZInfoPanelUpdateThread::Accept(std::string_view bytes, uint32_t crc)
{
    RZInfoPanelCategories map;
    if (!Parse(bytes, map))
        return false;
    m_owner->ReplaceEntries(map);
    m_crc = crc;
    m_accepted = true;
    return true;
}

void CRZInfoPanelUpdateThread::LoadCacheAtStart()
{
    std::string cached;
    if (m_owner && LoadCache(cached))
        Accept(cached, Crc32(0, cached.data(), cached.size()));
}

bool CRZInfoPanelUpdateThread::Download(const std::u16string& listUrl, std::string& buffer)
{
    buffer.clear();
    std::string list;
    if (!FetchUrl(list, listUrl, kMaxListBytes))
        return false;
    bool fetched = false;
    std::string file;
    for (size_t start = 0, end; (end = list.find('\n', start)) != std::string::npos; start = end + 1) {
        // Lines may end in CR LF; a blank line names nothing.
        const std::string_view line = TrimEnd(std::string_view(list).substr(start, end - start));
        if (line.empty())
            continue;
        if (IsStopRequested() || !FetchUrl(file, AnsiLine(line))
            || buffer.size() + file.size() + kFileSeparator.size() > kMaxDownloadBytes)
            return false;
        buffer += file;
        buffer += kFileSeparator;
        fetched = true;
    }
    return fetched;
}

bool CRZInfoPanelUpdateThread::FetchUrl(std::string& buffer, std::u16string_view url, size_t maxBytes)
{
    buffer.clear();
    // The host begins two characters after the first "/" and ends before the next one.
    const size_t firstSlash = url.find(u'/');
    if (firstSlash == std::u16string_view::npos || firstSlash + 2 > url.size())
        return false;
    const size_t hostStart = firstSlash + 2;
    const size_t hostEnd = url.find(u'/', hostStart);
    const std::u16string_view host = url.substr(hostStart, hostEnd - hostStart);
    const std::u16string_view path = hostEnd == std::u16string_view::npos ? u"" : url.substr(hostEnd + 1);
    if (host.empty())
        return false;
    const bool secure = url.size() >= 6 && os::AsciiEqualNoCase(url.substr(0, 6), u"https:");
    std::u16string full = secure ? u"https://" : u"http://";
    full += host;
    full += u'/';
    full += path;
    return DownloadBody(m_transfer, full, { maxBytes, 10'000, 30'000 }, buffer);
}

bool CRZInfoPanelUpdateThread::Parse(std::string_view bytes, RZInfoPanelCategories& map)
{
    map.clear();
    enum State { kMarker, kCategory, kCount, kText, kLink, kIcon, kExtra1, kExtra2 };
    State state = kMarker;
    uint32_t category = 0;
    int32_t remaining = 0;
    size_t kept = 0;
    CRZInfoPanelEntry entry;
    for (size_t start = 0, end; (end = bytes.find('\n', start)) != std::string_view::npos; start = end + 1) {
        const std::string_view raw = bytes.substr(start, end - start);
        const std::string_view line = TrimEnd(raw);
        // The separator ends a notice file wherever it stands: a count larger than the
        // entries that follow never turns it, or the next file's lines, into entries.
        if (state != kMarker && line == kSeparatorLine) {
            state = kMarker;
            continue;
        }
        switch (state) {
        case kMarker:
            if (DecimalLine(line) != 1) {
                map.clear();
                return false;
            }
            state = kCategory;
            break;
        case kCategory:
            category = static_cast<uint32_t>(DecimalLine(line));
            state = kCount;
            break;
        case kCount:
            // A count below 1 announces no entries: the next line is a category again.
            remaining = DecimalLine(line);
            state = remaining > 0 ? kText : kCategory;
            break;
        case kText:
            entry.text = Cut(os::Utf8ToUtf16(raw)); // the one line kept as it came
            state = kLink;
            break;
        case kLink:
            entry.link = Cut(AnsiLine(line));
            state = kIcon;
            break;
        case kIcon:
            entry.iconType = DecimalLine(line);
            state = kExtra1;
            break;
        case kExtra1:
            entry.extra1 = Cut(AnsiLine(line));
            state = kExtra2;
            break;
        case kExtra2:
            entry.extra2 = Cut(AnsiLine(line));
            if (!entry.link.empty()) {
                map[category].push_back(entry);
                // The panel shows one notice at a time: a few hundred are plenty, and a
                // download of tiny entries must not fill the memory for the whole run.
                if (++kept == kMaxNotices)
                    return true;
            }
            state = --remaining > 0 ? kText : kCategory;
            break;
        }
    }
    return !map.empty();
}

bool CRZInfoPanelUpdateThread::SaveCache(std::string_view bytes)
{
    return os::WriteFileAtomically(m_cacheFile, bytes.data(), bytes.size());
}

bool CRZInfoPanelUpdateThread::LoadCache(std::string& buffer)
{
    buffer.clear();
    std::vector<uint8_t> bytes;
    if (!os::ReadWholeFile(m_cacheFile, bytes, kMaxDownloadBytes))
        return false;
    buffer.assign(bytes.begin(), bytes.end());
    return true;
}

// --- the manager ---

CRZInfoPanelManager& CRZInfoPanelManager::GetInstance()
{
    return RZProcessInstance<CRZInfoPanelManager>::Get([] {
        auto* made = new CRZInfoPanelManager(DefaultListUrl(), DefaultCacheFile());
        made->StartUpdates();
        return made;
    });
}

void CRZInfoPanelManager::ShutDownInstance()
{
    if (CRZInfoPanelManager* manager = RZProcessInstance<CRZInfoPanelManager>::IfMade())
        manager->StopUpdates();
}

std::u16string CRZInfoPanelManager::DefaultListUrl()
{
    return CRZRegionTable::GetInstance().GetPlatformBaseUrl() + u"/ZelvoQuil/HTML/quilnoticepanel.htm";
}

std::filesystem::path CRZInfoPanelManager::DefaultCacheFile()
{
    return std::filesystem::path(os::Utf16ToUtf8(GetUserDataPath(u"pnpfa.dat")));
}

CRZInfoPanelManager::CRZInfoPanelManager(std::u16string listUrl, std::filesystem::path cacheFile)
    : m_updates(this, std::move(listUrl), std::move(cacheFile))
{
    m_updates.LoadCacheAtStart();
}

CRZInfoPanelManager::~CRZInfoPanelManager()
{
    m_updates.Stop();
}

void CRZInfoPanelManager::InitStatusText()
{
    os::MutexLock hold(m_lock);
    m_status.text = u"로그인을 해 주세요";
}

void CRZInfoPanelManager::SetCategory(uint32_t code)
{
    os::MutexLock hold(m_lock);
    m_category = code;
    m_counter = 0;
}

void CRZInfoPanelManager::SetStatusText(std::u16string_view text, std::u16string_view link)
{
    // An empty text takes the status out of the rotation (SetStatusEntry does).
    CRZInfoPanelEntry entry;
    entry.text = Cut(std::u16string(text));
    entry.link = Cut(std::u16string(link));
    SetStatusEntry(entry);
}

void CRZInfoPanelManager::SetStatusEntry(const CRZInfoPanelEntry& entry)
{
    os::MutexLock hold(m_lock);
    if (entry.text.empty()) {
        m_statusOn = false;
        return;
    }
    m_status = entry;
    m_statusOn = true;
}

CRZInfoPanelEntry CRZInfoPanelManager::GetNextEntry()
{
    os::MutexLock hold(m_lock);
    const auto found = m_categories.find(m_category);
    const std::vector<CRZInfoPanelEntry>* list
        = found == m_categories.end() || found->second.empty() ? nullptr : &found->second;
    if (m_statusOn) {
        ++m_counter;
        if (m_counter % 2 == 1)
            return m_status;
        return list ? (*list)[(m_counter / 2) % list->size()] : CRZInfoPanelEntry();
    }
    if (!list)
        return CRZInfoPanelEntry();
    ++m_counter;
    return (*list)[m_counter % list->size()];
}

void CRZInfoPanelManager::ReplaceEntries(RZInfoPanelCategories& categories)
{
    os::MutexLock hold(m_lock);
    m_categories.swap(categories);
    m_counter = 0;
}

RZInfoPanelCategories CRZInfoPanelManager::GetCategories() const
{
    os::MutexLock hold(m_lock);
    return m_categories;
}
