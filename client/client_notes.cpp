// Notes left for users, and abuse reports on them.
#include "client/client.h"
#include "client/request_call.h"
#include "protocol/note_requests.h"

using rzclient::Call;

namespace {

uint32_t ProcessNote(uint32_t operation, uint32_t noteSerial)
{
    CRZProcessNoteFunc request(operation, noteSerial);
    return Call(request);
}

} // namespace

std::vector<CRZNoteInfoRecord> CRZClient::GetNoteBox(uint32_t box, uint32_t word)
{
    CRZGetNoteBoxFunc request(box, word, 0);
    if (!Call(request))
        return {};
    return request.m_notes;
}

uint32_t CRZClient::GetNoteBox2(uint32_t box, uint32_t word, std::vector<CRZNoteInfo2Record>& notes)
{
    CRZGetNoteBox2Func request(box, word, 0);
    const uint32_t result = Call(request);
    if (result)
        notes = request.m_notes;
    return result;
}

uint32_t CRZClient::SendNoteMsg(uint32_t type, uint32_t subType, uint32_t flag, const char16_t* receivers,
    const char16_t* text, const char16_t* text2, const char16_t* text3, uint32_t senderLow, uint32_t senderHigh)
{
    // The sender's words travel only with a non-zero first half.
    if (!senderLow)
        senderHigh = 0;
    CRZSendNoteMsgFunc request(type, subType, senderLow, senderHigh, receivers, text, text2, text3, flag);
    return Call(request);
}

uint32_t CRZClient::ProcessNoteRead(uint32_t noteSerial)
{
    return ProcessNote(CRZProcessNoteFunc::kMarkRead, noteSerial);
}
uint32_t CRZClient::ProcessNoteSave(uint32_t noteSerial)
{
    return ProcessNote(CRZProcessNoteFunc::kSave, noteSerial);
}
uint32_t CRZClient::ProcessNoteDelete(uint32_t noteSerial)
{
    return ProcessNote(CRZProcessNoteFunc::kDelete, noteSerial);
}

uint32_t CRZClient::SendAccuseNoteMsg(uint32_t reasonCode, const char16_t* text, uint32_t noteSerial)
{
    CRZSendAccuseNoteMsgFunc request(reasonCode, text, noteSerial);
    return Call(request);
}
