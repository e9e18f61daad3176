// The core's local configuration: texts by key that the client keeps in the core
// (folders, the chat-history switch, dates of the portal's popups). Kept on this machine
// between runs in "local-config.state" (state_file.h), whatever world the core serves; a
// key never set reads as an empty text.
#include "core/stand_in.h"
#include "core/state_file.h"
#include "protocol/my_info_requests.h"
#include "stream/wide_text.h"

#include <map>

namespace zqcore {

namespace {

constexpr size_t kLocalConfigLimit = 64; // keys kept at most
constexpr size_t kLocalConfigValueUnits = 1023; // a value's longest text, as the request carries it

// The kept file's one object: the keys and their texts.
struct RZKeptLocalConfig : CRZSerializable {
    RZKeptLocalConfig()
        : CRZSerializable(RZTag('k', 'l'))
    {
    }
    void Transfer(CRZArchive& ar) override
    {
        ar.BareList(values, 5, [](CRZArchive& a, std::pair<uint32_t, std::u16string>& value) {
            a.U32(value.first);
            a.Text(value.second);
        });
    }
    std::vector<std::pair<uint32_t, std::u16string>> values;
};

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

    void Reset() override
    {
        m_values.clear();
        m_written = EmptyFrame(); // nothing set needs no file
    }

    void LoadKept() override
    {
        RZKeptLocalConfig kept;
        std::filesystem::path aside;
        switch (m_file.Read(kept, aside)) {
        case RZStateRead::Missing: return;
        case RZStateRead::Damaged: m_core.TellDamagedAtNextLogin(aside); return;
        case RZStateRead::Read: break;
        }
        // As the requests would have set them: no more keys and no longer texts.
        m_values.clear();
        for (auto& [key, value] : kept.values)
            if (m_values.size() < kLocalConfigLimit || m_values.count(key))
                m_values[key] = value.substr(0, kLocalConfigValueUnits);
        m_written = RZStateFile::Frame(kept);
    }

    void SaveKept() override
    {
        std::lock_guard save(m_saveLock);
        RZKeptLocalConfig kept;
        {
            std::lock_guard lock(m_core.Lock());
            kept.values.assign(m_values.begin(), m_values.end());
        }
        std::vector<uint8_t> frame = RZStateFile::Frame(kept);
        if (frame == m_written)
            return;
        if (!m_file.Write(frame)) {
            m_core.TellUnsaved(m_file.Path());
            return;
        }
        m_written = std::move(frame);
    }

    std::u16string Value(uint32_t key) const
    {
        auto it = m_values.find(key);
        return it == m_values.end() ? std::u16string() : it->second;
    }

private:
    std::map<uint32_t, std::u16string> m_values; // guarded by the core's lock
    const RZStateFile m_file { "local-config.state" };
    std::mutex m_saveLock; // one writer at a time; taken before the core's lock
    // The frame the file holds, as far as we know: under m_saveLock, and under the core's
    // lock when a reset or a new run's reading replaces it.
    std::vector<uint8_t> m_written { EmptyFrame() };

    static std::vector<uint8_t> EmptyFrame()
    {
        RZKeptLocalConfig none;
        return RZStateFile::Frame(none);
    }
};

} // namespace

ZQ_CORE_ANSWER_FAMILY(RZLocalConfigAnswers);

std::u16string LocalConfigValue(uint32_t key)
{
    const auto* family = CRZCoreStandIn::Get().FindFamily<RZLocalConfigAnswers>();
    return family ? family->Value(key) : std::u16string();
}

} // namespace zqcore
