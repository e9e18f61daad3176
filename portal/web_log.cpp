#include "portal/web_log.h"

#include "os/http/http_text.h"
#include "platform/web_helpers.h"
#include "portal/process_instance.h"
#include "shell/url_table.h"

#include <utility>

std::u16string WebLogUrl(std::u16string_view path, std::u16string_view parameter)
{
    std::u16string url = u"http://" + CRZUrlTable::GetWebHost();
    url += path;
    url += u"?ST=zelvo&PS=quil&BN=";
    // The parameter comes from the promotion list: one query value, whatever it holds.
    url += os::PercentEncode(parameter);
    return url;
}

CRZWebLog& CRZWebLog::GetInstance()
{
    return RZProcessInstance<CRZWebLog>::Get([] { return new CRZWebLog(); });
}

void CRZWebLog::ShutDownInstance()
{
    if (CRZWebLog* log = RZProcessInstance<CRZWebLog>::IfMade())
        log->Stop();
}

CRZWebLog::CRZWebLog()
    : CRZThreadBase("WebLog")
{
}

CRZWebLog::~CRZWebLog()
{
    Stop();
}

void CRZWebLog::Hit(std::u16string url)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_queue.size() >= kMaxQueued)
            return;
        m_queue.push_back(std::move(url));
    }
    m_newItem.Set();
    Start(); // a running worker stays the only one
}

int CRZWebLog::Run()
{
    for (;;) {
        std::u16string url;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_queue.empty()) {
                url = std::move(m_queue.front());
                m_queue.pop_front();
            }
        }
        if (!url.empty()) {
            if (IsStopRequested())
                return 0;
            HitUrl(url.c_str());
            continue;
        }
        const int woke = os::WaitAny({ &StopEvent(), &m_newItem }, os::kInfinite);
        if (woke != 1)
            return 0;
    }
}
