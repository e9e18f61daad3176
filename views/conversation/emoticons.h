#pragma once

#include "os/ui/messages.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The emoticons: a slash and a Korean word ("/하하") that a user types or picks and that
// every history shows as a small picture. Peers exchange only the codes; the pictures
// are ours, drawn into the skin package, and the histories take them from the package
// by the path of their address, whatever its host.

constexpr size_t kRZEmoticonCount = 113;

// The codes, matched exactly, and the pictures' file names, index for index.
extern const std::array<std::u16string_view, kRZEmoticonCount> EmoticonCodes;
extern const std::array<std::u16string_view, kRZEmoticonCount> EmoticonImages;

// The picture tag of each code:
//   <img src="BASE/ZelvoQuil/Emoticon/FILE" align=absmiddle >
// BASE is the setting ZQ_EMOTICON_HOST: an address with a scheme as it stands, a bare
// host after "http://"; unset (or holding anything that cannot go into an attribute),
// nothing (the address is the path alone).
const std::array<std::u16string, kRZEmoticonCount>& EmoticonTags();
inline constexpr std::u16string_view kRZEmoticonPath = u"/ZelvoQuil/Emoticon/";
// The base the tags use, from the setting.
std::u16string EmoticonBase();

// The index of the code that begins at text[at] (a "/"), or -1. Codes earlier in the
// table win ("/비행기" before "/비").
int EmoticonAt(std::u16string_view text, size_t at);

// The package file of an emoticon's picture ("emoticon_a1.png"), by index.
std::u16string EmoticonPictureFile(size_t index);

// The emoticon whose picture a path names ("/ZelvoQuil/Emoticon/b3- turn.gif", escapes
// already decoded); -1 for any other path.
int EmoticonOfPath(std::u16string_view path);
// The emoticon a picture's address names by its path, whatever comes before it
// ("/ZelvoQuil/Emoticon/a1-haha.gif", "http://host/ZelvoQuil/Emoticon/b3-%20turn.gif");
// -1 for any other address.
int EmoticonOfAddress(std::u16string_view src);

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
