#include "tools/xml/xml_file.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

struct FirstError {
    int line { 0 };
    std::string message;
};

void KeepFirstError(void* data, xmlError* error)
{
    auto* first = static_cast<FirstError*>(data);
    if (!error || error->level < XML_ERR_ERROR || !first->message.empty())
        return;
    first->line = error->line;
    first->message = error->message ? error->message : "error";
    while (!first->message.empty() && (first->message.back() == '\n' || first->message.back() == ' '))
        first->message.pop_back();
}

} // namespace

void XmlDocFree::operator()(xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

XmlDoc ReadXmlFile(const std::filesystem::path& path, int& errorLine, std::string& errorMessage)
{
    // The handler is per thread; it takes the parser's reports instead of stderr.
    FirstError first;
    xmlSetStructuredErrorFunc(&first, &KeepFirstError);
    XmlDoc doc(xmlReadFile(path.c_str(), "UTF-8", XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES));
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (doc && doc->intSubset) {
        // Nothing we read declares entities; a document that does is not one of ours.
        errorLine = XmlLine(reinterpret_cast<xmlNode*>(doc->intSubset));
        errorMessage = "a document type declaration, which these files do not take";
        return nullptr;
    }
    if (doc && xmlDocGetRootElement(doc.get()))
        return doc;
    errorLine = first.line;
    errorMessage = first.message.empty() ? "cannot be read" : first.message;
    return nullptr;
}

std::string XmlAttributeText(xmlDoc* doc, const xmlAttr* attribute)
{
    xmlChar* value = xmlNodeListGetString(doc, attribute->children, 1);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

int XmlLine(const xmlNode* node)
{
    return static_cast<int>(xmlGetLineNo(node));
}
