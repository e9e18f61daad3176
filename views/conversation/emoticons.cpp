#include "views/conversation/emoticons.h"

#include "os/http/http_text.h"
#include "os/text/ascii.h"
#include "os/text/encoding.h"

#include <cstdlib>

// Every code, in the order in which a text's codes are looked for, and its picture.
const std::array<std::u16string_view, kRZEmoticonCount> EmoticonCodes = {
    u"/하하",
    u"/윙크",
    u"/뽀뽀",
    u"/사랑해",
    u"/부끄",
    u"/ㅋㅋ",
    u"/아하",
    u"/메롱",
    u"/좋아",
    u"/버럭",
    u"/부글",
    u"/뱅글",
    u"/엉엉",
    u"/우씨",
    u"/몰라",
    u"/글쎄",
    u"/실망",
    u"/싫어",
    u"/추워",
    u"/아퍼",
    u"/졸려",
    u"/기절",
    u"/깜짝",
    u"/궁금",
    u"/묵비권",
    u"/이중인격",
    u"/식사중",
    u"/자리비움",
    u"/업무중",
    u"/게임중",
    u"/공부중",
    u"/꿈나라",
    u"/잠수",
    u"/화장실",
    u"/인디안",
    u"/신랑",
    u"/신부",
    u"/배트맨",
    u"/슈퍼맨",
    u"/중국인",
    u"/무사",
    u"/칼있쑤마",
    u"/선글라스",
    u"/파티",
    u"/음악감상",
    u"/수영",
    u"/걷기",
    u"/오토바이",
    u"/택시",
    u"/자동차",
    u"/버스",
    u"/비행기",
    u"/쥐",
    u"/소",
    u"/호랑이",
    u"/토끼",
    u"/용",
    u"/뱀",
    u"/말",
    u"/양",
    u"/원숭이",
    u"/닭",
    u"/바둑이",
    u"/돼지",
    u"/병아리",
    u"/개구리",
    u"/물고기",
    u"/고양이",
    u"/달팽이",
    u"/펭귄",
    u"/커피",
    u"/우유",
    u"/케익",
    u"/붕어빵",
    u"/쏘주",
    u"/맥주",
    u"/사과",
    u"/당근",
    u"/피자",
    u"/밥",
    u"/햄버거",
    u"/김밥",
    u"/오므라이스",
    u"/치즈",
    u"/새우깡",
    u"/아이스크림",
    u"/폭탄",
    u"/휴지통",
    u"/똥",
    u"/전구",
    u"/트리",
    u"/꽃",
    u"/핸드폰",
    u"/알약",
    u"/컴퓨터",
    u"/선물",
    u"/카메라",
    u"/돈다발",
    u"/반지",
    u"/하트",
    u"/풍선",
    u"/티비",
    u"/담배",
    u"/시계",
    u"/해님",
    u"/달님",
    u"/별님",
    u"/구름",
    u"/비",
    u"/번개",
    u"/낙엽",
    u"/눈",
    u"/무지개",
};
const std::array<std::u16string_view, kRZEmoticonCount> EmoticonImages = {
    u"a1-haha.gif",
    u"a2-wink.gif",
    u"a3-kiss.gif",
    u"a4-loveyou.gif",
    u"a5-shy.gif",
    u"a6-kk.gif",
    u"a7-aha.gif",
    u"a8-joke.gif",
    u"a9-good.gif",
    u"b1-angry.gif",
    u"b2-fire.gif",
    u"b3- turn.gif",
    u"b4-cry.gif",
    u"b5-burning.gif",
    u"b6-dontknow.gif",
    u"b7-well.gif",
    u"b8-disapair.gif",
    u"b9-hate.gif",
    u"c1-cold.gif",
    u"c2-sick.gif",
    u"c3-sleepy.gif",
    u"c4-shock.gif",
    u"c5-surprize.gif",
    u"c6-wonder.gif",
    u"c7-silent.gif",
    u"c8-doubleface.gif",
    u"d1-meal.gif",
    u"d2-away.gif",
    u"d3-busy.gif",
    u"d4-game.gif",
    u"d5-study.gif",
    u"d6-dream.gif",
    u"d7-diving.gif",
    u"d8-toilet.gif",
    u"e1-indian.gif",
    u"e2-gloom.gif",
    u"e3-bride.gif",
    u"e4-betman.gif",
    u"e5-superman.gif",
    u"e6-chinese.gif",
    u"e7-knight.gif",
    u"e8-charisma.gif",
    u"e9sunglass.gif",
    u"f1-party.gif",
    u"f2-music.gif",
    u"f3-swim.gif",
    u"f4-walk.gif",
    u"f5-bike.gif",
    u"f6-taxi.gif",
    u"f7-car.gif",
    u"f8-bus.gif",
    u"f9-airplane.gif",
    u"g1-mouse.gif",
    u"g2-ox.gif",
    u"g3-tiger.gif",
    u"g4-rabbit.gif",
    u"g5-dragon.gif",
    u"g6-snake.gif",
    u"g7-horse.gif",
    u"g8-sheep.gif",
    u"g9-monkey.gif",
    u"h1-chicken.gif",
    u"h2-dog.gif",
    u"h3-pig.gif",
    u"h4-chick.gif",
    u"h5-frog.gif",
    u"h6-fish.gif",
    u"h7-cat.gif",
    u"h8-snail.gif",
    u"h9-penguin.gif",
    u"i1-coffee.gif",
    u"i2-milk.gif",
    u"i3-cake.gif",
    u"i4-crucianbread.gif",
    u"i5-soju.gif",
    u"i6-beer.gif",
    u"i7-apple.gif",
    u"i8-carrot.gif",
    u"j1-pizza.gif",
    u"j2-rice.gif",
    u"j3-hamburger.gif",
    u"j4-kimbob.gif",
    u"j5-omelet.gif",
    u"j6-cheese.gif",
    u"j7-shrimpkkang.gif",
    u"j8-icecream.gif",
    u"k1-bomb.gif",
    u"k2-trash.gif",
    u"k3-shit.gif",
    u"k4-light.gif",
    u"k5-tree.gif",
    u"k6-flower.gif",
    u"k7-mobile.gif",
    u"k8-pill.gif",
    u"k9-notebook.gif",
    u"l1-present.gif",
    u"l2-camera.gif",
    u"l3-money.gif",
    u"l4-ring.gif",
    u"l5-heart.gif",
    u"l6-baloon.gif",
    u"l7-tv.gif",
    u"l8-cigar.gif",
    u"l9-clock.gif",
    u"m1-sun.gif",
    u"m2-moon.gif",
    u"m3-star.gif",
    u"m4-cloud.gif",
    u"m5-rain.gif",
    u"m6-flash.gif",
    u"m7-leaf.gif",
    u"m8-snow.gif",
    u"m9-rainbow.gif",
};

// The small picker: 35 favourite codes by index; its last cell opens the full picker.
const std::array<int, kRZPartCells> EmoticonPickerPart = {
    0, 1, 2, 3, 4, 8, //
    9, 10, 11, 12, 16, 17, //
    18, 19, 20, 23, 34, 41, //
    35, 36, 44, 47, 51, 60, //
    70, 72, 75, 78, 84, 91, //
    92, 99, 104, 105, 112, -1, //
};

namespace {

// The full picker: every code in table order, with these cells left blank so that the
// groups of faces, states, people, rides, animals, food and things start new rows.
constexpr int kFullBlanks[] = { 26, 35, 80, 89 };

constexpr std::array<int, kRZFullCells> BuildFullPicker()
{
    std::array<int, kRZFullCells> cells {};
    int code = 0;
    for (int cell = 0; cell < kRZFullCells; ++cell) {
        bool blank = false;
        for (int b : kFullBlanks)
            blank = blank || b == cell;
        cells[static_cast<size_t>(cell)] = blank ? -1 : code++;
    }
    return cells;
}

// Whether a setting's text can stand in an attribute and an address as it is.
bool IsPlainAddressText(std::string_view text)
{
    if (text.empty())
        return false;
    for (unsigned char c : text)
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`' || c == '\\')
            return false;
    return true;
}

} // namespace

const std::array<int, kRZFullCells> EmoticonPickerFull = BuildFullPicker();

std::u16string EmoticonBase()
{
    const char* value = std::getenv("ZQ_EMOTICON_HOST");
    std::string base = value ? value : "";
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    if (!IsPlainAddressText(base))
        return {};
    if (base.find("://") == std::string::npos)
        base = "http://" + base;
    return os::Utf8ToUtf16(base);
}

const std::array<std::u16string, kRZEmoticonCount>& EmoticonTags()
{
    static const std::array<std::u16string, kRZEmoticonCount> tags = [] {
        std::array<std::u16string, kRZEmoticonCount> built;
        const std::u16string base = EmoticonBase();
        for (size_t i = 0; i < kRZEmoticonCount; ++i)
            built[i] = u"<img src=\"" + base + std::u16string(kRZEmoticonPath) + std::u16string(EmoticonImages[i])
                + u"\" align=absmiddle >";
        return built;
    }();
    return tags;
}

int EmoticonAt(std::u16string_view text, size_t at)
{
    if (at + 1 >= text.size() || text[at] != u'/')
        return -1;
    const std::u16string_view rest = text.substr(at);
    for (size_t i = 0; i < kRZEmoticonCount; ++i)
        if (rest.starts_with(EmoticonCodes[i]))
            return static_cast<int>(i);
    return -1;
}

std::u16string EmoticonPictureFile(size_t index)
{
    if (index >= kRZEmoticonCount)
        return {};
    return u"emoticon_" + std::u16string(EmoticonImages[index].substr(0, 2)) + u".png";
}

int EmoticonOfPath(std::u16string_view path)
{
    if (!path.starts_with(kRZEmoticonPath))
        return -1;
    path.remove_prefix(kRZEmoticonPath.size());
    for (size_t i = 0; i < kRZEmoticonCount; ++i)
        if (EmoticonImages[i] == path)
            return static_cast<int>(i);
    return -1;
}

std::u16string_view EmoticonCodeOfCell(int full, int cell)
{
    const int count = full ? kRZFullCells : kRZPartCells;
    if (cell < 0 || cell >= count)
        return {};
    const int code
        = full ? EmoticonPickerFull[static_cast<size_t>(cell)] : EmoticonPickerPart[static_cast<size_t>(cell)];
    return code < 0 ? std::u16string_view() : EmoticonCodes[static_cast<size_t>(code)];
}

int EmoticonOfAddress(std::u16string_view src)
{
    const size_t at = src.find(kRZEmoticonPath);
    if (at == std::u16string_view::npos)
        return -1;
    std::u16string_view path = src.substr(at);
    path = path.substr(0, std::min(path.find_first_of(u"?#"), path.size()));
    const std::optional<std::string> decoded = os::PercentDecode(path);
    return decoded ? EmoticonOfPath(os::Utf8ToUtf16(*decoded)) : -1;
}
