#pragma once

// Hands the lower layers what they need of the game tables: the shell's lookup of the
// game images that the descriptors name (toast and game-start images). Called once at
// start-up, after the skin package is loaded; the tables themselves are built on their
// first use.
void InstallPortalGameServices();
