#include "platform/security_attributes.h"

namespace {

// The length a built set of attributes carries; one that was not built has 0.
constexpr uint32_t kBuiltLength = 12;

} // namespace

CSSecurityAttributes* CSSecurityAttributes::GetInstance()
{
    static CSSecurityAttributes* const instance = new CSSecurityAttributes();
    return instance;
}

CSSecurityAttributes::CSSecurityAttributes()
{
    // Other processes of the same user read, write and remove both; nobody else.
    m_file = { kBuiltLength, 0600, false };
    m_object = { kBuiltLength, 0600, false };
}
