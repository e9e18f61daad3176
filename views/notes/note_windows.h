#pragma once

// What the program's start-up registers of the notes: the view of the note frames.
void RegisterNoteWindows();
