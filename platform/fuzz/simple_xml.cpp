// Feeds bytes to the XML parser as narrow text and, when the size allows, as wide
// text, then walks every lookup of the tree.
#include "platform/simple_xml.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void Walk(const CSimpleXml& element, int depth)
{
    (void)element.GetPath();
    (void)element.GetAttribute(u"id");
    (void)element.GetAttributeUInt32(u"crc");
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const CSimpleXml* child = element.GetChild(i);
        if (element.FindChild(child->GetName()) == nullptr || child->GetParent() != &element)
            __builtin_trap();
        Walk(*child, depth + 1);
    }
    try {
        element.GetChild(element.GetChildCount());
        __builtin_trap();
    } catch (const CSimpleXmlException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks narrow or wide reading; the rest is the document.
    const bool wide = data[0] & 1;
    ++data;
    --size;
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, text.size() * 2);
    CSimpleXmlParser parser;
    if (wide) {
        parser.Parse(std::u16string_view(text));
    } else {
        parser.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    if (const CSimpleXml* root = parser.GetRoot())
        Walk(*root, 0);
    (void)XmlDecodeEntities(text);
    return 0;
}
