#include "views/notes/note_item.h"

#include "os/base/clock.h"
#include "os/text/format.h"
#include "shell/app_utilities.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "views/notes/note_actions.h"

#include <tuple>

namespace {

constexpr char16_t kTemplate[] = u"template_noteitem";
constexpr int kNormal = 0;
constexpr int kBold = 1;

auto TimeKey(const RZSystemTime& t)
{
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

} // namespace

CRZNoteItemCtrl::CRZNoteItemCtrl() = default;

CRZNoteItemCtrl::~CRZNoteItemCtrl() = default;

int CRZNoteItemCtrl::Create(const CRZNoteInfo2Record& note, int sentBox, int index)
{
    m_note = note;
    m_sentBox = sentBox;
    m_index = index;
    return CreateFromTemplate(kTemplate);
}

std::u16string CRZNoteItemCtrl::FormatDate(const RZSystemTime& time, const RZSystemTime& today)
{
    if (time.year == today.year && time.month == today.month && time.day == today.day)
        return os::Format(u"%02d:%02d:%02d", int { time.hour }, int { time.minute }, int { time.second });
    return os::Format(u"%02d-%02d-%02d", int { time.year } - 2000, int { time.month }, int { time.day });
}

std::u16string CRZNoteItemCtrl::OneLine(const char16_t* text)
{
    std::u16string line = text ? text : u"";
    for (char16_t& c : line)
        if (c == u'\n')
            c = u' ';
    return line;
}

void CRZNoteItemCtrl::OnAttach(CSkinElement* element)
{
    CSkinListItemCtrl::OnAttach(element);
    m_check = FindChild<CSkinCheckCtrl>(u"column0");
    const char16_t* names[] = { u"column1", u"column2", u"column3" };
    for (size_t i = 0; i < std::size(names); ++i)
        m_columns[i] = FindChild<CSkinTextCtrl>(names[i]);

    // "Today" and the note's time both as the user's clock reads them.
    const os::CalendarTime now = os::LocalTime();
    RZSystemTime today;
    today.year = static_cast<uint16_t>(now.year);
    today.month = static_cast<uint16_t>(now.month);
    today.day = static_cast<uint16_t>(now.day);
    if (m_columns[0])
        m_columns[0]->SetText(FormatDate(NoteLocalTime(m_note.m_noteTime), today).c_str(), SkinRepaint::Later);
    if (m_columns[1])
        m_columns[1]->SetText(
            (m_sentBox == 1 ? FormatReceiverList(m_note) : FormatNoteSender(m_note)).c_str(), SkinRepaint::Later);
    if (m_columns[2])
        m_columns[2]->SetText(OneLine(m_note.m_noteText).c_str(), SkinRepaint::Later);
    ApplyTextStyle();
}

void CRZNoteItemCtrl::ApplyTextStyle()
{
    const int style = m_note.m_read == 0 && m_note.m_sentByte == 0 ? kBold : kNormal;
    if (style == m_boldShown)
        return;
    m_boldShown = style;
    for (CSkinTextCtrl* column : m_columns)
        if (column)
            column->SetFontStyle(style);
}

void CRZNoteItemCtrl::Draw(
    os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip)
{
    const bool selected = IsActive() || (m_check && m_check->IsActive());
    const os::Argb own = m_backColor;
    if (selected)
        m_backColor = kSelectedColor;
    ApplyTextStyle();
    CSkinListItemCtrl::Draw(graphics, window, parent, clip);
    m_backColor = own;
}

void CRZNoteItemCtrl::OnMouseLButtonDown(uint32_t keys, int32_t x, int32_t y)
{
    if (m_note.m_sentByte == 0 && m_note.m_read == 0) {
        m_note.m_read = 1;
        Invalidate();
    }
    CSkinListItemCtrl::OnMouseLButtonDown(keys, x, y);
}

int CRZNoteItemCtrl::Compare(CSkinListItemCtrl* other)
{
    auto* note = dynamic_cast<CRZNoteItemCtrl*>(other);
    return note && TimeKey(m_note.m_noteTime) > TimeKey(note->m_note.m_noteTime) ? 1 : 0;
}

void CRZNoteItemCtrl::SetChecked(SkinCheck state)
{
    if (m_check)
        m_check->SetCheck(state, SkinRepaint::Later);
}

int CRZNoteItemCtrl::IsChecked() const
{
    return m_check && m_check->GetCheck() ? 1 : 0;
}
