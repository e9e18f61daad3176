#include "views/notes/note_windows.h"

#include "shell/frame_views.h"
#include "views/notes/note_box.h"
#include "views/notes/note_view.h"

void RegisterNoteWindows()
{
    CRZFrameViews::Register<IRZNoteView>([] { return std::make_unique<CRZNoteView>(); });
    CRZFrameViews::Register<IRZNoteBoxView>([] { return std::make_unique<CRZNoteBoxView>(); });
}
