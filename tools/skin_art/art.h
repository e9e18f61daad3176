#pragma once

#include "os/gfx/bitmap.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

// The skin's pictures, drawn from a description instead of kept as pixels. The
// description (resources/skin/art/pictures.xml) names a palette and then one element per
// picture: the element's tag is the recipe (frame, button, marks, ...), its attributes
// the few parameters the recipe takes (size, colours by palette name or #RRGGBB /
// #AARRGGBB, text, glyph). Drawing is deterministic: the same description gives the same
// PNG bytes.

using ArtPalette = std::map<std::string, os::Argb>;

// One picture of the description. The recipe reads its parameters through the getters,
// which note what was read and what was wrong; a parameter nobody read is an error too.
class ArtSpec {
public:
    std::string recipe;
    std::string file; // the PNG's name
    std::string source; // "pictures.xml:12"
    std::map<std::string, std::string> params;
    const ArtPalette* palette { nullptr };
    // The pictures drawn before this one, by file name.
    const std::map<std::string, os::Bitmap>* drawn { nullptr };

    int Int(const std::string& name, int fallback);
    double Number(const std::string& name, double fallback);
    // A palette name or #RRGGBB / #AARRGGBB; `fallback` is a palette name.
    os::Argb Color(const std::string& name, const std::string& fallback);
    std::string Text(const std::string& name, const std::string& fallback = "");
    bool Has(const std::string& name) const { return params.contains(name); }
    // A picture drawn before this one; null when there is none of that name.
    const os::Bitmap* Drawn(const std::string& file) const;

    void Fail(const std::string& message);
    // The errors, with the parameters that were given but never read.
    std::vector<std::string> Errors() const;

private:
    const std::string* Take(const std::string& name);
    template <class T> T Value(const std::string& name, T fallback, const char* what);

    std::set<std::string> m_read;
    std::vector<std::string> m_errors;
};

struct ArtDescription {
    ArtPalette palette;
    std::vector<ArtSpec> pictures;
    std::vector<std::string> errors;
};

// Reads the description; the errors name file and line.
ArtDescription ReadArtDescription(const std::filesystem::path& path);

// The picture of one spec; an empty bitmap for an unknown recipe (reported to the spec).
os::Bitmap DrawArt(ArtSpec& spec);

// Draws every picture of the description into the folder as PNG files; the errors.
std::vector<std::string> DrawAllArt(const std::filesystem::path& description, const std::filesystem::path& folder);
