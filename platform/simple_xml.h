#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A small XML reader for the configuration files the client downloads or carries:
// elements, double-quoted attributes, character data, comments, the five
// predefined entities and numeric references. Not a conforming parser; its
// quirks (which text counts, what an odd token does) are what callers see.

// Thrown by the path lookups of CSimpleXml when an element is missing.
class CSimpleXmlException {
public:
    explicit CSimpleXmlException(std::u16string message)
        : m_message(std::move(message))
    {
    }
    const std::u16string& GetMessage() const { return m_message; }

private:
    std::u16string m_message;
};

struct CSimpleXmlAttribute {
    std::u16string name;
    std::u16string value;
};

class CSimpleXml {
public:
    CSimpleXml() = default;
    CSimpleXml(std::u16string name, CSimpleXml* parent);
    virtual ~CSimpleXml();
    CSimpleXml(const CSimpleXml&) = delete;
    CSimpleXml& operator=(const CSimpleXml&) = delete;

    // Writes the element and its children to the standard output, one tab per level.
    virtual void Dump(int indent) const;
    virtual const std::u16string& GetName() const { return m_name; }
    // Names from the root down, joined by ".".
    virtual std::u16string GetPath() const;
    // All character data inside the element, its descendants' included, in document order.
    virtual const std::u16string& GetText() const { return m_text; }
    // The first attribute of exactly that name, else a shared empty string.
    virtual const std::u16string& GetAttribute(std::u16string_view name) const;
    // The first child of exactly that name, else null.
    virtual CSimpleXml* FindChild(std::u16string_view name) const;
    // Takes the child, makes this its parent and adds its text to this element's.
    virtual void AddChild(std::unique_ptr<CSimpleXml> child);
    virtual void AddAttribute(CSimpleXmlAttribute attribute);
    // Throw CSimpleXmlException when there is no such child.
    virtual CSimpleXml* GetChild(int index) const;
    virtual CSimpleXml* GetChildByName(std::u16string_view name) const;

    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    CSimpleXml* GetParent() const { return m_parent; }
    const std::vector<CSimpleXmlAttribute>& GetAttributes() const { return m_attributes; }
    // Adds the text here and to every ancestor.
    void AppendText(std::u16string_view text);

    // A decimal attribute as an unsigned 32-bit value: checksums use the whole range,
    // which a signed conversion would clip. 0 when missing, not a number or too large.
    uint32_t GetAttributeUInt32(std::u16string_view name) const;

private:
    std::u16string m_name;
    std::vector<std::unique_ptr<CSimpleXml>> m_children;
    std::vector<CSimpleXmlAttribute> m_attributes;
    CSimpleXml* m_parent { nullptr };
    std::u16string m_text;
};

class CSimpleXmlParser {
public:
    // Deeper documents fail instead of exhausting the stack.
    static constexpr int kMaxDepth = 256;
    // A document fails when its tree would hold more characters (names, attributes and
    // text, which every element keeps for all its descendants) than this many times its
    // own length, so that text nested deep cannot make it ask for gigabytes.
    static constexpr size_t kMaxHeldPerCharacter = 8;

    CSimpleXmlParser() = default;
    virtual ~CSimpleXmlParser();
    CSimpleXmlParser(const CSimpleXmlParser&) = delete;
    CSimpleXmlParser& operator=(const CSimpleXmlParser&) = delete;

    // Zero-terminated narrow text (wide 0: ANSI code page, or UTF-8 when its
    // declaration says so) or wide text (wide 1: char16_t). 1 when a root was built;
    // any earlier tree is deleted first.
    int Parse(const void* text, int wide);
    // The same for counted text; it ends at its first zero, as the terminated forms do.
    int Parse(std::string_view narrow);
    int Parse(std::u16string_view wide);

    CSimpleXml* GetRoot() const { return m_root.get(); }

protected:
    // A derived parser may build its own element objects.
    virtual std::unique_ptr<CSimpleXml> CreateElement(const std::u16string& name);

private:
    struct Cursor;
    std::unique_ptr<CSimpleXml> ParseElement(Cursor& cursor, int depth);
    int ParseText(std::u16string_view text, bool narrow, std::string_view narrowText);
    // Takes characters times copies from the budget; false, and the parse refused,
    // when it does not hold them.
    bool Hold(size_t characters, size_t copies);

    std::unique_ptr<CSimpleXml> m_root;
    bool m_refused { false }; // too deep or beyond the budget: the whole parse fails
    size_t m_budget { 0 }; // characters the tree may still take
};

// The parser's own UTF-8 reading: one-, two- and three-byte forms only (a lead byte
// of 240 or more is read as a three-byte form), lone continuation bytes skipped; a
// form cut short by the end ends the text.
std::u16string Utf8ToWide(std::string_view bytes);

// Replaces the predefined entities and numeric references. A reference that is not
// one of those is kept as written, and so is an '&' not followed by name characters
// and a ';'.
std::u16string XmlDecodeEntities(std::u16string_view text);
