#pragma once

// What the program's start-up registers of the main window: the views of the main,
// login and extra-dialog frames, and the my-status control that templates build
// (element type 18).
void RegisterMainWindow();
