#include "portal/hot_clip_manager.h"

#include "os/base/clock.h"
#include "os/text/ascii.h"
#include "portal/process_instance.h"
#include "shell/url_table.h"

#include <utility>

CRZHotClipManager& CRZHotClipManager::GetInstance()
{
    return RZProcessInstance<CRZHotClipManager>::Get([] { return new CRZHotClipManager(); });
}

void CRZHotClipManager::ShutDownInstance()
{
    if (CRZHotClipManager* manager = RZProcessInstance<CRZHotClipManager>::IfMade())
        manager->Reset();
}

CRZHotClipManager::CRZHotClipManager()
    : CRZThreadBase("HotClipLoad")
{
}

CRZHotClipManager::~CRZHotClipManager()
{
    Reset();
}

bool CRZHotClipManager::ParseList(std::string_view bytes, std::vector<CRZHotClipInfo>& records)
{
    return ReadPromotionRecords(bytes, u"Promotion_Hotclip", "hotclip", records, &ParseAttribute);
}

void CRZHotClipManager::ParseAttribute(CRZHotClipInfo& record, const RZPromotionAttribute& attribute)
{
    if (ApplyCommonPromotionAttribute(record, attribute))
        return;
    if (attribute.name == "strpausevivirozparameter") {
        record.pauseLogParameter = CutPromotionText(attribute.value, RZPromotionInfo::kTextCapacity);
    } else if (attribute.name == "remind_type") {
        const std::u16string lower = os::AsciiLower(attribute.value);
        record.remindType = lower == u"daily" ? 1 : lower == u"weekly" ? 2 : 0;
    }
}

std::u16string CRZHotClipManager::GetListUrl() const
{
    return u"http://" + CRZUrlTable::GetWebHost() + u"/quil/app/QuilHotClipPromotionPanelForApp.aspx";
}

RZPromotionAudience CRZHotClipManager::GetAudience() const
{
    return GetClientAudience();
}

void CRZHotClipManager::Load()
{
    CRZThreadBase::Stop();
    {
        os::MutexLock hold(m_lock);
        m_loaded = false;
        m_listRead = false;
        m_currentIndex = -1;
        m_current.reset();
    }
    CRZThreadBase::Start();
}

bool CRZHotClipManager::HasHotClip() const
{
    os::MutexLock hold(m_lock);
    return m_loaded;
}

bool CRZHotClipManager::HasReadList() const
{
    os::MutexLock hold(m_lock);
    return m_listRead;
}

std::u16string CRZHotClipManager::ReadCurrent(std::u16string CRZHotClipInfo::*field) const
{
    os::MutexLock hold(m_lock);
    return m_current ? (*m_current).*field : std::u16string();
}

std::u16string CRZHotClipManager::GetLinkUrl() const
{
    return ReadCurrent(&CRZHotClipInfo::link);
}

std::u16string CRZHotClipManager::GetImageUrl() const
{
    return ReadCurrent(&CRZHotClipInfo::imageUrl);
}

std::u16string CRZHotClipManager::GetCloseLogParameter() const
{
    return ReadCurrent(&CRZHotClipInfo::closeLogParameter);
}

std::u16string CRZHotClipManager::GetPauseLogParameter() const
{
    return ReadCurrent(&CRZHotClipInfo::pauseLogParameter);
}

void CRZHotClipManager::Reset()
{
    CRZThreadBase::Stop();
    os::MutexLock hold(m_lock);
    m_eligible.clear();
    m_current.reset();
    m_currentIndex = -1;
    m_loaded = false;
    m_listRead = false;
}

void CRZHotClipManager::WaitForLoad()
{
    Wait();
}

int CRZHotClipManager::Run()
{
    std::string list;
    if (!DownloadBody(m_transfer, GetListUrl(), kListLimits, list))
        return 0;
    std::vector<CRZHotClipInfo> records;
    const bool parsed = ParseList(list, records);
    const uint32_t seed = os::TickCount();
    const RZPromotionAudience audience = GetAudience();
    const int64_t now = PromotionNow();

    os::MutexLock hold(m_lock);
    m_records = std::move(records);
    m_eligible.clear();
    if (!parsed)
        return 0;
    m_listRead = true;
    const int index = PickPromotion(m_records, audience, now, seed, m_eligible);
    if (index < 0)
        return 0;
    m_currentIndex = index;
    m_current = m_records[static_cast<size_t>(index)];
    m_loaded = true;
    return 0;
}
