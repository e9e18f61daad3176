#pragma once

#include "os/base/clock.h"
#include "os/http/http_client.h"

#include <cstdint>
#include <memory>
#include <string>

// Synchronous HTTP download for the portal's web servers: open, connect to a host
// (a "/" in the host text splits off a folder put before every later name), send
// a GET, then read the body in chunks. Every request is bounded by a connection
// and a total time-out and a body size cap. A client belongs to one thread.
class CSInternetClient {
public:
    virtual ~CSInternetClient();
    CSInternetClient(const CSInternetClient&) = delete;
    CSInternetClient& operator=(const CSInternetClient&) = delete;

    // Every operation returns 0 (or -1 where it says so) on failure and leaves the
    // reason in the error text.
    virtual int Open();
    virtual int Close();
    // Host, optionally followed by "/folder"; a ":port" after the host is used when
    // the port argument is 0. User and password are not used by HTTP.
    virtual int Connect(const char16_t* text, const char16_t* user = nullptr, const char16_t* password = nullptr,
        uint16_t port = 0, int passive = 0);
    virtual int Disconnect();
    // The object name is put after the connection's folder; the body can then be read
    // from the start offset (-1: from the start).
    virtual int SendRequest(const char16_t* name, int64_t offset, const char16_t* referrer, int noCacheWrite) = 0;
    // Bytes copied (0 at the end of the body), -1 without a request.
    virtual int Read(void* buffer, uint32_t size);
    virtual int CloseRequest();
    // The body's size, -1 without a request; reading starts again from the start.
    virtual int64_t GetSize();
    // 1 with the Last-Modified time (UTC); 0 with the time zeroed.
    virtual int GetLastModified(os::CalendarTime* time);

    uint32_t GetLastErrorCode() const { return m_lastErrorCode; }
    uint32_t GetLastResponseCode() const { return m_lastResponseCode; }
    const std::u16string& GetErrorText() const { return m_errorText; }
    const std::u16string& GetResponseText() const { return m_responseText; }

    // Bounds for later requests, in milliseconds.
    void SetTimeouts(uint32_t connectMs, uint32_t totalMs);
    // A later request whose body is larger fails.
    void SetMaxBodyBytes(size_t maxBytes) { m_maxBodyBytes = maxBytes; }

protected:
    CSInternetClient(const char16_t* agent, uint16_t defaultPort);

    void SetError(uint32_t code, const std::string& text);
    // Runs the GET for the object name; 1 when an answer arrived.
    int Fetch(const std::u16string& name, const char16_t* referrer);
    const os::HttpResponse* Response() const { return m_request ? &m_request->response : nullptr; }
    // Moves the read position; false past the end of the body.
    bool Seek(uint64_t offset);

private:
    struct Request {
        os::HttpResponse response;
        size_t position { 0 };
    };

    bool m_session { false };
    bool m_connected { false };
    std::unique_ptr<Request> m_request;
    std::u16string m_host;
    std::u16string m_prefix;
    uint16_t m_port { 0 };
    uint32_t m_lastErrorCode { 0 };
    uint32_t m_lastResponseCode { 0 };
    std::u16string m_errorText;
    std::u16string m_responseText;
    std::u16string m_agent;
    uint16_t m_defaultPort;
    uint32_t m_connectTimeoutMs { os::HttpRequest {}.connectTimeoutMs };
    uint32_t m_totalTimeoutMs { os::HttpRequest {}.totalTimeoutMs };
    size_t m_maxBodyBytes { os::HttpRequest {}.maxBodyBytes };
};

class CSHttpClient : public CSInternetClient {
public:
    CSHttpClient();

    int SendRequest(const char16_t* name, int64_t offset, const char16_t* referrer, int noCacheWrite) override;
    int GetLastModified(os::CalendarTime* time) override;
    // The HTTP status, 0 without an answer.
    int GetStatusCode() const;
};
