#include "protocol/note_requests.h"
#include "protocol/tests/object_checks.h"

#include <gtest/gtest.h>

using namespace prototest;

namespace {

CRZNoteInfoRecord Note(uint32_t serial, const char16_t* text)
{
    CRZNoteInfoRecord note;
    note.m_noteSerial = serial;
    RZCopyWide(note.m_receivers, u"a;b;");
    RZCopyWide(note.m_noteText, text);
    note.m_noteTime = RZSystemTime { 2024, 5, 0, 6, 7, 8, 9, 0 };
    return note;
}

CRZNoteInfo2Record Note2(uint32_t serial)
{
    CRZNoteInfo2Record note(Note(serial, u"list"));
    note.m_sentByte = 1;
    note.m_sender = CRZUserRefRecord(0x0102030405060708, u"nick", u"id");
    return note;
}

TEST(NoteRequests, EveryClassRoundTripsPopulatedAndSurvivesEveryCut)
{
    std::vector<Populated> rows = {
        { "note box",
            [] {
                auto f = std::make_unique<CRZGetNoteBoxFunc>(3, 0x11, 0x22);
                f->m_notes = { Note(1, u"one"), Note(2, u"two") };
                f->m_trailingByte = 0x7E;
                return f;
            } },
        { "send note",
            [] { return std::make_unique<CRZSendNoteMsgFunc>(1, 2, 3, 4, u"x;y;", u"hello", u"t2", u"t3", 0x55); } },
        { "process note", [] { return std::make_unique<CRZProcessNoteFunc>(2, 0xABCDEF); } },
        { "send note info", [] { return std::make_unique<CRZSendNoteInfoFunc>(Note(5, u"five"), 0x44); } },
        { "note box 2",
            [] {
                auto f = std::make_unique<CRZGetNoteBox2Func>(3, 0x11, 0x22);
                f->m_notes = { Note2(1), Note2(2) };
                f->m_trailingByte = 0x7F;
                return f;
            } },
        { "accuse note",
            [] {
                auto f = std::make_unique<CRZSendAccuseNoteMsgFunc>(255, u"why", 0x66);
                RZCopyWide(f->m_report.m_reportedName, u"who");
                return f;
            } },
    };
    CheckPopulated(rows);
}

TEST(NoteRequests, RequestFieldsInOrder)
{
    CRZGetNoteBoxFunc box;
    EXPECT_EQ(RequestBody(box), Hex("02 | FF FF FF FF | 00 00 00 00"));
    CRZGetNoteBox2Func saved(kRZNoteBoxSaved, 0xFFFFFFFF, 0);
    EXPECT_EQ(RequestBody(saved), Hex("03 | FF FF FF FF | 00 00 00 00"));
    CRZGetNoteBoxFunc twoWords(0x103, 5);
    EXPECT_EQ(RequestBody(twoWords), Hex("03 | 05 00 00 00 | 00 00 00 00"));

    CRZProcessNoteFunc process(CRZProcessNoteFunc::kDelete, 0x1234);
    EXPECT_EQ(RequestBody(process), Hex("02 | 34 12 00 00"));

    CRZSendNoteMsgFunc send(1, 0, 7, 8, u"a;b;", u"text", nullptr, nullptr, 0);
    EXPECT_EQ(send.m_note.m_senderSerialLow, 7u);
    EXPECT_EQ(send.m_note.m_senderSerialHigh, 8u);
    CRZNoteInfoRecord note = send.m_note;
    EXPECT_EQ(RequestBody(send), Hex("00" + RecordHex(note)));

    CRZSendAccuseNoteMsgFunc accuse(11, u"r", 3);
    CRZReportRecord report = accuse.m_report;
    EXPECT_EQ(RequestBody(accuse), RecordHex(report));
    EXPECT_EQ(accuse.m_report.m_reasonCode, 11u);
    EXPECT_EQ(accuse.m_report.m_noteSerial, 3u);
}

TEST(NoteRequests, ConstructorsCutTextsAndMarkSentNotes)
{
    const std::u16string receivers(1024, u'r');
    CRZSendNoteMsgFunc whole(1, 0, receivers.substr(0, 1023).c_str(), u"t", nullptr, nullptr, 0);
    EXPECT_EQ(std::u16string(whole.m_note.m_receivers).size(), 1023u);
    CRZSendNoteMsgFunc cut(1, 0, receivers.c_str(), u"t", nullptr, nullptr, 0);
    EXPECT_EQ(std::u16string(cut.m_note.m_receivers), receivers.substr(0, 1023));
    EXPECT_EQ(cut.m_note.m_senderSerialLow, 0u);

    const std::u16string reason(5000, u'w');
    EXPECT_EQ(std::u16string(CRZSendAccuseNoteMsgFunc(255, reason.c_str(), 0).m_report.m_reasonText).size(), 3999u);
    EXPECT_EQ(CRZSendAccuseNoteMsgFunc(1, nullptr, 0).m_report.m_reasonText[0], 0);

    EXPECT_EQ(CRZSendNoteInfoFunc().m_note.m_sentByte, 1u);
    CRZSendNoteInfoFunc converted(Note(9, u"nine"), 1);
    EXPECT_EQ(converted.m_note.m_sentByte, 1u);
    EXPECT_EQ(converted.m_note.m_noteSerial, 9u);
    EXPECT_EQ(std::u16string(converted.m_note.m_noteText), u"nine");
}

TEST(NoteRequests, NoteBoxReplyReplacesTheListAndEndsWithItsByte)
{
    CRZGetNoteBox2Func box;
    box.m_notes.resize(3);
    EXPECT_EQ(ReadReply(box, "01 01 6F 66  09 00 00 00 | 01 00 00 00 | 00 00 00 00 | 07"), 1);
    EXPECT_TRUE(box.m_notes.empty());
    EXPECT_EQ(box.m_trailingByte, 7u);

    // A count beyond the notes present appends only those present.
    CRZNoteInfo2Record note = Note2(4);
    std::vector<uint8_t> payload = zqtest::FromHex("01 01 6F 66 00 00 00 00 | 01 00 00 00 | 09 00 00 00");
    const std::vector<uint8_t> block = WrittenBytes(note);
    payload.insert(payload.end(), block.begin(), block.end());
    RZStore32(payload.data() + 4, static_cast<uint32_t>(payload.size() - 8));
    Received reply(payload);
    box.SetReply();
    EXPECT_EQ(box.Deserialize(reply.stream), 1);
    ASSERT_EQ(box.m_notes.size(), 1u);
    EXPECT_EQ(box.m_notes[0].m_noteSerial, 4u);
    EXPECT_EQ(box.m_trailingByte, 0u);
}

} // namespace
