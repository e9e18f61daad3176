#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace os {

// Ordering of texts the way a person reading the user's language orders them (ICU
// collation, default strength): letters first, then accents, then case, so "a" < "A"
// < "b", and Hangul syllables in 가나다 order. The program sorts names shown to the
// user with it (friends, groups).
//
// The user's locale is the one LC_ALL, LC_COLLATE or LANG names, in that order of
// precedence. A machine set to the C or POSIX locale, or to none, gets the common
// root order, which needs no locale installed and also puts Hangul in 가나다 order.
// ICU is opened by the first collator; where it cannot be, texts order by code units.
class Collator {
public:
    // A locale name as the environment spells it ("ko_KR.UTF-8", "de_DE@euro"); "",
    // "C" and "POSIX" give the root order. An unknown language falls back to the root
    // order too.
    explicit Collator(std::string_view locale);
    ~Collator();
    Collator(const Collator&) = delete;
    Collator& operator=(const Collator&) = delete;

    // <0, 0 or >0. Safe to call from several threads at once.
    int Compare(std::u16string_view a, std::u16string_view b) const;
    // Bytes whose order is this collation's order: comparing two keys (as strings)
    // gives what Compare gives, quicker when each text is compared many times.
    std::string SortKey(std::u16string_view text) const;
    // The ICU locale asked for ("ko_KR"; "" for the root order).
    const std::string& Locale() const { return m_locale; }

private:
    struct Impl;
    std::string m_locale;
    std::unique_ptr<Impl> m;
};

// The locale name of the user's collation as the environment gives it, before any
// fallback ("" when none is set).
std::string UserCollationLocaleName();

// Compare and SortKey of the collator of the user's locale, opened on first use.
int CollateCompare(std::u16string_view a, std::u16string_view b);
std::string CollationKey(std::u16string_view text);

} // namespace os
