#include "os/http/fetch_wire.h"

#include <cerrno>
#include <sys/socket.h>

namespace os {

namespace {

// Numbers little-endian; texts as a 32-bit length and their bytes.
class WireWriter {
public:
    void Number(uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            m_out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    void Text(std::string_view text)
    {
        Number(text.size(), 4);
        m_out += text;
    }
    std::string Take() { return std::move(m_out); }

private:
    std::string m_out;
};

class WireReader {
public:
    explicit WireReader(std::string_view in)
        : m_in(in)
    {
    }
    template <typename T> bool Number(T& value, int bytes)
    {
        if (m_in.size() < size_t(bytes))
            return false;
        uint64_t read = 0;
        for (int i = 0; i < bytes; ++i)
            read |= uint64_t(static_cast<uint8_t>(m_in[i])) << (8 * i);
        value = static_cast<T>(read);
        m_in.remove_prefix(bytes);
        return true;
    }
    bool Text(std::string& text)
    {
        uint32_t length = 0;
        if (!Number(length, 4) || m_in.size() < length)
            return false;
        text.assign(m_in.substr(0, length));
        m_in.remove_prefix(length);
        return true;
    }
    // A count of items, each of which takes at least 4 bytes.
    bool Count(uint32_t& count) { return Number(count, 4) && count <= m_in.size() / 4; }
    bool AtEnd() const { return m_in.empty(); }

private:
    std::string_view m_in;
};

} // namespace

std::string EncodeFetchHop(const FetchHop& hop)
{
    WireWriter out;
    out.Text(hop.url);
    out.Number(hop.headers.size(), 4);
    for (const std::string& header : hop.headers)
        out.Text(header);
    out.Text(hop.userAgent);
    out.Text(hop.referrer);
    out.Number(hop.stopAfterHeaders, 1);
    out.Number(hop.followsRedirects, 1);
    out.Number(hop.connectTimeoutMs, 4);
    out.Number(hop.totalTimeoutMs, 4);
    out.Number(hop.maxBodyBytes, 8);
    return out.Take();
}

std::optional<FetchHop> DecodeFetchHop(std::string_view bytes)
{
    WireReader in(bytes);
    FetchHop hop;
    uint32_t count = 0;
    if (!in.Text(hop.url) || !in.Count(count))
        return std::nullopt;
    hop.headers.resize(count);
    for (std::string& header : hop.headers)
        if (!in.Text(header))
            return std::nullopt;
    if (!in.Text(hop.userAgent) || !in.Text(hop.referrer) || !in.Number(hop.stopAfterHeaders, 1)
        || !in.Number(hop.followsRedirects, 1) || !in.Number(hop.connectTimeoutMs, 4)
        || !in.Number(hop.totalTimeoutMs, 4) || !in.Number(hop.maxBodyBytes, 8) || !in.AtEnd())
        return std::nullopt;
    return hop;
}

std::string EncodeFetchOutcome(const FetchOutcome& outcome)
{
    WireWriter out;
    out.Number(outcome.error, 4);
    out.Number(static_cast<uint32_t>(outcome.code), 4);
    out.Text(outcome.errorText);
    out.Number(static_cast<uint32_t>(outcome.status), 4);
    out.Number(outcome.headers.size(), 4);
    for (const auto& [name, value] : outcome.headers) {
        out.Text(name);
        out.Text(value);
    }
    out.Text(outcome.body);
    out.Text(outcome.redirectUrl);
    return out.Take();
}

std::optional<FetchOutcome> DecodeFetchOutcome(std::string_view bytes)
{
    WireReader in(bytes);
    FetchOutcome outcome;
    uint32_t count = 0;
    if (!in.Number(outcome.error, 4) || !in.Number(outcome.code, 4) || !in.Text(outcome.errorText)
        || !in.Number(outcome.status, 4) || !in.Count(count))
        return std::nullopt;
    outcome.headers.resize(count);
    for (auto& [name, value] : outcome.headers)
        if (!in.Text(name) || !in.Text(value))
            return std::nullopt;
    if (!in.Text(outcome.body) || !in.Text(outcome.redirectUrl) || !in.AtEnd())
        return std::nullopt;
    return outcome;
}

std::string FrameFetchMessage(std::string_view message)
{
    WireWriter out;
    out.Number(message.size(), kFetchFrameHeaderBytes);
    std::string frame = out.Take();
    frame += message;
    return frame;
}

std::optional<size_t> FetchFrameSize(std::string_view received)
{
    uint32_t length = 0;
    if (!WireReader(received).Number(length, kFetchFrameHeaderBytes))
        return std::nullopt;
    return kFetchFrameHeaderBytes + length;
}

bool SendWhole(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace os
