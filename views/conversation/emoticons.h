#pragma once

#include "os/ui/messages.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The emoticons: a slash and a Korean word ("/하하") that a user types or picks and that
// every history shows as a small picture. Peers exchange only the codes; the pictures
// are ours, drawn into the skin package, and the history page loads them from the
// package through the program's own address scheme (or from the emoticon host, when
// the setting names one).

constexpr size_t kRZEmoticonCount = 113;

// The codes, matched exactly, and the pictures' file names, index for index.
extern const std::array<std::u16string_view, kRZEmoticonCount> EmoticonCodes;
extern const std::array<std::u16string_view, kRZEmoticonCount> EmoticonImages;

// The picture tag of each code:
//   <img src="BASE/ZelvoQuil/Emoticon/FILE" align=absmiddle >
// BASE is the setting ZQ_EMOTICON_HOST: an address with a scheme as it stands, a bare
// host after "http://"; unset (or holding anything that cannot go into an attribute),
// kRZEmoticonDefaultBase.
const std::array<std::u16string, kRZEmoticonCount>& EmoticonTags();
inline constexpr std::u16string_view kRZSkinScheme = u"zqskin";
inline constexpr std::u16string_view kRZEmoticonDefaultBase = u"zqskin://skin";
inline constexpr std::u16string_view kRZEmoticonPath = u"/ZelvoQuil/Emoticon/";
// The base the tags use, from the setting.
std::u16string EmoticonBase();

// The index of the code that begins at text[at] (a "/"), or -1. Codes earlier in the
// table win ("/비행기" before "/비").
int EmoticonAt(std::u16string_view text, size_t at);

// The package file of an emoticon's picture ("emoticon_a1.png"), by index.
std::u16string EmoticonPictureFile(size_t index);

// What the program's own scheme serves: the picture of an emoticon address
// ("zqskin://skin/ZelvoQuil/Emoticon/a1-haha.gif", percent escapes allowed in the
// file's name) as PNG bytes from the skin package. None for any other address.
struct RZSchemeResource {
    std::vector<uint8_t> bytes;
    std::u16string mimeType;
};
std::optional<RZSchemeResource> OpenSkinSchemeResource(std::u16string_view uri);
// The emoticon whose picture an address of the scheme names by its path (escapes
// decoded: "/ZelvoQuil/Emoticon/b3- turn.gif"); -1 for any other path.
int EmoticonOfSchemePath(std::u16string_view path);
// Makes the scheme answer the web views: every picture is read from the skin package
// once, by the first call that finds the package loaded, and served from that copy on
// the web engine's thread. Later calls do nothing.
void RegisterSkinScheme();

// The pickers: the small one (6 x 6 cells; the last one opens the full picker) and
// the full one (9 x 13 cells, every code in table order with four blank cells). A cell
// holds a code index, or -1 for a blank cell.
constexpr int kRZEmoticonCell = 31;
constexpr int kRZPartColumns = 6;
constexpr int kRZPartCells = 36;
constexpr int kRZFullColumns = 9;
constexpr int kRZFullCells = 117;
extern const std::array<int, kRZPartCells> EmoticonPickerPart;
extern const std::array<int, kRZFullCells> EmoticonPickerFull;
// The code of a picker's cell (full: 1 the full picker, 0 the small one); empty for a
// blank cell or one outside the picker.
std::u16string_view EmoticonCodeOfCell(int full, int cell);

// Posted by a picker to the chat window that opened it: wParam 1 for the full picker, 0
// for the small one; lParam the cell.
constexpr uint32_t WM_RZ_INSERTEMOTICON = os::kMsgUser + 253;
