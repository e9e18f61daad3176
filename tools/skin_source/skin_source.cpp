#include "tools/skin_source/skin_source.h"

#include "os/text/ascii.h"
#include "os/text/encoding.h"
#include "skin/ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/guide_ctrl.h"
#include "tools/skin_source/skin_schema.h"
#include "tools/xml/xml_file.h"

#include <libxml/tree.h>

#include <algorithm>

namespace {

constexpr char16_t kSharedTemplate[] = u"share_resource";
// The guide's expression is read into a smaller buffer than other texts.
constexpr uint32_t kGuideCapacity = 256;

std::string Quote(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

std::string Utf8(std::u16string_view text)
{
    return os::Utf16ToUtf8(text);
}

std::string_view NodeName(const xmlNode* node)
{
    return reinterpret_cast<const char*>(node->name);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The line where a text node's first visible character stands (the parser notes the
// line where the text ends); 0 when it holds none.
int FirstVisibleLine(const xmlNode* text)
{
    const std::string_view content = text->content ? reinterpret_cast<const char*>(text->content) : "";
    const size_t first = std::find_if_not(content.begin(), content.end(), IsBlank) - content.begin();
    if (first == content.size())
        return 0;
    return XmlLine(text) - static_cast<int>(std::count(content.begin() + first, content.end(), '\n'));
}

} // namespace

// Reads one file's tree into elements, reporting through the set.
struct SkinSourceReader {
    SkinSources& sources;
    xmlDoc* doc;
    std::string file;

    std::unique_ptr<CSkinElement> Read(xmlNode* node, int depth)
    {
        const int line = XmlLine(node);
        const SkinElementKind* kind = FindSkinKind(NodeName(node));
        if (!kind) {
            sources.Error(file, line, "unknown element <" + std::string(NodeName(node)) + ">");
            return nullptr;
        }
        if (depth >= kSkinMaxDepth) {
            sources.Error(file, line, "elements nested too deep");
            return nullptr;
        }
        std::unique_ptr<CSkinElement> element = CreateSkinElement(kind->type);
        sources.m_origins[element.get()] = { file, line };
        const std::vector<const SkinField*> fields = SkinFieldsOf(kind->type);
        for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
            const std::string_view name = reinterpret_cast<const char*>(attribute->name);
            const auto field = std::find_if(
                fields.begin(), fields.end(), [name](const SkinField* candidate) { return candidate->name == name; });
            const std::string where = " on <" + std::string(kind->tag) + ">";
            if (field == fields.end()) {
                sources.Error(file, line, "unknown field " + Quote(name) + where);
                continue;
            }
            const std::string value = XmlAttributeText(doc, attribute);
            if (!ParseSkinField(**field, *element, value)) {
                sources.Error(file, line, "bad value " + Quote(value) + " for field " + Quote(name) + where);
                continue;
            }
            const SkinFieldRef ref = (*field)->access(*element);
            const uint32_t capacity = (*field)->name == "guide_anchor" ? kGuideCapacity : kSkinTextCapacity;
            if (auto* text = std::get_if<std::u16string*>(&ref); text && (*text)->size() >= capacity)
                sources.Error(file, line,
                    "field " + Quote(name) + " is longer than " + std::to_string(capacity - 1) + " characters");
        }

        std::vector<std::u16string> names;
        for (xmlNode* child = node->children; child; child = child->next) {
            int childLine = XmlLine(child);
            if (child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE)
                continue;
            if (child->type == XML_TEXT_NODE) {
                childLine = FirstVisibleLine(child);
                if (!childLine)
                    continue;
            }
            if (child->type != XML_ELEMENT_NODE) {
                sources.Error(file, childLine, "text inside <" + std::string(kind->tag) + ">; only elements go there");
                continue;
            }
            std::unique_ptr<CSkinElement> built = Read(child, depth + 1);
            if (!built)
                continue;
            // Controls are looked up among their siblings ignoring case.
            const std::u16string lower = os::AsciiLower(built->m_name);
            if (!lower.empty() && std::find(names.begin(), names.end(), lower) != names.end())
                sources.Error(file, childLine, "duplicate name " + Quote(Utf8(built->m_name)) + " among siblings");
            names.push_back(lower);
            element->AddChild(std::move(built));
        }
        return element;
    }
};

SkinSources::SkinSources() = default;
SkinSources::~SkinSources() = default;

void SkinSources::Error(const std::string& file, int line, const std::string& message)
{
    m_errors.push_back(file + (line > 0 ? ":" + std::to_string(line) : "") + ": " + message);
}

void SkinSources::Error(const CSkinElement* element, const std::string& message)
{
    const auto origin = m_origins.find(element);
    if (origin == m_origins.end())
        Error("?", 0, message);
    else
        Error(origin->second.file, origin->second.line, message);
}

void SkinSources::ReadFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".xml" && entry.is_regular_file())
            files.push_back(entry.path());
    if (error) {
        Error(folder.string(), 0, "cannot read the folder: " + error.message());
        return;
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
        ReadFile(file);
}

void SkinSources::ReadFile(const std::filesystem::path& path)
{
    const std::string file = path.string();
    int errorLine = 0;
    std::string errorMessage;
    const XmlDoc doc = ReadXmlFile(path, errorLine, errorMessage);
    if (!doc) {
        Error(file, errorLine, "not well-formed XML: " + errorMessage);
        return;
    }
    const size_t errorsBefore = m_errors.size();
    SkinSourceReader reader { *this, doc.get(), file };
    std::unique_ptr<CSkinElement> root = reader.Read(xmlDocGetRootElement(doc.get()), 0);
    if (!root)
        return;

    const std::string stem = path.stem().string();
    if (Utf8(root->m_name) != stem)
        Error(root.get(), "the template is named " + Quote(Utf8(root->m_name)) + ", its file " + Quote(stem));
    for (const auto& existing : m_templates)
        if (existing->m_name == root->m_name)
            Error(root.get(), "a second template named " + Quote(Utf8(root->m_name)));
    if (m_errors.size() == errorsBefore)
        m_templates.push_back(std::move(root));
}

void SkinSources::Check(const std::set<std::u16string>& pictures)
{
    std::set<std::u16string> shared;
    const auto sharedTemplate = std::find_if(
        m_templates.begin(), m_templates.end(), [](const auto& element) { return element->m_name == kSharedTemplate; });
    if (sharedTemplate == m_templates.end())
        Error("share_resource.xml", 0, "the shared resources \"share_resource\" are missing");
    else
        for (const auto& child : (*sharedTemplate)->Children())
            shared.insert(os::AsciiLower(child->m_name));

    for (const auto& element : m_templates) {
        CheckNames(*element, pictures, shared);
        // Panes are built under their view's host; the shared resources under nothing.
        CSkinCtrl host;
        CheckAnchors(*element, element->m_name == kSharedTemplate ? nullptr : &host);
    }
}

void SkinSources::CheckNames(
    CSkinElement& element, const std::set<std::u16string>& pictures, const std::set<std::u16string>& shared)
{
    for (const SkinField* field : SkinFieldsOf(element.ClassType())) {
        if (field->kind != SkinFieldKind::Picture && field->kind != SkinFieldKind::SharedImage)
            continue;
        const std::u16string& name = *std::get<std::u16string*>(field->access(element));
        if (name.empty())
            continue;
        if (field->kind == SkinFieldKind::Picture && !pictures.contains(name))
            Error(&element, "missing picture " + Quote(Utf8(name)));
        if (field->kind == SkinFieldKind::SharedImage && !shared.contains(os::AsciiLower(name)))
            Error(&element, "unknown shared image " + Quote(Utf8(name)) + " (not in share_resource)");
    }
    for (const auto& child : element.Children())
        CheckNames(*child, pictures, shared);
}

// Builds a stand-in of the control tree the engine would build, in the engine's order,
// and parses each expression with the engine's parser at the moment the engine does:
// the control's own anchors once it has joined its parent (so earlier siblings exist
// and later ones do not), guide and scroll-bar expressions once its children exist.
void SkinSources::CheckAnchors(CSkinElement& element, CSkinCtrl* parent)
{
    std::unique_ptr<CSkinCtrl> made
        = element.ClassType() == kSkinTypeGuide ? std::make_unique<CSkinGuideCtrl>() : std::make_unique<CSkinCtrl>();
    made->SetName(element.m_name);
    CSkinCtrl* control = made.get();
    std::unique_ptr<CSkinCtrl> parentless;
    if (parent)
        parent->AddChild(std::move(made));
    else
        parentless = std::move(made);

    const std::vector<const SkinField*> fields = SkinFieldsOf(element.ClassType());
    const auto parse = [&](bool afterChildren) {
        for (const SkinField* field : fields) {
            if (field->kind != SkinFieldKind::Anchor || field->afterChildren != afterChildren)
                continue;
            const std::u16string& expression = *std::get<std::u16string*>(field->access(element));
            CSkinAnchor anchor;
            if (!expression.empty()
                && !ParseAnchorExpression(anchor, expression + std::u16string(field->anchorSuffix), control))
                Error(&element,
                    "anchor " + std::string(field->name) + "=" + Quote(Utf8(expression))
                        + " does not resolve (a keyword, a number or a control that is not there yet)");
        }
    };
    parse(false);
    for (const auto& child : element.Children())
        CheckAnchors(*child, control);
    parse(true);
}

std::set<std::u16string> SkinSources::NamedPictures() const
{
    std::set<std::u16string> names;
    const auto collect = [&names](const auto& self, CSkinElement& element) -> void {
        for (const SkinField* field : SkinFieldsOf(element.ClassType()))
            if (field->kind == SkinFieldKind::Picture)
                if (const std::u16string& name = *std::get<std::u16string*>(field->access(element)); !name.empty())
                    names.insert(name);
        for (const auto& child : element.Children())
            self(self, *child);
    };
    for (const auto& element : m_templates)
        collect(collect, *element);
    return names;
}

std::unique_ptr<CSkinElement> SkinSources::TakeRoot()
{
    std::sort(
        m_templates.begin(), m_templates.end(), [](const auto& a, const auto& b) { return a->m_name < b->m_name; });
    auto root = CreateSkinElement(kSkinTypeCtrl);
    for (auto& element : m_templates)
        root->AddChild(std::move(element));
    m_templates.clear();
    m_origins.clear();
    return root;
}

namespace {

// An attribute value as XML writes it; false when it holds a character XML cannot carry.
bool EscapeAttribute(std::string_view text, std::string& out)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Kept as references: a reader turns raw ones into spaces.
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            out += c;
        }
    }
    return true;
}

bool WriteElement(CSkinElement& element, int depth, std::string& out, std::string& error)
{
    const SkinElementKind* kind = FindSkinKind(element.ClassType());
    if (!kind || element.m_typeId != element.ClassType()) {
        error = "element " + Quote(Utf8(element.m_name)) + " has type " + std::to_string(element.m_typeId)
            + ", which its class cannot write";
        return false;
    }
    const std::unique_ptr<CSkinElement> defaults = CreateSkinElement(kind->type);
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    out += indent + "<" + std::string(kind->tag);
    for (const SkinField* field : SkinFieldsOf(kind->type)) {
        if (SameSkinField(*field, element, *defaults))
            continue;
        out += " " + std::string(field->name) + "=\"";
        if (!EscapeAttribute(FormatSkinField(*field, element), out)) {
            error = "field " + Quote(field->name) + " of " + Quote(Utf8(element.m_name))
                + " holds a control character that XML cannot carry";
            return false;
        }
        out += "\"";
    }
    if (element.Children().empty()) {
        out += "/>\n";
        return true;
    }
    out += ">\n";
    for (const auto& child : element.Children())
        if (!WriteElement(*child, depth + 1, out, error))
            return false;
    out += indent + "</" + std::string(kind->tag) + ">\n";
    return true;
}

} // namespace

std::string WriteSkinSource(CSkinElement& element, std::string& error)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (!WriteElement(element, 0, out, error))
        return {};
    return out;
}

bool SameSkinTree(CSkinElement& a, CSkinElement& b, std::string& where)
{
    const std::string here = Utf8(a.m_name);
    if (a.ClassType() != b.ClassType() || a.m_typeId != b.m_typeId) {
        where = here + ": type";
        return false;
    }
    for (const SkinField* field : SkinFieldsOf(a.ClassType())) {
        if (!SameSkinField(*field, a, b)) {
            where = here + ": " + std::string(field->name);
            return false;
        }
    }
    if (a.Children().size() != b.Children().size()) {
        where = here + ": child count";
        return false;
    }
    for (size_t i = 0; i < a.Children().size(); ++i)
        if (!SameSkinTree(*a.Children()[i], *b.Children()[i], where)) {
            where = here + "/" + where;
            return false;
        }
    return true;
}
