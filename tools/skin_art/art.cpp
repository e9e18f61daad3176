#include "tools/skin_art/art.h"

#include "tools/xml/xml_file.h"

#include <libxml/tree.h>

#include <charconv>

namespace {

std::map<std::string, std::string> Attributes(xmlDoc* doc, const xmlNode* node)
{
    std::map<std::string, std::string> out;
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next)
        out[reinterpret_cast<const char*>(attribute->name)] = XmlAttributeText(doc, attribute);
    return out;
}

bool ParseHexColor(std::string_view text, os::Argb& out)
{
    if (text.empty() || text.front() != '#' || (text.size() != 7 && text.size() != 9))
        return false;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    out = text.size() == 7 ? 0xFF000000u | value : value;
    return true;
}

} // namespace

const std::string* ArtSpec::Take(const std::string& name)
{
    m_read.insert(name);
    const auto found = params.find(name);
    return found == params.end() ? nullptr : &found->second;
}

void ArtSpec::Fail(const std::string& message)
{
    m_errors.push_back(source + ": <" + recipe + " file=\"" + file + "\">: " + message);
}

template <class T> T ArtSpec::Value(const std::string& name, T fallback, const char* what)
{
    const std::string* text = Take(name);
    if (!text)
        return fallback;
    T value {};
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) {
        Fail(name + "=\"" + *text + "\" is not " + what);
        return fallback;
    }
    return value;
}

int ArtSpec::Int(const std::string& name, int fallback)
{
    return Value(name, fallback, "a whole number");
}

double ArtSpec::Number(const std::string& name, double fallback)
{
    return Value(name, fallback, "a number");
}

os::Argb ArtSpec::Color(const std::string& name, const std::string& fallback)
{
    const std::string* text = Take(name);
    const std::string& wanted = text ? *text : fallback;
    os::Argb color = 0;
    if (wanted == "none" || ParseHexColor(wanted, color))
        return color;
    if (palette)
        if (const auto found = palette->find(wanted); found != palette->end())
            return found->second;
    Fail(name + "=\"" + wanted + "\" is neither a colour nor a palette name");
    return 0;
}

std::string ArtSpec::Text(const std::string& name, const std::string& fallback)
{
    const std::string* text = Take(name);
    return text ? *text : fallback;
}

const os::Bitmap* ArtSpec::Drawn(const std::string& file) const
{
    if (!drawn)
        return nullptr;
    const auto found = drawn->find(file);
    return found == drawn->end() ? nullptr : &found->second;
}

std::vector<std::string> ArtSpec::Errors() const
{
    std::vector<std::string> errors = m_errors;
    for (const auto& [name, value] : params)
        if (!m_read.contains(name))
            errors.push_back(source + ": <" + recipe + " file=\"" + file + "\">: unknown parameter " + name);
    return errors;
}

ArtDescription ReadArtDescription(const std::filesystem::path& path)
{
    ArtDescription description;
    const std::string name = path.filename().string();
    int errorLine = 0;
    std::string errorMessage;
    const XmlDoc doc = ReadXmlFile(path, errorLine, errorMessage);
    if (!doc) {
        description.errors.push_back(name + ":" + std::to_string(errorLine) + ": not well-formed XML: " + errorMessage);
        return description;
    }

    std::set<std::string> files;
    for (xmlNode* node = xmlDocGetRootElement(doc.get())->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const std::string tag = reinterpret_cast<const char*>(node->name);
        const std::string where = name + ":" + std::to_string(XmlLine(node));
        std::map<std::string, std::string> params = Attributes(doc.get(), node);
        if (tag == "color") {
            os::Argb color = 0;
            if (!params.contains("name") || !ParseHexColor(params["value"], color))
                description.errors.push_back(where + ": a colour needs a name and a value #RRGGBB or #AARRGGBB");
            else
                description.palette[params["name"]] = color;
            continue;
        }
        ArtSpec spec;
        spec.recipe = tag;
        spec.file = params["file"];
        spec.source = where;
        params.erase("file");
        spec.params = std::move(params);
        // Pictures are plain names in one folder.
        if (spec.file.empty() || spec.file.front() == '.' || spec.file.find('/') != std::string::npos
            || !spec.file.ends_with(".png"))
            description.errors.push_back(where + ": the file of a picture is a plain name ending in .png");
        else if (!files.insert(spec.file).second)
            description.errors.push_back(where + ": a second picture " + spec.file);
        description.pictures.push_back(std::move(spec));
    }
    return description;
}

std::vector<std::string> DrawAllArt(const std::filesystem::path& descriptionPath, const std::filesystem::path& folder)
{
    ArtDescription description = ReadArtDescription(descriptionPath);
    std::vector<std::string> errors = description.errors;
    if (!errors.empty())
        return errors;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return { folder.string() + ": " + error.message() };
    std::map<std::string, os::Bitmap> drawn;
    for (ArtSpec& spec : description.pictures) {
        spec.palette = &description.palette;
        spec.drawn = &drawn;
        os::Bitmap picture = DrawArt(spec);
        const std::vector<std::string> problems = spec.Errors();
        errors.insert(errors.end(), problems.begin(), problems.end());
        if (!problems.empty())
            continue;
        if (picture.IsEmpty() || !picture.SavePng(folder / spec.file))
            errors.push_back(spec.source + ": " + spec.file + " cannot be written");
        else
            drawn.emplace(spec.file, std::move(picture));
    }
    return errors;
}
