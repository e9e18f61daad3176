#include "os/text/collate.h"

#include "os/base/lazy_library.h"

// Types and constants: ICU itself is opened by the first collator. Its C names carry its
// version (ucol_open is ucol_open_72), and so do its sonames.
#include <unicode/ucol.h>
#include <unicode/uvernum.h>

#include <cstdlib>
#include <limits>

namespace os {

namespace {

#define ZQ_ICU_FUNCTIONS(F)                                                                                            \
    F(ucol_open)                                                                                                       \
    F(ucol_close)                                                                                                      \
    F(ucol_strcoll)                                                                                                    \
    F(ucol_getSortKey)
ZQ_LAZY_FUNCTIONS(Icu, ZQ_ICU_FUNCTIONS);

// The collation library (which brings ICU's common library and data with it); null when
// it is missing, and collators then order by code units.
const Icu* Library()
{
    static LazyLibrary<Icu> library("libicui18n.so." U_ICU_VERSION_SHORT);
    return library.Get();
}

// "ko_KR.UTF-8@euro" -> "ko_KR"; the C locale -> "" (root).
std::string IcuLocaleOf(std::string_view name)
{
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return {};
    return std::string(name);
}

int32_t Length(std::u16string_view text)
{
    return text.size() > size_t(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                     : static_cast<int32_t>(text.size());
}

} // namespace

struct Collator::Impl {
    const Icu* icu { nullptr };
    UCollator* collator { nullptr }; // null: code-unit order
    ~Impl()
    {
        if (collator)
            icu->ucol_close(collator);
    }
};

Collator::Collator(std::string_view locale)
    : m_locale(IcuLocaleOf(locale))
    , m(std::make_unique<Impl>())
{
    m->icu = Library();
    if (!m->icu)
        return;
    UErrorCode status = U_ZERO_ERROR;
    m->collator = m->icu->ucol_open(m_locale.c_str(), &status);
    if (U_FAILURE(status) || !m->collator) {
        // The root order always exists in ICU's data.
        status = U_ZERO_ERROR;
        m_locale.clear();
        m->collator = m->icu->ucol_open("", &status);
        if (U_FAILURE(status))
            m->collator = nullptr;
    }
}

Collator::~Collator() = default;

int Collator::Compare(std::u16string_view a, std::u16string_view b) const
{
    if (!m->collator)
        return a.compare(b);
    // ucol_strcoll is a const operation on an opened collator: ICU allows it from
    // several threads at once.
    switch (m->icu->ucol_strcoll(m->collator, a.data(), Length(a), b.data(), Length(b))) {
    case UCOL_LESS: return -1;
    case UCOL_GREATER: return 1;
    default: return 0;
    }
}

std::string Collator::SortKey(std::u16string_view text) const
{
    if (!m->collator) {
        // Code units, high byte first: the order of Compare without a collator.
        std::string key;
        for (char16_t unit : text) {
            key += static_cast<char>(unit >> 8);
            key += static_cast<char>(unit & 0xFF);
        }
        return key;
    }
    std::string key(text.size() * 4 + 16, '\0');
    for (;;) {
        const int32_t needed = m->icu->ucol_getSortKey(m->collator, text.data(), Length(text),
            reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
        if (needed <= 0)
            return {};
        if (static_cast<size_t>(needed) <= key.size()) {
            key.resize(static_cast<size_t>(needed) - 1); // without the terminating 0
            return key;
        }
        key.assign(static_cast<size_t>(needed), '\0');
    }
}

static const Collator& UserCollator()
{
    static const Collator user(UserCollationLocaleName());
    return user;
}

std::string UserCollationLocaleName()
{
    for (const char* variable : { "LC_ALL", "LC_COLLATE", "LANG" })
        if (const char* value = std::getenv(variable); value && *value)
            return value;
    return {};
}

int CollateCompare(std::u16string_view a, std::u16string_view b)
{
    return UserCollator().Compare(a, b);
}

std::string CollationKey(std::u16string_view text)
{
    return UserCollator().SortKey(text);
}

} // namespace os
