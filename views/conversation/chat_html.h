#pragma once

#include "shell/web_launcher.h" // IsPortalAddress, PortalDomain

#include <cstdint>
#include <string>
#include <string_view>

// The HTML that the history controls put into their pages. Everything a peer sends
// (sender, text, font tag) passes through here first: texts are escaped before any
// markup of ours is added, and a font tag is rebuilt from its parts, so that nothing
// from a peer can open a tag of its own in the user's history.

// A chat text as the history shows it: "&", "<" and ">" escaped and CR LF as "<br>";
// leading spaces kept as "&nbsp;" (all leading white space goes, one "&nbsp;" per space
// that began it); web addresses linked; emoticon codes as their pictures.
std::u16string FormatMessageHtml(std::u16string_view text);
// Escaping and emoticons only, no links: the sender's name of a chat row.
std::u16string ReplaceEmoticons(std::u16string_view text);
// Each "http://" or "https://" and the characters of the address set after it become
// one link that opens in a new window. The text is already escaped (nothing is escaped
// here): "&" belongs to an address only as "&amp;" (a "&" the peer typed), and any other
// entity ("&lt;", "&gt;", ...) ends it, so that a link is the address and nothing after.
std::u16string LinkifyUrls(std::u16string_view text);
// "&", "<", ">" escaped and "\r\n" as "<br>", nothing else.
std::u16string EscapeChatText(std::u16string_view text);
// Whether the unit belongs to the characters of a web address that we link.
bool IsUrlCharacter(char16_t c);

// A sender's chat font as the font tag of a chat message carries it:
//   <font face="FACE" color=#rrggbb
//   style="font-size:Npx;[font-weight:bold;][font-style:italic;][text-decoration:underline;]">
struct RZChatFontStyle {
    std::u16string face;
    uint32_t color { 0 }; // 0xRRGGBB
    uint32_t size { 12 }; // pixels
    bool bold { false };
    bool italic { false };
    bool underline { false };

    bool operator==(const RZChatFontStyle&) const = default;
};

// The sizes the font dialog offers, in pixels: 6 to 72 points at 96 pixels per inch. A
// size outside them (a peer's tag, an old setting) is taken as the nearest of them, so
// that no peer can make a history too tall to scroll through.
constexpr uint32_t kRZMinChatFontSize = 8;
constexpr uint32_t kRZMaxChatFontSize = 96;
constexpr uint32_t ChatFontSizeWithin(int64_t size)
{
    return size < kRZMinChatFontSize ? kRZMinChatFontSize
        : size > kRZMaxChatFontSize  ? kRZMaxChatFontSize
                                     : static_cast<uint32_t>(size);
}

// The tag of the default chat font: 12 pixels of "돋움" in black.
inline constexpr std::u16string_view kRZDefaultFontTag
    = u"<font face=\"돋움\" color=#000000 style=\"font-size:12px;\">";
// A face longer than this (a font name has fewer characters) is not a face.
constexpr size_t kRZMaxFontFace = 31;

std::u16string BuildChatFontTag(const RZChatFontStyle& style);
// True when the tag is exactly of the form above, with a face of 1 to kRZMaxFontFace
// characters that holds none of "\"<>&'\\" or control characters, six hex digits and a
// size of 1 to 3 digits (taken within the font dialog's sizes). Other tags are refused
// whole.
bool ParseChatFontTag(std::u16string_view tag, RZChatFontStyle& out);
// A peer's font tag as we put it into the page: rebuilt from its parts, or the default
// tag when it is not of the form.
std::u16string SafeChatFontTag(std::u16string_view tag);
