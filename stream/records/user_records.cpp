#include "stream/records/user_records.h"

void CRZExtraInfoRecord::Transfer(CRZArchive& ar)
{
    ar.ZeroU8();
    ar.ZeroU32();
}

void CRZExtraInfo2Record::Transfer(CRZArchive& ar)
{
    ar.Base<CRZExtraInfoRecord>(*this);
    ar.ZeroU8();
    ar.ZeroU16();
    ar.ZeroU16();
    for (int i = 0; i < 76; ++i)
        ar.ZeroU32();
}

void CRZUserInfoRecord::Transfer(CRZArchive& ar)
{
    ar.Text(m_loginId);
    ar.U64(m_serial);
    ar.U32(m_stateFlags);
    ar.Text(m_userText);
    ar.U32(m_status);
    ar.U32(m_userWord2);
    ar.U32(m_userWord3);
    ar.U16(m_userShort);
}

void CRZRealFriendInfoRecord::Transfer(CRZArchive& ar)
{
    ar.Base<CRZUserInfoRecord>(*this);
    ar.UnusedText(32); // a spare text: always written empty
    ar.Record(m_extension);
    if (GetVersion() == 2) {
        ar.Date(m_friendDate);
        ar.U8(m_friendByte);
    }
}

void CRZFriendInfoRecord::Transfer(CRZArchive& ar)
{
    ar.Base<CRZRealFriendInfoRecord>(*this);
    ar.UserKey(m_key);
    ar.Text(m_nickname);
    ar.Text(m_gameText);
    ar.U8(m_inGame);
    ar.U32(m_classLevel);
    ar.Date(m_friendDate);
    ar.U8(m_friendByte);
    ar.Text(m_friendText2);
    ar.Text(m_friendText3);
}

void CRZUserDetailRecord::Transfer(CRZArchive& ar)
{
    ar.Base<CRZUserInfoRecord>(*this);
    ar.Text(m_detailText1);
    ar.Text(m_name);
    ar.U32(m_disclosureFlags);
    ar.U8(m_gender);
    ar.U32(m_age);
    ar.U32(m_detailWord2);
    ar.Text(m_detailText2);
    ar.U32(m_detailWord3);
    ar.Text(m_detailText3);
    ar.Date(m_detailDate);
    ar.Record(m_extension);
    ar.U8(m_detailByte1);
    ar.U8(m_detailByte2);
    ar.U8(m_detailByte3);
    ar.U8(m_detailByte4);
    if (GetVersion() == 2) {
        ar.U8(m_detailByte5);
        ar.Text(m_detailText4);
    }
}

void CRZChatRoomMemberRecord::Transfer(CRZArchive& ar)
{
    ar.Base<CRZUserDetailRecord>(*this);
    ar.Text(m_memberText1);
    ar.U32(m_memberWord1);
    ar.U32(m_memberWord2);
    ar.U32(m_memberWord3);
    ar.Text(m_memberText2);
    ar.U32(m_memberWord4);
    ar.U32(m_memberWord5);
}

void CRZVirtualFriendInfoRecord::Transfer(CRZArchive& ar)
{
    ar.UserKey(m_key);
    ar.Text(m_characterName);
    ar.Text(m_characterText1);
    ar.U32(m_characterWord1);
    ar.U32(m_characterWord2);
    ar.U32(m_characterWord3);
    ar.Text(m_characterText2);
    ar.Text(m_characterText3);
}

void CRZVirtualUserRecord::Transfer(CRZArchive& ar)
{
    ar.U32(m_gameCode);
    ar.U32(m_characterKey);
    ar.Text(m_characterName);
    ar.Text(m_characterText1);
    ar.U8(m_characterByte1);
    ar.U8(m_characterByte2);
    ar.U8(m_characterByte3);
    ar.U32(m_serverCode);
    ar.Text(m_characterText2);
}

CRZUserRefRecord::CRZUserRefRecord(uint64_t serial, const char16_t* nickname, const char16_t* loginId)
    : CRZUserRefRecord()
{
    m_serial = CRZSerial64::FromValue(serial);
    RZCopyWide(m_nickname, nickname);
    RZCopyWide(m_loginId, loginId);
}

CRZUserRefRecord::CRZUserRefRecord(
    uint32_t serialLow, const char16_t* nickname, const char16_t* loginId, uint32_t serialHigh)
    : CRZUserRefRecord(RZMake64(serialHigh, serialLow), nickname, loginId)
{
}

void CRZUserRefRecord::Transfer(CRZArchive& ar)
{
    ar.Text(m_loginId);
    ar.U64(m_serial);
    ar.Text(m_nickname);
}

CRZRejectedUserRecord::CRZRejectedUserRecord(const CRZUserRefRecord& user, const char16_t* memo)
    : CRZSerializable(RZTag('r', 'u'))
    , m_user(user)
{
    RZCopyWide(m_memo, memo);
}

void CRZRejectedUserRecord::Transfer(CRZArchive& ar)
{
    ar.Record(m_user);
    ar.Text(m_memo);
}

std::vector<std::u16string> SplitWideString(const char16_t* text, const char16_t* delimiters)
{
    std::vector<std::u16string> tokens;
    if (!text)
        return tokens;
    const std::u16string_view delims = delimiters ? std::u16string_view(delimiters) : std::u16string_view();
    auto isDelimiter = [&](char16_t c) { return delims.find(c) != std::u16string_view::npos; };
    const char16_t* at = text;
    for (;;) {
        while (*at && isDelimiter(*at))
            ++at;
        if (!*at)
            break;
        std::u16string token;
        for (; *at && !isDelimiter(*at); ++at)
            if (*at != u' ' && *at != u'\t' && *at != u'\n' && *at != u'\r')
                token += *at;
        if (!token.empty())
            tokens.push_back(std::move(token));
    }
    return tokens;
}

int ParseUserRefList(const char16_t* text, std::vector<CRZUserRefRecord>& refs, uint32_t word)
{
    refs.clear();
    for (const std::u16string& name : SplitWideString(text, u";"))
        refs.emplace_back(word, name.c_str(), u"", 0);
    return refs.empty() ? 0 : 1;
}
