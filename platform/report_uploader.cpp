#include "platform/report_uploader.h"

#include "client/region_table.h"
#include "os/http/cookie_jar.h"
#include "os/http/http_text.h"
#include "os/text/encoding.h"
#include "os/text/format.h"
#include "platform/app_util.h"
#include "platform/internet_client.h"
#include "platform/simple_xml.h"
#include "platform/system_info.h"
#include "platform/web_helpers.h"

#include <string_view>

namespace {

// Base64 without padding: 6 bytes give 8 characters.
std::u16string Base64(const uint8_t* data, size_t size)
{
    static constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::u16string text;
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < size; ++i) {
        bits = (bits << 8) | data[i];
        count += 8;
        while (count >= 6) {
            count -= 6;
            text += kAlphabet[(bits >> count) & 0x3F];
        }
    }
    if (count > 0)
        text += kAlphabet[(bits << (6 - count)) & 0x3F];
    return text;
}

} // namespace

CRZReportUploader& CRZReportUploader::GetInstance()
{
    static CRZReportUploader uploader;
    return uploader;
}

CRZReportUploader::CRZReportUploader()
{
    // The worker uses the cookie jar until Stop: built first, it is destroyed last.
    os::ProcessCookies();
    uint8_t address[6];
    if (GetAdapterMacAddress(address, sizeof(address)))
        m_machineId = Base64(address, sizeof(address));
}

CRZReportUploader::~CRZReportUploader()
{
    Stop();
}

std::u16string CRZReportUploader::GetReportConfigUrl() const
{
    return CRZRegionTable::GetInstance().GetReportConfigUrl();
}

std::u16string CRZReportUploader::GetReportPostUrl() const
{
    return CRZRegionTable::GetInstance().GetReportPostUrl();
}

const char* CRZReportUploader::UserAgentFor(uint32_t componentType)
{
    switch (componentType) {
    case 1: return "Dll";
    case 2: return "Srv";
    case 3: return "Quil";
    default: return "Unknown";
    }
}

int CRZReportUploader::Start(uint32_t componentType, const void* module)
{
    if (m_started)
        return 0;
    m_enabled = IsEnabledByConfig();
    if (!m_enabled)
        return 0;
    m_stopEvent.Reset();
    m_workEvent.Reset();
    m_transfer.Reset();
    m_componentType = componentType;
    m_version = GetModuleVersion64(module);
    auto worker = std::make_unique<os::Thread>();
    if (!worker->Start([this] { return Worker(); }))
        return 0;
    m_worker = std::move(worker);
    m_started = true;
    return 1;
}

bool CRZReportUploader::IsEnabledByConfig()
{
    std::vector<uint8_t> body;
    if (!DownloadText(GetReportConfigUrl(), body) || !ParseReportConfig(body))
        return false;
    const std::u16string reportUrl = GetReportPostUrl();
    CSAutoLock hold(&m_lock);
    m_reportUrl = reportUrl;
    return !m_reportUrl.empty();
}

bool CRZReportUploader::DownloadText(const std::u16string& url, std::vector<uint8_t>& out)
{
    if (url.empty())
        return false;
    out.clear();
    const size_t scheme = url.find(u"//");
    const size_t hostStart = scheme == std::u16string::npos ? 0 : scheme + 2;
    const size_t slash = url.find(u'/', hostStart);
    const std::u16string host
        = url.substr(hostStart, slash == std::u16string::npos ? std::u16string::npos : slash - hostStart);
    const std::u16string path = slash == std::u16string::npos ? std::u16string() : url.substr(slash + 1);

    CSHttpClient client;
    // A small file read during start-up: a silent server must not hold the start long.
    client.SetTimeouts(5'000, 10'000);
    if (!client.Open() || !client.Connect(host.c_str(), nullptr, nullptr, 0, 0)
        || !client.SendRequest(path.c_str(), -1, nullptr, 0) || client.GetStatusCode() != 200)
        return false;
    out.reserve(65'536);
    uint8_t chunk[4096];
    for (;;) {
        const int read = client.Read(chunk, sizeof(chunk));
        if (read <= 0)
            break;
        out.insert(out.end(), chunk, chunk + read);
    }
    return !out.empty();
}

bool CRZReportUploader::ParseReportConfig(const std::vector<uint8_t>& bytes)
{
    CSimpleXmlParser parser;
    if (!parser.Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return false;
    const CSimpleXml* root = parser.GetRoot();
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const CSimpleXml* config = root->GetChild(i);
        if (config->GetName() != u"config")
            continue;
        if (StrToIntAuto(config->GetAttribute(u"version")) > 0)
            return false;
        if (const CSimpleXml* msg = config->FindChild(u"msg"))
            return StrToBool(msg->GetAttribute(u"enable"));
    }
    return false;
}

int CRZReportUploader::Enqueue(uint32_t errorType, uint32_t gameCode, uint32_t serial, int32_t errorCode1,
    int32_t errorCode2, const char16_t* comment)
{
    if (!m_enabled)
        return 0;
    Item item;
    item.machineId = m_machineId;
    item.componentType = m_componentType;
    item.errorType = errorType;
    item.serial = serial;
    {
        CSAutoLock hold(&m_lock);
        item.url = m_reportUrl;
    }
    item.url = os::Format(u"%s?ct=%u&&ver=%016I64X&&et=%u&&gc=%u&&sn=%u&&ec1=%d&&ec2=%d", item.url, item.componentType,
        m_version.load(), errorType, gameCode, serial, errorCode1, errorCode2);
    if (comment)
        os::FormatAppendTo(item.url, u"&&comment=%s", os::PercentEncode(comment));
    if (item.url.size() > kUrlCapacity - 1)
        item.url.resize(kUrlCapacity - 1);

    {
        CSAutoLock hold(&m_lock);
        if (m_queue.size() >= kMaxQueued)
            return 0;
        m_queue.push_back(std::move(item));
    }
    m_workEvent.Set();
    return 1;
}

int CRZReportUploader::Worker()
{
    try {
        for (;;) {
            const int woken = os::WaitAny({ &m_stopEvent, &m_workEvent }, os::kInfinite);
            if (woken != 1)
                return 0; // the stop event, or a failed wait
            for (;;) {
                Item item;
                {
                    CSAutoLock hold(&m_lock);
                    if (m_queue.empty())
                        break;
                    item = std::move(m_queue.front());
                    m_queue.pop_front();
                }
                if (m_stopEvent.IsSet())
                    return 0;
                Send(item);
            }
        }
    } catch (...) {
        return 0;
    }
}

void CRZReportUploader::Send(const Item& item)
{
    const char16_t* url = item.url.c_str();
    SetInternetCookie(url, u"md", item.machineId.c_str());
    SetInternetCookie(url, u"sn", os::Format(u"%u", item.serial).c_str());
    SetInternetCookie(url, u"cType", os::Format(u"%u", item.componentType).c_str());
    SetInternetCookie(url, u"eType", os::Format(u"%u", item.errorType).c_str());

    os::HttpRequest request;
    request.url = os::Utf16ToUtf8(item.url);
    request.userAgent = UserAgentFor(item.componentType);
    request.useCookies = true;
    request.followRedirects = true;
    request.stopAfterHeaders = true; // the answer is not read
    (void)m_transfer.Get(request);
}

void CRZReportUploader::Stop()
{
    if (!m_started.exchange(false))
        return;
    m_stopEvent.Set();
    m_transfer.Abort();
    if (m_worker)
        m_worker->Join();
    m_worker.reset();
}
