#pragma once

#include "os/base/thread_annotations.h"
#include "os/http/http_client.h"
#include "portal/thread_base.h"
#include "protocol/game_catalogue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One notice of the main window's notice panel.
struct CRZInfoPanelEntry {
    static constexpr size_t kTextCapacity = 256; // texts keep capacity - 1 characters

    int32_t iconType { 0 }; // 0 to 7 choose the panel's icons; others draw none
    std::u16string text;
    std::u16string link;
    std::u16string extra1; // read from the notice file, not shown
    std::u16string extra2;

    bool operator==(const CRZInfoPanelEntry&) const = default;
};

// The notices by game code, each list in file order.
using RZInfoPanelCategories = std::map<uint32_t, std::vector<CRZInfoPanelEntry>>;

class CRZInfoPanelManager;

// Downloads the notice files every 30 minutes: the list names one file per line, the files
// are joined (each followed by a separator line) into one download, whose CRC-32 tells
// whether anything changed. A changed download that parses replaces the notices and the
// cache file; a failed one changes nothing, and the cache is read only while nothing was
// ever accepted.
class CRZInfoPanelUpdateThread final : public CRZThreadBase {
public:
    static constexpr uint32_t kIntervalMs = 1'800'000;
    static constexpr std::string_view kFileSeparator = "!@#$FileEnd!@#$\n";
    static constexpr size_t kMaxListBytes = 64u << 10;
    static constexpr size_t kMaxFileBytes = 4u << 20;
    static constexpr size_t kMaxDownloadBytes = 16u << 20; // every file and the cache
    static constexpr size_t kMaxNotices = 500; // kept of one download, the first in file order

    CRZInfoPanelUpdateThread(CRZInfoPanelManager* owner, std::u16string listUrl, std::filesystem::path cacheFile);
    ~CRZInfoPanelUpdateThread() override;

    // One update, as the thread runs it every interval.
    void RunCycle();
    // The list and every file it names into the buffer; false when any of them fails (the
    // buffer then holds no more than what was fetched) or the list names none.
    bool Download(const std::u16string& listUrl, std::string& buffer);
    // One GET of a full URL (scheme, host and path); true with a whole, non-empty body of a
    // 200 answer.
    bool FetchUrl(std::string& buffer, std::u16string_view url, size_t maxBytes = kMaxFileBytes);
    // Notice files (as joined by Download) into the map, at most kMaxNotices entries; true
    // when it holds an entry.
    static bool Parse(std::string_view bytes, RZInfoPanelCategories& map);
    // Replaces the cache file in one step: a failure leaves the old one whole.
    bool SaveCache(std::string_view bytes);
    // A missing file fails; an empty one succeeds.
    bool LoadCache(std::string& buffer);
    void LoadCacheAtStart();

    bool HasAccepted() const { return m_accepted.load(); }
    uint32_t GetAcceptedCrc() const { return m_crc.load(); }

protected:
    int Run() override;
    void OnStarting() override { m_transfer.Reset(); }
    void OnStopRequested() override { m_transfer.Abort(); }

private:
    // Parses and, on success, hands the notices to the owner and remembers the CRC.
    bool Accept(std::string_view bytes, uint32_t crc);

    CRZInfoPanelManager* m_owner;
    std::u16string m_listUrl;
    std::filesystem::path m_cacheFile;
    std::atomic<uint32_t> m_crc { 0 };
    std::atomic<bool> m_accepted { false };
    os::HttpTransfer m_transfer; // Stop aborts it
};

// The process-wide keeper of the notices: the notices of every game, the current game,
// a status entry that the main pane can put between them, and the rotation through them.
class CRZInfoPanelManager {
public:
    // The process-wide manager: the first call loads the cache and starts the updates.
    static CRZInfoPanelManager& GetInstance();
    // Stops the process-wide manager's updates, if that manager was ever made.
    static void ShutDownInstance();
    // The notice list on the portal's platform host, and the cache in the per-user folder.
    static std::u16string DefaultListUrl();
    static std::filesystem::path DefaultCacheFile();

    // Loads the cache; the updates start with StartUpdates.
    CRZInfoPanelManager(std::u16string listUrl, std::filesystem::path cacheFile);
    ~CRZInfoPanelManager();
    CRZInfoPanelManager(const CRZInfoPanelManager&) = delete;
    CRZInfoPanelManager& operator=(const CRZInfoPanelManager&) = delete;

    bool StartUpdates() { return m_updates.Start(); }
    void StopUpdates() { m_updates.Stop(); }
    CRZInfoPanelUpdateThread& GetUpdateThread() { return m_updates; }

    void InitStatusText();
    void SetCategory(uint32_t code);
    // Builds a status entry (icon 0); an empty text only takes the status out of the rotation.
    void SetStatusText(std::u16string_view text, std::u16string_view link);
    void SetStatusEntry(const CRZInfoPanelEntry& entry);
    // A copy of the next entry to show: with a status entry every other one is the status.
    CRZInfoPanelEntry GetNextEntry();
    // Swaps the map in (the old notices leave with the caller) and restarts the rotation.
    void ReplaceEntries(RZInfoPanelCategories& categories);
    RZInfoPanelCategories GetCategories() const;

private:
    mutable os::Mutex m_lock;
    RZInfoPanelCategories m_categories GUARDED_BY(m_lock);
    uint32_t m_category GUARDED_BY(m_lock) { kRZHomePortalGameCode };
    uint32_t m_counter GUARDED_BY(m_lock) { 0 };
    CRZInfoPanelEntry m_status GUARDED_BY(m_lock);
    bool m_statusOn GUARDED_BY(m_lock) { false };

    CRZInfoPanelUpdateThread m_updates; // last: it goes first, while what it calls still exists
};
