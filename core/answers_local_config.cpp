// The core's local configuration: texts by key that the client keeps in the core
// (folders, the chat-history switch, dates of the portal's popups). Kept for the life of
// the process; a key never set reads as an empty text.
#include "core/stand_in.h"
#include "protocol/my_info_requests.h"
#include "stream/wide_text.h"

#include <map>

namespace zqcore {

namespace {

constexpr size_t kLocalConfigLimit = 64; // keys kept at most

class RZLocalConfigAnswers final : public RZAnswerFamily {
public:
    using RZAnswerFamily::RZAnswerFamily;

    void AddAnswers(RZAnswerTable& table) override
    {
        table.Add(CRZGetLocalConfigFunc::kCode, [this](CRZFunc& request) {
            auto& r = static_cast<CRZGetLocalConfigFunc&>(request);
            std::lock_guard lock(m_core.Lock());
            auto it = m_values.find(r.m_key);
            RZCopyWide(r.m_value, it == m_values.end() ? u"" : it->second.c_str());
            return true;
        });
        table.Add(CRZChangeLocalConfigFunc::kCode, [this](CRZFunc& request) {
            auto& r = static_cast<CRZChangeLocalConfigFunc&>(request);
            std::lock_guard lock(m_core.Lock());
            if (!m_values.count(r.m_key) && m_values.size() >= kLocalConfigLimit) {
                r.m_result = 0;
                return true;
            }
            m_values[r.m_key] = WideText(r.m_value, std::size(r.m_value));
            return true;
        });
    }

    void Reset() override { m_values.clear(); }

    std::u16string Value(uint32_t key) const
    {
        auto it = m_values.find(key);
        return it == m_values.end() ? std::u16string() : it->second;
    }

private:
    std::map<uint32_t, std::u16string> m_values; // guarded by the core's lock
};

} // namespace

ZQ_CORE_ANSWER_FAMILY(RZLocalConfigAnswers);

std::u16string LocalConfigValue(uint32_t key)
{
    const auto* family = CRZCoreStandIn::Get().FindFamily<RZLocalConfigAnswers>();
    return family ? family->Value(key) : std::u16string();
}

} // namespace zqcore
