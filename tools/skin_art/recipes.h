#pragma once

#include "os/gfx/bitmap.h"

class ArtSpec;
typedef struct _cairo cairo_t;

// A rounded rectangle as the current path (a new sub-path); the radius is cut to fit.
void RoundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
// The colour as cairo's source.
void SetSourceArgb(cairo_t* cr, os::Argb color);

// Recipes of their own files, listed with the others in DrawArt.
// The emoticons (emoticon_art.cpp): one face, animal or thing, and a picker sheet of
// emoticons drawn before it.
os::Bitmap Emoticon(ArtSpec& spec);
os::Bitmap EmoticonSheet(ArtSpec& spec);
// The game selector's pictures (game_art.cpp): a game's icon strip or logo.
os::Bitmap GameTile(ArtSpec& spec);
// The game toasts' band of a game (toast_art.cpp): clear but for the band at the top of
// the toast's card, in the game's colour with its mark and title.
os::Bitmap ToastBand(ArtSpec& spec);
// A promotion's banner (promotion_art.cpp): two colours, a headline, a line and a tag.
os::Bitmap Banner(ArtSpec& spec);
