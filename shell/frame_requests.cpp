#include "shell/frame_requests.h"

#include "os/ui/message_queue.h"

namespace {

std::atomic<uint32_t> g_mainThreadId { 0 };

} // namespace

void RZFrameAnswer::Answer(int32_t result)
{
    if (m_answered.exchange(true))
        return;
    m_result.store(result);
    m_done.Set();
}

void ReleaseFrameRequest(uint32_t frameType, os::LParam param)
{
    switch (frameType) {
    case RZFRAME_CHAT: TakeOwnedFrameParam<RZChatRequest>(param); break;
    case RZFRAME_HTMLPOPUP: TakeOwnedFrameParam<RZHtmlPopupRequest>(param); break;
    case RZFRAME_HTMLPOPUP_SYNC:
        if (auto request = TakeSharedFrameParam<RZHtmlPopupSyncRequest>(param))
            request->Answer(0);
        break;
    case RZFRAME_MODAL:
        if (auto request = TakeSharedFrameParam<RZModalBoxRequest>(param)) {
            request->extra.reset();
            request->Answer(0);
        }
        break;
    case RZFRAME_RECVNOTE:
    case RZFRAME_SENTNOTE:
    case RZFRAME_FORWARDNOTE:
    case RZFRAME_INVITENOTE: TakeOwnedFrameParam<RZNoteRequest>(param); break;
    case RZFRAME_SENDNOTE: TakeOwnedFrameParam<RZSendNoteRequest>(param); break;
    case RZFRAME_RECVFILE:
    case RZFRAME_SENDFILE: TakeOwnedFrameParam<RZFileTransferRequest>(param); break;
    case RZFRAME_EXTRA: TakeOwnedFrameParam<RZExtraDialogRequest>(param); break;
    case RZFRAME_NEWS: TakeOwnedFrameParam<RZNewsPopupRequest>(param); break;
    case RZFRAME_GUILDCHAT: TakeOwnedFrameParam<RZGuildChatRequest>(param); break;
    case RZFRAME_CLANCHAT: TakeOwnedFrameParam<RZClanChatRequest>(param); break;
    default: break; // no request, or a plain value
    }
}

void SetMainThreadId(uint32_t threadId)
{
    g_mainThreadId.store(threadId);
}

uint32_t GetMainThreadId()
{
    return g_mainThreadId.load();
}

bool PostOpenFrame(RZFrameType type, os::LParam param)
{
    const uint32_t mainThread = GetMainThreadId();
    if (mainThread && os::PostToThread(mainThread, WM_RZ_OPENFRAME, type, param))
        return true;
    ReleaseFrameRequest(type, param);
    return false;
}
