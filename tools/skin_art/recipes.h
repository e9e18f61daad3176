#pragma once

#include "os/gfx/bitmap.h"

class ArtSpec;

// Recipes of their own files, listed with the others in DrawArt.
// The emoticons (emoticon_art.cpp): one face, animal or thing, and a picker sheet of
// emoticons drawn before it.
os::Bitmap Emoticon(ArtSpec& spec);
os::Bitmap EmoticonSheet(ArtSpec& spec);
