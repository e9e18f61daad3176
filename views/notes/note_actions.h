#pragma once

// What the received-note window and the note box both do with a shown note.

#include "os/ui/window.h"
#include "shell/frame_requests.h"
#include "stream/records/note_records.h"

#include <string>
#include <string_view>

// What the report dialog is given for a note: the user's login id and the identity the
// note came to, the sender, the text, the sender's game and the note's serial.
CRZAccuseRequestStrings NoteReportStrings(const CRZNoteInfo2Record& note, const std::u16string& myLoginId);
// A note whose sender is the identity it came to is refused with a box (false); else the
// abuse report dialog, owned by `owner` (true).
bool ReportNote(const CRZNoteInfo2Record& note, os::WindowId owner);
// While the core is logging in, the box that the friend service is not there yet, owned
// by `owner`: true when it was shown (and the command stops).
bool RefusedWhileLoggingIn(os::WindowId owner);
// The portal's penalty page in the user's browser, its address completed by the core.
void OpenPenaltyPage();
// The note's guild home address (its first link text) in the user's browser.
void OpenNoteGuildHome(const CRZNoteInfo2Record& note);
// Blanks as the note windows trim them: spaces, tabs and line breaks.
bool IsNoteBlank(char16_t c);
std::u16string TrimBlanks(std::u16string_view text);
// A note's time as the user's clock reads it: the core stamps notes in UTC, and every
// time the note windows show is local, as the chat windows' are.
RZSystemTime NoteLocalTime(const RZSystemTime& utc);
// A message box of a note window: its answer.
int32_t NoteBox(const std::u16string& text, int32_t kind, os::WindowId owner);
