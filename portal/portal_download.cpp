#include "portal/portal_download.h"

#include "os/text/encoding.h"

bool DownloadBody(
    os::HttpTransfer& transfer, std::u16string_view url, const RZDownloadLimits& limits, std::string& body)
{
    body.clear();
    os::HttpRequest request;
    request.url = os::Utf16ToUtf8(url);
    request.followRedirects = true;
    request.connectTimeoutMs = limits.connectTimeoutMs;
    request.totalTimeoutMs = limits.totalTimeoutMs;
    request.maxBodyBytes = limits.maxBytes;
    os::HttpResponse response = transfer.Get(request);
    if (!response.Ok() || response.status != 200 || response.body.empty())
        return false;
    body = std::move(response.body);
    return true;
}
