#include "views/transfer/file_item_ctrl.h"

#include "client/session.h"
#include "os/text/format.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/shape_ctrl.h"
#include "views/transfer/received_files.h"

#include <iterator>

namespace {

constexpr uint32_t kKilobyte = 1024;
constexpr uint32_t kMegabyte = 1024 * 1024;

// What every known state shows; the look of a state of either side unless the side is named.
struct StateRow {
    uint32_t state;
    const char16_t* text; // null: the percent
    os::Argb color;
    RZFileStateLook::Bar bar;
    uint32_t buttons;
};

using Bar = RZFileStateLook::Bar;
constexpr StateRow kStateRows[] = {
    { kFileStateUnknown, u"상태 알수 없음", kFileBarGrey, Bar::kEmpty, kFileButtonCancel },
    { kFileStateOffered, u"수신 요청 중", kFileBarGrey, Bar::kEmpty, kFileButtonCancel },
    { kFileStateSending, nullptr, kFileBarBlue, Bar::kPercent, kFileButtonCancel },
    { kFileStateSent, u"100%", kFileBarBlue, Bar::kFull, kFileButtonOpen },
    { kFileStateAwaiting, u"수신 요청 중", kFileBarGrey, Bar::kEmpty, kFileButtonReceive },
    { kFileStateReceiving, nullptr, kFileBarBlue, Bar::kPercent, kFileButtonCancel },
    { kFileStateReceived, u"100%", kFileBarBlue, Bar::kFull, kFileButtonOpen },
    { kFileStateCreateError, u"파일 생성 에러", kFileBarGrey, Bar::kEmpty, kFileButtonCancel },
    { kFileStateReadError, u"파일 읽기 에러", kFileBarGrey, Bar::kEmpty, kFileButtonCancel },
    { kFileStateWriteError, u"파일 쓰기 에러", kFileBarGrey, Bar::kEmpty, kFileButtonCancel },
    { kFileStateNetworkError, u"네트웍 에러", kFileBarGrey, Bar::kEmpty, kFileButtonCancel },
    { kFileStateSessionError, u"세션 에러", kFileBarGrey, Bar::kEmpty, kFileButtonCancel },
    { kFileStateRefused, u"파일 수신 불가", kFileBarGrey, Bar::kEmpty, kFileButtonCancel },
    { kFileStateCancelled, u"취소되었습니다", kFileBarGrey, Bar::kEmpty, 0 },
};

} // namespace

RZFileStateLook FileStateLook(uint32_t state, bool sendItem)
{
    for (const StateRow& row : kStateRows) {
        if (row.state != state)
            continue;
        RZFileStateLook look { true, row.text, row.color, row.bar, row.buttons };
        // A sent file is the receiver's to open.
        if (state == kFileStateSent && sendItem)
            look.buttons = 0;
        return look;
    }
    return {};
}

uint32_t FilePercent(uint32_t transferred, uint32_t size)
{
    return size == 0 ? 0 : static_cast<uint32_t>(uint64_t { transferred } * 100 / size);
}

std::u16string FileSizeText(uint32_t size)
{
    if (size <= kKilobyte)
        return os::Format(u"%d Byte", size);
    if (size <= kMegabyte)
        return os::Format(u"%d KB", size / kKilobyte);
    return os::Format(u"%0.2f MB", static_cast<double>(size) / kMegabyte);
}

CRZFileItemCtrl::CRZFileItemCtrl(CRZFileDownloadSession* session, std::u16string path)
    : m_sendItem(false)
    , m_download(session)
    , m_path(std::move(path))
{
}

CRZFileItemCtrl::CRZFileItemCtrl(CRZFileUploadSession* session)
    : m_sendItem(true)
    , m_upload(session)
{
}

CRZFileItemCtrl::~CRZFileItemCtrl() = default;

int CRZFileItemCtrl::Create(const CRZFileEventRecord& event)
{
    if (!CreateFromTemplate(u"template_fileitem"))
        return 0;
    m_event = event;
    return 1;
}

void CRZFileItemCtrl::OnAttach(CSkinElement* element)
{
    CSkinListItemCtrl::OnAttach(element);
    if (!element)
        return;
    m_name = FindChild(u"column0");
    m_size = FindChild(u"column1");
    m_slash = FindChild(u"slash");
    m_progress = FindChild(u"column2");
    m_receive = FindChild(u"btn_filerecvtext");
    m_open = FindChild(u"btn_fileopentext");
    m_cancel = FindChild(u"btn_filecanceltext");
    m_reject = FindChild(u"btn_filerejecttext");
}

void CRZFileItemCtrl::Update()
{
    auto* name = dynamic_cast<CSkinTextCtrl*>(m_name);
    auto* size = dynamic_cast<CSkinTextCtrl*>(m_size);
    auto* progress = dynamic_cast<CSkinProgressCtrl*>(m_progress);
    if (!name || !size || !progress || !m_slash || !m_receive || !m_open || !m_cancel || !m_reject)
        return;
    const uint32_t percent = FilePercent(m_event.m_bytesTransferred, m_event.m_fileSize);
    name->SetText(FileNameOf(m_event).c_str(), SkinRepaint::Later);
    size->SetText(FileSizeText(m_event.m_fileSize).c_str(), SkinRepaint::Later);
    for (CSkinCtrl* control : { m_slash, m_receive, m_open, m_cancel, m_reject })
        control->SetFlag(kSkinVisible, SkinFlagState::Clear);
    const RZFileStateLook look = FileStateLook(m_event.m_transferState, m_sendItem);
    if (look.known) {
        progress->SetText(look.text ? std::u16string(look.text) : os::Format(u"%d%%", percent));
        progress->SetTextColor(look.color);
        progress->SetPos(look.bar == Bar::kFull ? 100 : look.bar == Bar::kPercent ? percent : 0);
        if (look.buttons & kFileButtonReceive)
            for (CSkinCtrl* control : { m_receive, m_slash, m_reject })
                control->SetFlag(kSkinVisible, SkinFlagState::Set);
        m_cancel->SetFlag(kSkinVisible, (look.buttons & kFileButtonCancel) ? SkinFlagState::Set : SkinFlagState::Clear);
        m_open->SetFlag(kSkinVisible, (look.buttons & kFileButtonOpen) ? SkinFlagState::Set : SkinFlagState::Clear);
    }
    Invalidate();
}

void CRZFileItemCtrl::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    if (code == kSkinNotifyClicked && sender) {
        const uint32_t fileId = m_event.m_fileId;
        if (sender == m_receive && m_download) {
            m_download->AcceptFile(fileId);
        } else if (sender == m_open && !m_sendItem) {
            OpenReceivedFile(m_path);
        } else if (sender == m_cancel || sender == m_reject) {
            if (m_upload)
                m_upload->CancelFile(fileId);
            else if (m_download)
                m_download->CancelFile(fileId);
        }
    }
    CSkinListItemCtrl::OnNotify(code, sender, value);
}

void CRZFileItemCtrl::Draw(
    os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip)
{
    if (!m_active) {
        CSkinListItemCtrl::Draw(graphics, window, parent, clip);
        return;
    }
    const os::Argb back = m_backColor;
    m_backColor = kActiveBackground;
    CSkinListItemCtrl::Draw(graphics, window, parent, clip);
    m_backColor = back;
}
