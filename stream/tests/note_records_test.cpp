#include "stream/records/chat_room_records.h"
#include "stream/records/note_records.h"
#include "stream/tests/record_checks.h"

#include <gtest/gtest.h>

using namespace streamtest;

namespace {

void FillRef(CRZUserRefRecord& r, Filler& f)
{
    f.All(r.m_loginId, r.m_serial, r.m_nickname);
}

TEST(NoteRecords, DefaultFormsAndFullRoundTrips)
{
    // Note serial, words 2 and 3, sender serial words, byte 1, the time (u16 year and five
    // bytes), receivers, sender login id and nickname, three texts, the extension.
    CheckRecord<CRZNoteInfoRecord>("01 01 69 6E 64 01 00 00 " + Z(20) + "00 " + Z(7) + "00 00 00 00 00 00 " + Extra2(),
        [](CRZNoteInfoRecord& r, Filler& f) {
            f.All(r.m_noteSerial, r.m_type, r.m_subType, r.m_senderSerialLow, r.m_senderSerialHigh, r.m_read,
                r.m_noteTime, r.m_receivers, r.m_senderLoginId, r.m_senderNickname, r.m_noteText, r.m_linkText,
                r.m_sessionValue);
        });
    // Serial and words, time, byte 1, sent byte, three texts, the sender block, count 0.
    CheckRecord<CRZNoteInfo2Record>(
        "01 01 32 6E 2E 00 00 00 " + Z(12) + Z(7) + "00 00  00 00 00  01 01 72 63 0A 00 00 00 " + Z(10) + Z(4),
        [](CRZNoteInfo2Record& r, Filler& f) {
            f.All(r.m_noteSerial, r.m_type, r.m_subType, r.m_noteTime, r.m_read, r.m_sentByte, r.m_noteText,
                r.m_linkText, r.m_sessionValue);
            FillRef(r.m_sender, f);
            r.m_receivers.resize(2);
            FillRef(r.m_receivers[0], f);
            FillRef(r.m_receivers[1], f);
        });
    CheckRecord<CRZNoteExRecord>("01 01 65 6E 05 00 00 00  00 00 00 00  00",
        [](CRZNoteExRecord& r, Filler& f) { f.All(r.m_noteWord, r.m_longText); });
    CheckRecord<CRZReportRecord>(
        "01 01 69 72 12 00 00 00  00 00 " + Z(8) + "00 00 00 " + Z(4) + "00", [](CRZReportRecord& r, Filler& f) {
            f.All(r.m_reportKind, r.m_reasonCode, r.m_reportWord1, r.m_reportWord2, r.m_reportedName, r.m_reasonText,
                r.m_evidenceText, r.m_noteSerial, r.m_reporterName);
        });
    CheckRecord<CRZServerMessageRecord>("01 01 64 6D 05 00 00 00  00 00 00 00  00",
        [](CRZServerMessageRecord& r, Filler& f) { f.All(r.m_messageWord, r.m_messageText); });
    // Word 1, id 1, words 2 and 3, id 2, words 4 and 5, three texts, the date, word 6.
    CheckRecord<CRZCustomNotifyRecord>(
        "01 01 6E 63 31 00 00 00 " + Z(36) + "00 00 00 " + Z(6) + Z(4), [](CRZCustomNotifyRecord& r, Filler& f) {
            f.All(r.m_kind, r.m_notifyId1, r.m_gameCode, r.m_notifyWord3, r.m_notifyId2, r.m_notifyWord4,
                r.m_notifyWord5, r.m_senderId, r.m_shortText2, r.m_notifyText, r.m_notifyDate, r.m_notifyWord6);
        });
}

CRZNoteInfo2Record ListNoteWith(size_t receivers, size_t nameLength)
{
    CRZNoteInfo2Record note;
    for (size_t i = 0; i < receivers; ++i) {
        CRZUserRefRecord ref;
        const std::u16string name(nameLength, static_cast<char16_t>(u'A' + i % 26));
        RZCopyWide(ref.m_nickname, name.c_str());
        note.m_receivers.push_back(ref);
    }
    return note;
}

TEST(NoteRecords, ReceiverNamesJoinWhileTheTextStaysBelowItsCapacity)
{
    const CRZNoteInfoRecord cut(ListNoteWith(34, 30));
    const std::u16string joined(cut.m_receivers);
    EXPECT_EQ(joined.size(), 1023u) << "33 names and the separator after the 33rd";
    EXPECT_EQ(joined.back(), u';');
    EXPECT_EQ(joined.substr(31 * 32, 30), std::u16string(30, u'A' + 32 % 26));

    const std::u16string whole(CRZNoteInfoRecord(ListNoteWith(32, 31)).m_receivers);
    EXPECT_EQ(whole.size(), 1023u);
    EXPECT_NE(whole.back(), u';');

    EXPECT_EQ(std::u16string(CRZNoteInfoRecord(ListNoteWith(0, 5)).m_receivers), u"");
    EXPECT_EQ(std::u16string(CRZNoteInfoRecord(ListNoteWith(3, 1)).m_receivers), u"A;B;C");
}

TEST(NoteRecords, FlatAndListNotesConvertBothWays)
{
    CRZNoteInfoRecord flat;
    flat.m_noteSerial = 11;
    flat.m_type = 1;
    flat.m_senderSerialLow = 0x20;
    flat.m_senderSerialHigh = 0x30;
    flat.m_read = 1;
    flat.m_noteTime = RZSystemTime { 2025, 12, 1, 24, 23, 59, 58, 777 };
    const std::u16string longText(2047, u'노');
    const std::u16string id31(31, u'i');
    RZCopyWide(flat.m_noteText, longText.c_str());
    RZCopyWide(flat.m_senderLoginId, id31.c_str());
    RZCopyWide(flat.m_senderNickname, id31.c_str());
    RZCopyWide(flat.m_receivers, u"kim; lee ;;park;");

    CRZNoteInfo2Record list(flat);
    list.m_sentByte = 1;
    list = flat; // the assignment from a flat note resets the bytes as the constructor does
    EXPECT_EQ(list.m_noteSerial, 11u);
    EXPECT_EQ(list.m_noteTime, flat.m_noteTime) << "the whole time, memory-only parts included";
    EXPECT_EQ(list.m_read, 0u);
    EXPECT_EQ(list.m_sentByte, 0u);
    EXPECT_EQ(std::u16string(list.m_noteText), longText);
    EXPECT_EQ(std::u16string(list.GetSender()->m_loginId), id31);
    EXPECT_EQ(std::u16string(list.m_sender.m_nickname), id31);
    EXPECT_EQ(list.m_sender.GetSerial(), 0x3000000020ull);
    ASSERT_EQ(list.m_receivers.size(), 3u);
    EXPECT_EQ(std::u16string(list.m_receivers[1].m_nickname), u"lee");
    EXPECT_EQ(list.m_receivers[2].GetSerial(), 0x20u) << "the sender's low word, high half 0";

    RZCopyWide(flat.m_receivers, u"");
    EXPECT_TRUE(CRZNoteInfo2Record(flat).m_receivers.empty());

    list.m_read = 1;
    list.m_sentByte = 1;
    const CRZNoteInfoRecord back(list);
    EXPECT_EQ(back.m_senderSerialLow, 0x20u);
    EXPECT_EQ(back.m_senderSerialHigh, 0x30u);
    EXPECT_EQ(back.m_read, 1u);
    EXPECT_EQ(back.m_noteTime, flat.m_noteTime);
    EXPECT_EQ(std::u16string(back.m_receivers), u"kim;lee;park");
    EXPECT_EQ(std::u16string(back.m_senderNickname), id31);
    EXPECT_EQ(std::u16string(back.m_noteText), longText);
}

TEST(NoteRecords, MemoryOnlyPartsSurviveCopiesButNotReads)
{
    CRZNoteInfo2Record note;
    note.m_noteTime = RZSystemTime { 2024, 1, 5, 2, 3, 4, 5, 678 };
    const CRZNoteInfo2Record copy(note);
    EXPECT_EQ(copy.m_noteTime.milliseconds, 678);
    CRZNoteInfo2Record assigned;
    assigned = note;
    EXPECT_EQ(assigned.m_noteTime.dayOfWeek, 5);

    CRZNoteInfo2Record read;
    read.m_noteTime.dayOfWeek = 6;
    read.m_noteTime.milliseconds = 1;
    Attached in(Frame(WrittenHex(note)));
    EXPECT_EQ(read.Deserialize(in.stream), 1);
    EXPECT_EQ(read.m_noteTime.year, 2024);
    EXPECT_EQ(read.m_noteTime.second, 5);
    EXPECT_EQ(read.m_noteTime.dayOfWeek, 6) << "memory only: kept through a read";
    EXPECT_EQ(read.m_noteTime.milliseconds, 1);

    CRZUserRefRecord first(1, u"first", u"", 0), second(2, u"second", u"", 0);
    read.SetReceiver(first);
    read.SetReceiver(second);
    ASSERT_EQ(read.m_receivers.size(), 1u);
    EXPECT_EQ(std::u16string(read.m_receivers[0].m_nickname), u"second");

    EXPECT_EQ(
        std::u16string(CRZServerMessageRecord(2, std::u16string(5000, u's').c_str()).m_messageText).size(), 4095u);
    EXPECT_EQ(std::u16string(CRZServerMessageRecord(2, nullptr).m_messageText), u"");
}

TEST(NoteRecords, AReportBlockPassesTheTagCheckOfAChatRoomRecord)
{
    CRZReportRecord report;
    report.m_reportWord1 = 1;
    CRZChatRoomInfoRecord room;
    EXPECT_EQ(ReadHex(room, WrittenHex(report)), 1) << "the tag alone is compared";
}

} // namespace
