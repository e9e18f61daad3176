#pragma once

// What the program's start-up registers of the notes: the views of the note box and of
// the note windows.
void RegisterNoteWindows();
