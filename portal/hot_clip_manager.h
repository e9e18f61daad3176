#pragma once

#include "os/base/thread_annotations.h"
#include "os/http/http_client.h"
#include "portal/portal_download.h"
#include "portal/promotion_list.h"
#include "portal/thread_base.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One hot clip: a promotion shown in the news popup.
struct CRZHotClipInfo : RZPromotionInfo {
    std::u16string pauseLogParameter; // logged when the user asks not to see it again
    int32_t remindType { 0 }; // 1 daily, 2 weekly, 0 none: kept, not acted on

    bool operator==(const CRZHotClipInfo&) const = default;
};

// Keeps the portal's hot-clip list: after each authentication it downloads the list, off
// the caller's thread so that the messenger login never waits for it, and picks at random
// one clip that suits the user. The news popup reads the chosen clip through the getters,
// which see either the whole outcome of a load or nothing of it.
class CRZHotClipManager : private CRZThreadBase {
public:
    static constexpr RZDownloadLimits kListLimits { kMaxPromotionListBytes, 10'000, 30'000 };

    static CRZHotClipManager& GetInstance();
    // Stops the process-wide manager's download, if that manager was ever made.
    static void ShutDownInstance();

    CRZHotClipManager();
    // Stops the download. A class that overrides the hooks calls Reset in its own destructor.
    virtual ~CRZHotClipManager();
    CRZHotClipManager(const CRZHotClipManager&) = delete;
    CRZHotClipManager& operator=(const CRZHotClipManager&) = delete;

    void Init() { }
    // Forgets the current clip, ends a download still running and starts a new one;
    // returns at once. The loaded flag is set once a clip was chosen.
    void Load();
    bool HasHotClip() const;
    // The last load read the portal's list, whether or not a clip suited the user.
    bool HasReadList() const;
    // The current clip's texts; empty without one.
    std::u16string GetLinkUrl() const;
    std::u16string GetImageUrl() const;
    std::u16string GetCloseLogParameter() const;
    std::u16string GetPauseLogParameter() const;
    // At exit: ends the download (returns once it has ended) and forgets the clip.
    void Reset();
    // Returns once the running download, if any, has ended.
    void WaitForLoad();
    // A download runs.
    bool IsLoading() const { return IsRunning(); }

    // The list's clips in document order; false when the document is refused.
    static bool ParseList(std::string_view bytes, std::vector<CRZHotClipInfo>& records);
    static void ParseAttribute(CRZHotClipInfo& record, const RZPromotionAttribute& attribute);

protected:
    // Where the list comes from and who the user is; called on the download's thread.
    virtual std::u16string GetListUrl() const;
    virtual RZPromotionAudience GetAudience() const;

private:
    int Run() override;
    void OnStarting() override { m_transfer.Reset(); }
    void OnStopRequested() override { m_transfer.Abort(); }
    std::u16string ReadCurrent(std::u16string CRZHotClipInfo::*field) const;

    mutable os::Mutex m_lock;
    bool m_loaded GUARDED_BY(m_lock) { false };
    bool m_listRead GUARDED_BY(m_lock) { false };
    int32_t m_currentIndex GUARDED_BY(m_lock) { -1 };
    // A copy: a later load never changes it under a reader.
    std::optional<CRZHotClipInfo> m_current GUARDED_BY(m_lock);
    std::vector<CRZHotClipInfo> m_records GUARDED_BY(m_lock);
    std::vector<int> m_eligible GUARDED_BY(m_lock);

    os::HttpTransfer m_transfer; // the download; Load and Reset abort it
};
