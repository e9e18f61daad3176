#pragma once

#include "skin/elements/element.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// How the skin sources spell a template: every element type has a tag, and every field
// of its element class an attribute name, listed here in stream order. The packer reads
// sources through this table, the dumper writes them through it, and the checks of the
// packer know from it which fields name pictures, shared images and anchors.

enum class SkinFieldKind {
    Signed, // decimal, may be negative
    Unsigned, // decimal or 0x hexadecimal
    Color, // 32-bit ARGB, written 0xAARRGGBB
    Flags, // bits, written in hexadecimal
    Text,
    Anchor, // an anchor expression; the packer checks that it resolves
    Picture, // the name of a file embedded in the package
    SharedImage, // the name of a control of "share_resource"
    Durations, // one duration (ms) per frame, separated by spaces
};

// Where a field lives in an element object.
using SkinFieldRef = std::variant<int32_t*, uint32_t*, std::u16string*, std::vector<uint32_t>*>;

struct SkinField {
    std::string_view name;
    SkinFieldKind kind;
    SkinFieldRef (*access)(CSkinElement& element);
    // Anchors only: what the control appends to the expression before parsing it, and
    // whether it parses it after its children are built (guides and scroll bars).
    std::u16string_view anchorSuffix {};
    bool afterChildren { false };
};

struct SkinElementKind {
    uint32_t type;
    std::string_view tag;
    uint32_t baseType; // the element class this one derives from; 0 for CSkinElement
    std::span<const SkinField> ownFields; // what this class adds, in stream order
};

// Every template type (1 to 38 without 17), by type id or by tag; null when unknown.
const SkinElementKind* FindSkinKind(uint32_t type);
const SkinElementKind* FindSkinKind(std::string_view tag);
std::span<const SkinElementKind> SkinKinds();

// Every field of an element of that type in stream order: the base part, then each
// class's fields from the root class down. Empty for an unknown type.
std::vector<const SkinField*> SkinFieldsOf(uint32_t type);

// A field's value as the sources write it, and back. Parse returns false (and leaves the
// field as it was) for a value that is not of the field's form.
std::string FormatSkinField(const SkinField& field, CSkinElement& element);
bool ParseSkinField(const SkinField& field, CSkinElement& element, std::string_view value);
// Whether the field holds the same value in both elements.
bool SameSkinField(const SkinField& field, CSkinElement& a, CSkinElement& b);
