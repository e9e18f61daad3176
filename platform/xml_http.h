#pragma once

#include "platform/simple_xml.h"

#include <cstdint>
#include <memory>
#include <string>

// Downloads one XML document with an HTTP GET (redirects followed) and parses it
// into a CSimpleXml tree. Synchronous; bounded by the socket time-out when one is
// set, else by the HTTP client's default time-outs.
class CSXmlHttp {
public:
    CSXmlHttp() = default;
    virtual ~CSXmlHttp();
    CSXmlHttp(const CSXmlHttp&) = delete;
    CSXmlHttp& operator=(const CSXmlHttp&) = delete;

    // Extra headers are "Name: value" lines separated by CR LF. With skip-to-quote the
    // document starts after the body's first apostrophe (a script holding the XML in
    // a quoted string). 1 when the document was downloaded with status 200 and parsed.
    int Request(const char16_t* url, const char16_t* headers, int skipToQuote);
    int Request(const char16_t* url) { return Request(url, nullptr, 0); }

    CSimpleXml* GetRoot() const { return m_parser ? m_parser->GetRoot() : nullptr; }
    const std::u16string& GetErrorText() const { return m_errorText; }
    uint32_t GetSocketTimeout() const { return m_socketTimeoutMs; }
    void SetSocketTimeout(uint32_t milliseconds) { m_socketTimeoutMs = milliseconds; }

protected:
    virtual std::unique_ptr<CSimpleXmlParser> CreateParser();

private:
    std::unique_ptr<CSimpleXmlParser> m_parser;
    std::u16string m_errorText;
    uint32_t m_socketTimeoutMs { 0 }; // 0: the HTTP client's defaults
};
