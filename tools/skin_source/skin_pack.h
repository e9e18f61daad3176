#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The skin package "data.rsc" from the sources (tools/skin_source/skin_source.h) and the
// folder of pictures they name, and back.

struct SkinPackResult {
    std::vector<uint8_t> package; // empty when refused
    std::vector<std::string> errors; // "file:line: what"
};

// The same sources and pictures always give the same bytes: templates in name order,
// the named pictures (only those) in name order, a fixed packing.
SkinPackResult PackSkin(const std::filesystem::path& sources, const std::filesystem::path& pictures);

// Writes every template of the package at `package` as "<name>.xml" into `folder` and
// every embedded file into `folder`/pictures, so that packing the two gives the same
// package again. Names that are not safe file names (empty, with a path separator, or
// starting with a dot) are not written. The messages of what could not be written; the
// package is read through the process's resource manager, which then holds it.
std::vector<std::string> DumpSkin(const std::filesystem::path& package, const std::filesystem::path& folder);
