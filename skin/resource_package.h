#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSkinElement;

// One file to embed in a skin package.
struct SkinPackageFile {
    std::u16string name;
    std::vector<uint8_t> bytes;
};

// The bytes of a skin package (the layout CSkinResourceManager reads) holding the
// template tree under `root` and the files, stored one after another in the given
// order. The packed block is checksummed, and compressed when that saves room and
// `compress` is set. Empty when the tree cannot be written or the block would be too
// large.
std::vector<uint8_t> BuildSkinPackage(CSkinElement& root, const std::vector<SkinPackageFile>& files, bool compress);
