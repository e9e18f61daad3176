#include "platform/simple_xml.h"

#include "os/text/ascii.h"
#include "os/text/encoding.h"
#include "os/text/format.h"

#include <cstdio>
#include <limits>

namespace {

const std::u16string kEmpty;

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t';
}

std::u16string_view UpToZero(std::u16string_view text)
{
    const size_t zero = text.find(u'\0');
    return zero == std::u16string_view::npos ? text : text.substr(0, zero);
}

// What an entity name or a numeric reference may hold.
bool IsReferenceNameChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'#' || c == u'-'
        || c == u'_' || c == u'.' || c == u':';
}

std::string_view UpToZero(std::string_view text)
{
    const size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

} // namespace

// ---- CSimpleXml ----

CSimpleXml::CSimpleXml(std::u16string name, CSimpleXml* parent)
    : m_name(std::move(name))
    , m_parent(parent)
{
}

CSimpleXml::~CSimpleXml() = default;

void CSimpleXml::Dump(int indent) const
{
    const std::string tabs(std::max(indent, 0), '\t');
    std::printf("%s<%s", tabs.c_str(), os::Utf16ToAnsi(m_name).c_str());
    for (const auto& attribute : m_attributes)
        std::printf(" %s=\"%s\"", os::Utf16ToAnsi(attribute.name).c_str(), os::Utf16ToAnsi(attribute.value).c_str());
    std::printf(">\n%s%s\n", tabs.c_str(), os::Utf16ToAnsi(m_text).c_str());
    for (const auto& child : m_children)
        child->Dump(indent + 1);
    std::printf("%s</%s>\n", tabs.c_str(), os::Utf16ToAnsi(m_name).c_str());
}

std::u16string CSimpleXml::GetPath() const
{
    if (!m_parent)
        return m_name;
    return os::Format(u"%s.%s", m_parent->GetPath(), m_name);
}

const std::u16string& CSimpleXml::GetAttribute(std::u16string_view name) const
{
    for (const auto& attribute : m_attributes)
        if (attribute.name == name)
            return attribute.value;
    return kEmpty;
}

CSimpleXml* CSimpleXml::FindChild(std::u16string_view name) const
{
    for (const auto& child : m_children)
        if (child->GetName() == name)
            return child.get();
    return nullptr;
}

void CSimpleXml::AddChild(std::unique_ptr<CSimpleXml> child)
{
    if (!child)
        return;
    child->m_parent = this;
    AppendText(child->GetText());
    m_children.push_back(std::move(child));
}

void CSimpleXml::AddAttribute(CSimpleXmlAttribute attribute)
{
    m_attributes.push_back(std::move(attribute));
}

CSimpleXml* CSimpleXml::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount())
        throw CSimpleXmlException(os::Format(u"%s[%d] is out of index!", GetPath(), index));
    return m_children[index].get();
}

CSimpleXml* CSimpleXml::GetChildByName(std::u16string_view name) const
{
    if (CSimpleXml* child = FindChild(name))
        return child;
    throw CSimpleXmlException(os::Format(u"%s.%s not exist!", GetPath(), name));
}

void CSimpleXml::AppendText(std::u16string_view text)
{
    // Iterative rather than recursive up the ancestors; the same order of effects.
    for (CSimpleXml* element = this; element; element = element->m_parent)
        element->m_text.append(text);
}

uint32_t CSimpleXml::GetAttributeUInt32(std::u16string_view name) const
{
    size_t end = 0;
    const int64_t value = os::ParseInt64(GetAttribute(name), &end, 10);
    return end && value >= 0 && value <= std::numeric_limits<uint32_t>::max() ? static_cast<uint32_t>(value) : 0;
}

// ---- tokens ----

struct CSimpleXmlParser::Cursor {
    std::u16string_view text;
    size_t pos { 0 };
    size_t tokenStart { 0 }; // where the last token began, after the blanks
    size_t afterComments { 0 }; // where the last token's blanks began, after any comment it skipped

    bool AtEnd() const { return pos >= text.size(); }
    bool At(std::u16string_view what) const { return text.substr(pos, what.size()) == what; }

    std::u16string Next()
    {
        afterComments = pos;
        for (;;) {
            while (pos < text.size() && IsBlank(text[pos]))
                ++pos;
            tokenStart = pos;
            if (AtEnd())
                return {};
            const char16_t c = text[pos];
            if (c == u'<') {
                if (At(u"</") || At(u"<?")) {
                    pos += 2;
                    return std::u16string(text.substr(pos - 2, 2));
                }
                if (At(u"<!--")) {
                    const size_t end = text.find(u"-->", pos);
                    if (end == std::u16string_view::npos) {
                        pos = text.size();
                        return {};
                    }
                    pos = end + 3;
                    afterComments = pos;
                    continue; // a comment is skipped wherever a token is expected
                }
                ++pos;
                return u"<";
            }
            if (At(u"/>") || At(u"?>")) {
                pos += 2;
                return std::u16string(text.substr(pos - 2, 2));
            }
            if (c == u'>' || c == u'=') {
                ++pos;
                return std::u16string(1, c);
            }
            if (c == u'"') {
                const size_t close = text.find(u'"', pos + 1);
                if (close == std::u16string_view::npos) {
                    pos = text.size();
                    return {};
                }
                const std::u16string_view quoted = text.substr(pos, close + 1 - pos);
                pos = close + 1;
                return XmlDecodeEntities(quoted);
            }
            const size_t start = pos;
            while (pos < text.size()) {
                const char16_t w = text[pos];
                if (IsBlank(w) || w == u'"' || w == u'<' || w == u'/' || w == u'>' || w == u'=')
                    break;
                ++pos;
            }
            return std::u16string(text.substr(start, pos - start));
        }
    }
};

// ---- CSimpleXmlParser ----

CSimpleXmlParser::~CSimpleXmlParser() = default;

std::unique_ptr<CSimpleXml> CSimpleXmlParser::CreateElement(const std::u16string& name)
{
    return std::make_unique<CSimpleXml>(name, nullptr);
}

int CSimpleXmlParser::Parse(const void* text, int wide)
{
    if (!text) {
        m_root.reset();
        return 0;
    }
    if (wide)
        return Parse(std::u16string_view(static_cast<const char16_t*>(text)));
    return Parse(std::string_view(static_cast<const char*>(text)));
}

int CSimpleXmlParser::Parse(std::string_view narrow)
{
    narrow = UpToZero(narrow);
    const std::u16string wide = os::AnsiToUtf16(narrow);
    return ParseText(wide, true, narrow);
}

int CSimpleXmlParser::Parse(std::u16string_view wide)
{
    return ParseText(UpToZero(wide), false, {});
}

int CSimpleXmlParser::ParseText(std::u16string_view text, bool narrow, std::string_view narrowText)
{
    m_root.reset();
    m_refused = false;
    Cursor cursor { text };
    const std::u16string first = cursor.Next();
    bool utf8 = false;
    if (first == u"<?") {
        for (;;) {
            const std::u16string token = cursor.Next();
            if (token.empty())
                return 0;
            if (token == u"?>")
                break;
            if (token == u"\"utf-8\"")
                utf8 = true;
        }
    } else if (first == u"<") {
        cursor.pos -= 1;
    } else {
        return 0;
    }

    std::u16string utf8Text;
    if (narrow && utf8) {
        utf8Text = Utf8ToWide(narrowText);
        const size_t close = utf8Text.find(u'>');
        cursor = Cursor { utf8Text, close == std::u16string::npos ? utf8Text.size() : close + 1 };
    }
    m_budget = cursor.text.size() * kMaxHeldPerCharacter;
    std::unique_ptr<CSimpleXml> root = ParseElement(cursor, 1);
    if (m_refused)
        return 0;
    m_root = std::move(root);
    return m_root ? 1 : 0;
}

std::unique_ptr<CSimpleXml> CSimpleXmlParser::ParseElement(Cursor& cursor, int depth)
{
    const size_t start = cursor.pos;
    if (cursor.Next() != u"<") {
        cursor.pos = start;
        return nullptr;
    }
    if (depth > kMaxDepth) {
        m_refused = true;
        return nullptr;
    }
    const std::u16string elementName = cursor.Next();
    if (!Hold(elementName.size(), 1))
        return nullptr;
    std::unique_ptr<CSimpleXml> element = CreateElement(elementName);

    // Start tag: attributes up to ">" or "/>".
    for (;;) {
        const size_t before = cursor.pos;
        const std::u16string token = cursor.Next();
        if (token.empty())
            return nullptr;
        if (token == u">")
            break;
        if (token == u"/>")
            return element;
        if (token == u"-->")
            continue;
        cursor.pos = before;
        std::u16string name = cursor.Next();
        if (cursor.Next() != u"=")
            continue;
        const std::u16string value = cursor.Next();
        if (value.size() < 2 || value.front() != u'"' || value.back() != u'"')
            continue;
        if (!Hold(name.size() + value.size(), 1))
            return nullptr;
        element->AddAttribute({ std::move(name), value.substr(1, value.size() - 2) });
    }

    // Content up to the matching end tag.
    for (;;) {
        const size_t before = cursor.pos;
        const std::u16string token = cursor.Next();
        if (token == u"<") {
            cursor.pos = before;
            std::unique_ptr<CSimpleXml> child = ParseElement(cursor, depth + 1);
            if (m_refused)
                return nullptr;
            element->AddChild(std::move(child));
            continue;
        }
        if (token == u"</") {
            cursor.pos = before;
            if (cursor.Next() == u"</" && cursor.Next() == element->GetName() && cursor.Next() == u">")
                return element;
            return nullptr;
        }
        // Character data, blanks included, up to the next '<'; a comment before it is
        // not part of it.
        const size_t runStart = cursor.afterComments;
        const size_t open = cursor.text.find(u'<', runStart);
        // An unclosed comment or a "<?" here would leave the cursor where it was: fail
        // rather than loop.
        if (open == std::u16string_view::npos || open <= cursor.tokenStart)
            return nullptr;
        const std::u16string run = XmlDecodeEntities(cursor.text.substr(runStart, open - runStart));
        // The run is kept by this element and by each of its ancestors.
        if (!Hold(run.size(), static_cast<size_t>(depth)))
            return nullptr;
        element->AppendText(run);
        cursor.pos = open;
    }
}

bool CSimpleXmlParser::Hold(size_t characters, size_t copies)
{
    if (characters > m_budget / copies) {
        m_refused = true;
        return false;
    }
    m_budget -= characters * copies;
    return true;
}

// ---- text helpers ----

std::u16string Utf8ToWide(std::string_view bytes)
{
    bytes = UpToZero(bytes);
    std::u16string out;
    out.reserve(bytes.size());
    size_t i = 0;
    const auto byteAt = [&](size_t at) { return static_cast<uint8_t>(bytes[at]); };
    while (i < bytes.size()) {
        const uint8_t b = byteAt(i);
        if (b >= 224) {
            if (i + 2 >= bytes.size())
                break;
            out.push_back(
                static_cast<char16_t>(((b & 0x0F) << 12) | ((byteAt(i + 1) & 0x3F) << 6) | (byteAt(i + 2) & 0x3F)));
            i += 3;
        } else if (b >= 192) {
            if (i + 1 >= bytes.size())
                break;
            out.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | (byteAt(i + 1) & 0x3F)));
            i += 2;
        } else {
            if (b < 128)
                out.push_back(b);
            ++i;
        }
    }
    return out;
}

std::u16string XmlDecodeEntities(std::u16string_view text)
{
    static constexpr struct {
        std::u16string_view name;
        char16_t character;
    } kNamed[] = { { u"amp", u'&' }, { u"lt", u'<' }, { u"gt", u'>' }, { u"quot", u'"' }, { u"apos", u'\'' } };

    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c != u'&') {
            out.push_back(c);
            ++i;
            continue;
        }
        // A reference is '&', name characters and ';'. Looking no further than the name
        // keeps decoding linear, and an '&' that starts no reference leaves the ones
        // after it alone.
        size_t semicolon = i + 1;
        while (semicolon < text.size() && IsReferenceNameChar(text[semicolon]))
            ++semicolon;
        if (semicolon == text.size() || text[semicolon] != u';') {
            out.push_back(c);
            ++i;
            continue;
        }
        const std::u16string_view name = text.substr(i + 1, semicolon - i - 1);
        bool known = false;
        if (!name.empty() && name[0] == u'#') {
            const bool hex = name.size() > 1 && name[1] == u'x';
            const int32_t number = os::ParseLong(name.substr(hex ? 2 : 1), nullptr, hex ? 16 : 10);
            out.push_back(static_cast<char16_t>(number & 0xFFFF));
            known = true;
        } else {
            for (const auto& entity : kNamed)
                if (entity.name == name) {
                    out.push_back(entity.character);
                    known = true;
                    break;
                }
        }
        if (!known) {
            // Kept as written: dropping the text would lose what the sender meant.
            out.append(text.substr(i, semicolon + 1 - i));
        }
        i = semicolon + 1;
    }
    return out;
}
