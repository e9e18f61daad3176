#pragma once

// What the program's start-up registers of the main window: the views of the main and
// login frames, the my-status control that templates build (element type 18), and where
// the class icons of its lines find their game's icon sheet.
void RegisterMainWindow();
