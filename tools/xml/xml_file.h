#pragma once

#include <filesystem>
#include <memory>
#include <string>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;
typedef struct _xmlAttr xmlAttr;

// The XML files the build-time tools read (libxml2).

struct XmlDocFree {
    void operator()(xmlDoc* doc) const;
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

// The file parsed without network access, external entities or entity expansion. Null
// when it is not well-formed, with the line and message of the first error.
XmlDoc ReadXmlFile(const std::filesystem::path& path, int& errorLine, std::string& errorMessage);

std::string XmlAttributeText(xmlDoc* doc, const xmlAttr* attribute);
int XmlLine(const xmlNode* node);
