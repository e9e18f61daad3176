#include "portal/ad_toast_manager.h"

#include "os/base/atomic_file.h"
#include "os/base/clock.h"
#include "os/gfx/image.h"
#include "os/text/ascii.h"
#include "os/text/encoding.h"
#include "platform/helpers.h"
#include "portal/process_instance.h"
#include "portal/toast_show_manager.h"
#include "shell/app_utilities.h"
#include "shell/options.h"
#include "shell/url_table.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace {

// Local midnight of the day after the current time, as the next load's earliest date.
std::u16string TomorrowText()
{
    const int64_t later = os::UnixMs() + 86'400'000;
    os::CalendarTime day = os::ToCalendar(later, os::CurrentClock().LocalOffsetMinutes(later));
    day.hour = day.minute = day.second = 0;
    return FormatDateTime(day);
}

} // namespace

CRZAdToastManager& CRZAdToastManager::GetInstance()
{
    return RZProcessInstance<CRZAdToastManager>::Get(
        [] { return new CRZAdToastManager(CRZToastShowManager::GetInstance()); });
}

void CRZAdToastManager::ShutDownInstance()
{
    if (CRZAdToastManager* manager = RZProcessInstance<CRZAdToastManager>::IfMade())
        manager->Close();
}

CRZAdToastManager::CRZAdToastManager(CRZToastShowManager& toasts)
    : CRZThreadBase("AdToastManager")
    , m_toasts(toasts)
{
}

CRZAdToastManager::~CRZAdToastManager()
{
    Close();
}

bool CRZAdToastManager::ParseList(std::string_view bytes, std::vector<CRZAdToastInfo>& records)
{
    return ReadPromotionRecords(bytes, u"Promotion_Toast", "toast", records, &ParseAttribute);
}

void CRZAdToastManager::ParseAttribute(CRZAdToastInfo& record, const RZPromotionAttribute& attribute)
{
    if (ApplyCommonPromotionAttribute(record, attribute))
        return;
    if (attribute.name == "id")
        record.id = os::ParseLong(attribute.value);
    else if (attribute.name == "type")
        record.kind = os::AsciiLower(attribute.value) == u"event" ? 2 : 1;
    else if (attribute.name == "delay_time")
        record.delayMs = os::ParseLong(attribute.value);
}

std::u16string CRZAdToastManager::GetListUrl() const
{
    return u"http://" + CRZUrlTable::GetWebHost() + u"/quil/app/QuilToastPromotionPanelForApp.aspx";
}

RZPromotionAudience CRZAdToastManager::GetAudience() const
{
    return GetClientAudience();
}

bool CRZAdToastManager::IsFullScreenAppActive() const
{
    return ::IsFullScreenAppActive();
}

bool CRZAdToastManager::WaitDelay(uint32_t delayMs)
{
    return WaitForStop(delayMs);
}

void CRZAdToastManager::StoreNextLoadDate(const std::u16string& date)
{
    SetOptionString(kOptionAdToastDate, date.c_str());
}

void CRZAdToastManager::Load()
{
    CRZThreadBase::Stop();
    CRZThreadBase::Start();
}

void CRZAdToastManager::Cancel()
{
    os::MutexLock hold(m_lock);
    RequestStop();
}

void CRZAdToastManager::Close()
{
    CRZThreadBase::Stop();
    Reset();
}

void CRZAdToastManager::Reset()
{
    os::MutexLock hold(m_lock);
    m_image.reset();
    m_eligible.clear();
    m_currentIndex = -1;
    m_current = CRZAdToastInfo();
}

void CRZAdToastManager::WaitForWorker()
{
    Wait();
}

std::vector<CRZAdToastInfo> CRZAdToastManager::GetRecords() const
{
    os::MutexLock hold(m_lock);
    return m_records;
}

int32_t CRZAdToastManager::GetCurrentIndex() const
{
    os::MutexLock hold(m_lock);
    return m_currentIndex;
}

CRZAdToastInfo CRZAdToastManager::GetCurrentPromotion() const
{
    os::MutexLock hold(m_lock);
    return m_current;
}

std::shared_ptr<const os::Image> CRZAdToastManager::GetImage() const
{
    os::MutexLock hold(m_lock);
    return m_image;
}

int CRZAdToastManager::Run()
{
    std::string list;
    if (!DownloadBody(m_transfer, GetListUrl(), kListLimits, list))
        return 0; // the records of the last load stay
    std::vector<CRZAdToastInfo> records;
    const bool parsed = ParseList(list, records);
    {
        os::MutexLock hold(m_lock);
        m_records = std::move(records);
        m_eligible.clear();
    }
    if (!parsed || !PickAndPrepare() || WaitDelay(CurrentDelayMs()))
        return 0;
    Show();
    return 0;
}

uint32_t CRZAdToastManager::CurrentDelayMs() const
{
    os::MutexLock hold(m_lock);
    return static_cast<uint32_t>(std::max(m_current.delayMs, 0));
}

bool CRZAdToastManager::PickAndPrepare()
{
    const uint32_t seed = os::TickCount();
    Reset();
    const RZPromotionAudience audience = GetAudience();
    const int64_t now = PromotionNow();
    CRZAdToastInfo chosen;
    {
        os::MutexLock hold(m_lock);
        const int index = PickPromotion(m_records, audience, now, seed, m_eligible);
        if (index < 0)
            return false;
        m_currentIndex = index;
        m_current = m_records[static_cast<size_t>(index)];
        chosen = m_current;
    }

    // The URL must name a file; what it names is never used as a path.
    const size_t slash = chosen.imageUrl.rfind(u'/');
    if (slash == std::u16string::npos || slash + 1 == chosen.imageUrl.size())
        return false;
    std::string bytes;
    if (!DownloadBody(m_transfer, chosen.imageUrl, kImageLimits, bytes) || IsStopRequested())
        return false;
    const std::filesystem::path stored = std::filesystem::path(os::Utf16ToUtf8(GetUserDataPath(kImageFileName)));
    if (!os::WriteFileAtomically(stored, bytes.data(), bytes.size()))
        return false;
    std::unique_ptr<os::Image> image = os::Image::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!image)
        return false;
    os::MutexLock hold(m_lock);
    m_image = std::move(image);
    return true;
}

void CRZAdToastManager::Show()
{
    if (IsFullScreenAppActive())
        return; // no toast and no date: the next check loads the list again
    if (WaitDelay(CurrentDelayMs()))
        return;
    {
        // Under the lock that Cancel takes: once Cancel has returned, nothing is queued.
        os::MutexLock hold(m_lock);
        if (IsStopRequested())
            return;
        auto request = std::make_unique<RZAdToastRequest>();
        request->kind = m_current.kind;
        request->image = m_image;
        request->link = m_current.link;
        request->closeLogParameter = m_current.closeLogParameter;
        m_toasts.Enqueue(std::move(request));
    }
    StoreNextLoadDate(TomorrowText());
}
