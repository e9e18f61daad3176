#pragma once

// One file of a transfer window's list, built from "template_fileitem": the file's name,
// its size, its state with the progress bar, and the buttons its state offers (receive
// and reject an offered file, cancel a moving one, open a received one).

#include "os/gfx/graphics.h"
#include "skin/controls/list_ctrl.h"
#include "stream/records/session_records.h"

#include <cstdint>
#include <string>

class CRZFileDownloadSession;
class CRZFileUploadSession;

// The state word of a file event, as the core reports it.
enum RZFileTransferState : uint32_t {
    kFileStateUnknown = 0,
    kFileStateOffered = 1, // send: waiting for the receiver
    kFileStateSending = 2,
    kFileStateSent = 3,
    kFileStateAwaiting = 4, // receive: waiting for the user
    kFileStateReceiving = 5,
    kFileStateReceived = 6,
    kFileStateCreateError = 100,
    kFileStateReadError = 101,
    kFileStateWriteError = 102,
    kFileStateNetworkError = 103,
    kFileStateSessionError = 104,
    kFileStateRefused = 105,
    kFileStateCancelled = 200,
};

// The buttons of an item, as bits.
enum RZFileItemButtons : uint32_t {
    kFileButtonReceive = 0x1, // with the separator and reject
    kFileButtonCancel = 0x2,
    kFileButtonOpen = 0x4,
};

// What an item shows for a state.
struct RZFileStateLook {
    bool known { false }; // false: the bar keeps its text and position, and no button shows
    const char16_t* text { nullptr }; // null: the percent
    os::Argb color { 0 };
    enum class Bar { kEmpty, kPercent, kFull } bar { Bar::kEmpty };
    uint32_t buttons { 0 };
};

inline constexpr os::Argb kFileBarBlue = 0xFF238AAB;
inline constexpr os::Argb kFileBarGrey = 0xFFAAAAAA;

RZFileStateLook FileStateLook(uint32_t state, bool sendItem);
// transferred * 100 / size without overflow; 0 for an empty file.
uint32_t FilePercent(uint32_t transferred, uint32_t size);
// "%d Byte" up to 1024 bytes, "%d KB" up to 1 MB, "%0.2f MB" above.
std::u16string FileSizeText(uint32_t size);

class CRZFileItemCtrl : public CSkinListItemCtrl {
public:
    static constexpr int32_t kHeight = 23;
    static constexpr os::Argb kActiveBackground = 0xFFF0F0F0;

    // A receive item: the file, once received, is `path` (empty: it cannot be opened).
    CRZFileItemCtrl(CRZFileDownloadSession* session, std::u16string path);
    // A send item.
    explicit CRZFileItemCtrl(CRZFileUploadSession* session);
    ~CRZFileItemCtrl() override;

    // Builds the item from "template_fileitem" without a parent and keeps a copy of the
    // event; 0 when the template is missing.
    int Create(const CRZFileEventRecord& event);
    // Texts, bar and buttons from the event copy; nothing unless every control is there.
    void Update();
    void SetEvent(const CRZFileEventRecord& event) { m_event = event; }
    const CRZFileEventRecord& GetEvent() const { return m_event; }
    void SetPath(std::u16string path) { m_path = std::move(path); }
    const std::u16string& GetPath() const { return m_path; }
    bool IsSendItem() const { return m_sendItem; }

    void OnAttach(CSkinElement* element) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    // The cells stay where the template puts them.
    void AlignColumns() override { }

private:
    bool m_sendItem;
    CRZFileEventRecord m_event;
    CRZFileDownloadSession* m_download { nullptr };
    CRZFileUploadSession* m_upload { nullptr };
    CSkinCtrl* m_name { nullptr };
    CSkinCtrl* m_size { nullptr };
    CSkinCtrl* m_slash { nullptr };
    CSkinCtrl* m_progress { nullptr };
    CSkinCtrl* m_receive { nullptr };
    CSkinCtrl* m_open { nullptr };
    CSkinCtrl* m_cancel { nullptr };
    CSkinCtrl* m_reject { nullptr };
    std::u16string m_path;
};
