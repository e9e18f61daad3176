#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the advertising toasts and the hot clips share: the promotion list documents the
// portal's web host serves, the fields both kinds of promotion carry, and the rule that
// decides whether a promotion suits the logged-in user.

// The fields common to both kinds of promotion, with the list's defaults.
struct RZPromotionInfo {
    static constexpr size_t kTitleCapacity = 256; // texts keep capacity - 1 characters
    static constexpr size_t kTextCapacity = 512;

    std::u16string title { u"Zelvo Quil" };
    std::u16string link; // the page the promotion leads to
    std::u16string imageUrl;
    std::u16string closeLogParameter; // appended to the web-log address when it is closed
    int32_t gender { 0 }; // 0 anybody, 1 male, 2 female
    int32_t minAge { 0 }; // 0: no bound
    int32_t maxAge { 0 };
    int64_t firstMoment { 0 }; // seconds since 1970 UTC of a local date text; 0 unset
    int64_t lastMoment { 0 };
    std::vector<uint32_t> games; // the user needs a character in each non-zero one

    bool operator==(const RZPromotionInfo&) const = default;
};

// The logged-in user as the promotion lists see him.
struct RZPromotionAudience {
    uint32_t age { 0 };
    uint32_t gender { 0 };
    std::function<bool(uint32_t gameCode)> hasCharacter;
};
// The user of the messenger client (its cached own record and game characters).
RZPromotionAudience GetClientAudience();

// One attribute of a list element as the reader hands it on: the name lower-cased (ASCII),
// the value percent-decoded and read in the ANSI code page.
struct RZPromotionAttribute {
    std::string name;
    std::u16string value;
};

// The largest list we download or read. Ours are a few kilobytes.
constexpr size_t kMaxPromotionListBytes = 4u << 20;

// Reads a promotion list. Every element whose lower-cased name is "zelvoquil" must carry as
// its first attribute "Category" with exactly the category's value; every element whose
// lower-cased name is `recordElement` is handed to the sink with its attributes in document
// order, in document order. False, with whatever the sink was given to be thrown away, when
// the document is larger than kMaxPromotionListBytes, is not well formed (nesting deeper
// than 256 elements included), has a document type declaration (so no entity is ever
// declared, nothing external is ever loaded), or fails a category check.
using RZPromotionSink = std::function<void(std::span<const RZPromotionAttribute> attributes)>;
bool ReadPromotionList(
    std::string_view bytes, std::u16string_view category, std::string_view recordElement, const RZPromotionSink& sink);

// The records of a list, one per record element, each with the attributes applied in
// document order; false, with no records, when the document is refused.
template <class Record>
bool ReadPromotionRecords(std::string_view bytes, std::u16string_view category, std::string_view recordElement,
    std::vector<Record>& records, void (*apply)(Record&, const RZPromotionAttribute&))
{
    records.clear();
    const bool ok
        = ReadPromotionList(bytes, category, recordElement, [&](std::span<const RZPromotionAttribute> attributes) {
              Record& record = records.emplace_back();
              for (const RZPromotionAttribute& attribute : attributes)
                  apply(record, attribute);
          });
    if (!ok)
        records.clear();
    return ok;
}

// The value of an attribute as the DOM gives it (UTF-8) after percent-decoding: every "%"
// with two hexadecimal digits becomes that byte ("+" stays), and the bytes are read in the
// ANSI code page. A "%" without two characters after it, or more than 4095 decoded bytes,
// reads as empty.
std::u16string DecodePromotionValue(std::string_view utf8);

// A "YYYY-MM-DD hh:mm:ss" local time (exactly 19 characters, separators not checked) in
// seconds since 1970 UTC; 0 (unset) for another length, a year before 1900, or a date or
// time that does not exist.
int64_t ReadPromotionDate(std::u16string_view text);
// Game codes separated by single blanks; the list ends at the first empty piece.
std::vector<uint32_t> ReadPromotionGameCodes(std::u16string_view text);
// The value cut to capacity - 1 characters.
std::u16string CutPromotionText(std::u16string_view text, size_t capacity);

// Applies an attribute that both kinds of promotion know; false for any other name.
bool ApplyCommonPromotionAttribute(RZPromotionInfo& info, const RZPromotionAttribute& attribute);

// The current local time converted as the list dates are; 0 before 1900.
int64_t PromotionNow();
// Every non-zero listed game is one where the user has a character, the user's age is
// within the bounds, the gender fits, and both dates are set with first <= now <= last.
bool IsPromotionEligible(const RZPromotionInfo& info, const RZPromotionAudience& user, int64_t now);

// The eligible records' indexes in `eligible` and one of them chosen at random with a
// generator seeded by `seed`; -1 when none is eligible.
template <class Record>
int PickPromotion(const std::vector<Record>& records, const RZPromotionAudience& user, int64_t now, uint32_t seed,
    std::vector<int>& eligible)
{
    eligible.clear();
    for (size_t i = 0; i < records.size(); ++i)
        if (IsPromotionEligible(records[i], user, now))
            eligible.push_back(static_cast<int>(i));
    if (eligible.empty())
        return -1;
    std::minstd_rand random(seed);
    return eligible[random() % eligible.size()];
}
