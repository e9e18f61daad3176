#include "views/conversation/html_document.h"

#include "views/conversation/in_process_document.h"
#include "views/conversation/web_view_document.h"

#include <mutex>

namespace {

std::mutex g_factoryLock;
RZHtmlDocumentFactory g_factory;

} // namespace

RZHtmlDocumentFactory SetHtmlDocumentFactory(RZHtmlDocumentFactory factory)
{
    std::lock_guard<std::mutex> hold(g_factoryLock);
    std::swap(g_factory, factory);
    return factory;
}

std::unique_ptr<IRZHtmlDocument> CreateHtmlDocument(os::WindowId parent, IRZHtmlDocumentSite& site)
{
    RZHtmlDocumentFactory factory;
    {
        std::lock_guard<std::mutex> hold(g_factoryLock);
        factory = g_factory;
    }
    if (factory)
        if (std::unique_ptr<IRZHtmlDocument> document = factory(parent, site))
            return document;
    if (std::unique_ptr<IRZHtmlDocument> document = CRZWebViewDocument::Create(parent, site))
        return document;
    return std::make_unique<CRZInProcessHtmlDocument>(parent, site);
}
