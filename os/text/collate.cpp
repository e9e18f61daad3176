#include "os/text/collate.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cstdlib>
#include <limits>

namespace os {

namespace {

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
    UCollator* collator { nullptr };
    ~Impl()
    {
        if (collator)
            ucol_close(collator);
    }
};

Collator::Collator(std::string_view locale)
    : m_locale(IcuLocaleOf(locale))
    , m(std::make_unique<Impl>())
{
    UErrorCode status = U_ZERO_ERROR;
    m->collator = ucol_open(m_locale.c_str(), &status);
    if (U_FAILURE(status) || !m->collator) {
        // The root order always exists in ICU's data.
        status = U_ZERO_ERROR;
        m_locale.clear();
        m->collator = ucol_open("", &status);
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
    switch (ucol_strcoll(m->collator, a.data(), Length(a), b.data(), Length(b))) {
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
        const int32_t needed = ucol_getSortKey(m->collator, text.data(), Length(text),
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
