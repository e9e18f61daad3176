#include "portal/server_list.h"

#include "os/text/ascii.h"

namespace {

// A qualified name is recognised only when its closing bracket lies within this many
// characters of its start.
constexpr size_t kQualifiedNameLookAhead = 99;

} // namespace

const std::u16string& RZSharedEmptyText()
{
    static const std::u16string empty;
    return empty;
}

void CRZServerList::Add(int32_t code, std::u16string name)
{
    m_servers.emplace(code, std::move(name));
}

const std::u16string& CRZServerList::GetName(int32_t code) const
{
    const auto it = m_servers.find(code);
    return it == m_servers.end() ? RZSharedEmptyText() : it->second;
}

int32_t CRZServerList::GetCodeByName(std::u16string_view name) const
{
    for (const auto& [code, serverName] : m_servers)
        if (os::AsciiEqualNoCase(serverName, name))
            return code;
    return -1;
}

int32_t CRZServerList::GetCodeFromQualifiedName(std::u16string_view text) const
{
    text = text.substr(0, kQualifiedNameLookAhead);
    if (text.empty() || text.front() != u'[')
        return -1;
    const size_t close = text.find(u']');
    if (close == std::u16string_view::npos || close == 1)
        return -1;
    return GetCodeByName(text.substr(1, close - 1));
}

std::u16string CRZServerList::StripPrefix(std::u16string_view text) const
{
    if (m_servers.empty() || text.empty())
        return std::u16string(text);
    const size_t open = text.find(u'[');
    if (open == std::u16string_view::npos)
        return std::u16string(text);
    const size_t close = text.find(u']', open + 1);
    if (close == std::u16string_view::npos || close == open + 1
        || GetCodeByName(text.substr(open + 1, close - open - 1)) == -1)
        return std::u16string(text);
    return std::u16string(text.substr(close + 1));
}

std::u16string CRZServerList::FormatQualifiedName(int32_t code, std::u16string_view name) const
{
    const std::u16string& server = GetName(code);
    if (m_servers.empty() || server.empty())
        return std::u16string(name);
    return u"[" + server + u"]" + StripPrefix(name);
}

void CRZServerList::GetCodes(std::vector<int32_t>& out) const
{
    if (m_servers.empty())
        return;
    out.clear();
    out.reserve(m_servers.size());
    for (const auto& entry : m_servers)
        out.push_back(entry.first);
}

void CRZServerList::GetNames(std::vector<std::u16string>& out) const
{
    if (m_servers.empty())
        return;
    out.clear();
    out.reserve(m_servers.size());
    for (const auto& entry : m_servers)
        out.push_back(entry.second);
}
