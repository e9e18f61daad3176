#pragma once

#include "os/base/thread_annotations.h"
#include "os/http/http_client.h"
#include "portal/portal_download.h"
#include "portal/promotion_list.h"
#include "portal/thread_base.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CRZToastShowManager;
namespace os {
class Image;
}

// One advertising promotion of the portal's list.
struct CRZAdToastInfo : RZPromotionInfo {
    int32_t id { 0 };
    int32_t kind { 1 }; // 2 for an event promotion
    int32_t delayMs { 0 };

    bool operator==(const CRZAdToastInfo&) const = default;
};

// Keeps the portal's advertising promotions. Each Load starts one worker, off the caller's
// thread, that downloads the promotion list, picks at random one promotion that suits the
// logged-in user, downloads its image, waits the promotion's delay twice (the second wait
// is the one before the toast is queued) and queues it as an advertising toast. A Cancel
// or a later Load ends that worker at whatever stage it is, transfers included; nothing of
// a cancelled worker is ever queued.
class CRZAdToastManager : protected CRZThreadBase {
public:
    static constexpr RZDownloadLimits kListLimits { kMaxPromotionListBytes, 10'000, 30'000 };
    static constexpr RZDownloadLimits kImageLimits { 4u << 20, 10'000, 30'000 };
    // The downloaded image, in the per-user product folder (never a name from the list).
    static constexpr char16_t kImageFileName[] = u"adtoast_image.dat";

    // The process-wide manager, queueing into the process-wide toast queue.
    static CRZAdToastManager& GetInstance();
    // Stops the process-wide manager's worker, if that manager was ever made.
    static void ShutDownInstance();

    explicit CRZAdToastManager(CRZToastShowManager& toasts);
    // Stops the worker. A class that overrides the hooks calls Close in its own destructor.
    virtual ~CRZAdToastManager();
    CRZAdToastManager(const CRZAdToastManager&) = delete;
    CRZAdToastManager& operator=(const CRZAdToastManager&) = delete;

    void Init() { }
    // Ends a running worker and starts a new one; returns at once.
    void Load();
    // At log-out: the running worker ends without a toast.
    void Cancel();
    // At exit: ends the worker (returns once it has ended), then Reset.
    void Close();
    // Forgets the chosen promotion, its image (a toast showing it keeps its own share) and
    // the eligible list.
    void Reset();
    // Returns once the running worker, if any, has ended.
    void WaitForWorker();

    // The list's promotions in document order; false when the document is refused.
    static bool ParseList(std::string_view bytes, std::vector<CRZAdToastInfo>& records);
    static void ParseAttribute(CRZAdToastInfo& record, const RZPromotionAttribute& attribute);

    std::vector<CRZAdToastInfo> GetRecords() const;
    int32_t GetCurrentIndex() const;
    CRZAdToastInfo GetCurrentPromotion() const;
    std::shared_ptr<const os::Image> GetImage() const;

protected:
    // Where the list comes from, who the user is, whether a full-screen program is in
    // front, and where tomorrow's date goes once a toast was queued. Called on the worker.
    virtual std::u16string GetListUrl() const;
    virtual RZPromotionAudience GetAudience() const;
    virtual bool IsFullScreenAppActive() const;
    virtual void StoreNextLoadDate(const std::u16string& date);
    // Waits one of the promotion's delays on the worker; true when the worker is to end
    // instead (a Cancel, a later Load or Close).
    virtual bool WaitDelay(uint32_t delayMs);

private:
    int Run() override;
    void OnStarting() override { m_transfer.Reset(); }
    void OnStopRequested() override { m_transfer.Abort(); }
    bool PickAndPrepare();
    void Show();
    uint32_t CurrentDelayMs() const;

    CRZToastShowManager& m_toasts;

    mutable os::Mutex m_lock; // also orders Cancel before any later queueing
    std::vector<CRZAdToastInfo> m_records GUARDED_BY(m_lock);
    std::vector<int> m_eligible GUARDED_BY(m_lock);
    int32_t m_currentIndex GUARDED_BY(m_lock) { -1 };
    CRZAdToastInfo m_current GUARDED_BY(m_lock);
    std::shared_ptr<const os::Image> m_image GUARDED_BY(m_lock);

    // The worker's stop event is the cancel: only Load clears it, before a new worker.
    os::HttpTransfer m_transfer; // the worker's downloads; Cancel aborts them
};
