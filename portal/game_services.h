#pragma once

// Hands the lower layers what they need of the portal: the shell's lookup of the game
// images that the descriptors name (toast and game-start images), the sprite icons' sheets
// of class and rank marks, and the skin engine's
// constructor of the game selector (template elements of type 37). Called once at
// start-up, after the skin package is loaded and before the first window is built; the
// game tables themselves are built on their first use.
void InstallPortalGameServices();
