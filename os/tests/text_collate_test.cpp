#include "os/text/collate.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Each list is in the order a reader of the language expects; neighbours compare
// strictly less, so the whole list is that order. Sort keys order the same way.
void ExpectOrder(const os::Collator& collator, const std::vector<std::u16string>& ordered)
{
    for (size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_LT(collator.Compare(ordered[i], ordered[i + 1]), 0) << collator.Locale() << " at " << i;
        EXPECT_GT(collator.Compare(ordered[i + 1], ordered[i]), 0) << collator.Locale() << " at " << i;
        EXPECT_LT(collator.SortKey(ordered[i]), collator.SortKey(ordered[i + 1])) << collator.Locale() << " at " << i;
    }
}

TEST(Collation, OrdersNamesAsReadersDoInEveryLocaleTheProgramMeets)
{
    // The C locale of a fresh machine, a Korean desktop, and one we have no rules for.
    for (const char* locale : { "C", "ko_KR.UTF-8", "xx_YY" }) {
        SCOPED_TRACE(locale);
        const os::Collator collator(locale);
        // Hangul in 가나다 order (by initial, then vowel, then final).
        ExpectOrder(collator,
            { u"가", u"각", u"갸", u"나", u"다", u"도현", u"라", u"마", u"민수", u"바", u"서연", u"아", u"자", u"지우",
                u"차", u"카", u"타", u"파", u"하늘" });
        // Letters before case and accents: neither byte nor code point order.
        ExpectOrder(collator, { u"a", u"A", u"b", u"B", u"e", u"é", u"f", u"kim", u"Kim", u"KIM", u"lee", u"z" });
        ExpectOrder(collator, { u"1", u"10x", u"2", u"a" });
        EXPECT_EQ(collator.Compare(u"별빛", u"별빛"), 0);
        EXPECT_EQ(collator.SortKey(u"별빛"), collator.SortKey(u"별빛"));
        EXPECT_EQ(collator.Compare(u"", u""), 0);
        EXPECT_LT(collator.Compare(u"", u"가"), 0);
        // Keys longer than a first guess at their size.
        const std::u16string longName(300, u'힣');
        EXPECT_LT(collator.SortKey(longName), collator.SortKey(longName + u"가"));
        EXPECT_GT(collator.SortKey(longName), collator.SortKey(u"가" + longName));
    }
}

TEST(Collation, TakesTheUserLocaleFromTheEnvironment)
{
    struct Case {
        const char* name;
        const char* icu;
    };
    const Case cases[] = {
        { "", "" },
        { "C", "" },
        { "POSIX", "" },
        { "C.UTF-8", "" },
        { "ko_KR.UTF-8", "ko_KR" },
        { "de_DE@euro", "de_DE" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::Collator(c.name).Locale(), c.icu) << c.name;

    // LC_ALL over LC_COLLATE over LANG, an empty one counting as unset.
    {
        const zqtest::ScopedEnv all("LC_ALL", ""), collate("LC_COLLATE", "ko_KR.UTF-8"), lang("LANG", "de_DE.UTF-8");
        EXPECT_EQ(os::UserCollationLocaleName(), "ko_KR.UTF-8");
        const zqtest::ScopedEnv allSet("LC_ALL", "en_US.UTF-8");
        EXPECT_EQ(os::UserCollationLocaleName(), "en_US.UTF-8");
    }
    {
        const zqtest::ScopedEnv all("LC_ALL", std::nullopt), collate("LC_COLLATE", std::nullopt),
            lang("LANG", std::nullopt);
        EXPECT_EQ(os::UserCollationLocaleName(), "");
    }

    // Whatever the machine says, Hangul comes out in 가나다 order.
    EXPECT_LT(os::CollateCompare(u"나", u"다"), 0);
    EXPECT_GT(os::CollateCompare(u"하늘", u"가"), 0);
    EXPECT_LT(os::CollationKey(u"나"), os::CollationKey(u"다"));
}

} // namespace
