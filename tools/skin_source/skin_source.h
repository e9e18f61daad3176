#pragma once

#include "skin/elements/element.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The readable sources of the skin: one XML file per template, named after it
// ("messagebox_pane.xml" holds <pane name="messagebox_pane" ...>), and
// "share_resource.xml" for the shared resources. An element is written with its type's
// tag and its fields' attribute names (tools/skin_source/skin_schema.h); children nest;
// fields left out keep the element class's defaults.
//
//   <pane name="demo_pane" window_width="300" window_height="200">
//     <image name="img_bg" image_file="demo_bg.png" right="relative:0" bottom="relative:0"/>
//     <text name="txt_title" left="relative:12" top="relative:8" height="20" text="제목"/>
//   </pane>
//
// Reading refuses, naming file and line: XML that does not parse, an unknown element or
// field, a value not of its field's form, a text too long for the reader's buffer, two
// siblings of the same name (ignoring case, as controls are looked up), and a template
// whose name is not its file's. Check then refuses what only the whole set shows: a
// picture that is not among the given files, a shared image that "share_resource" does
// not hold, and an anchor expression that the engine could not resolve when it builds
// the control (a keyword it does not know, no number, a path to a control that does not
// exist yet, such as a later sibling).
class SkinSources {
public:
    SkinSources();
    ~SkinSources();
    SkinSources(const SkinSources&) = delete;
    SkinSources& operator=(const SkinSources&) = delete;

    // Every "*.xml" file directly in the folder, in name order.
    void ReadFolder(const std::filesystem::path& folder);
    void ReadFile(const std::filesystem::path& file);
    // `pictures`: the names of the files that can be embedded.
    void Check(const std::set<std::u16string>& pictures);

    // "file:line: what", in the order found.
    const std::vector<std::string>& Errors() const { return m_errors; }
    bool Ok() const { return m_errors.empty(); }

    // The templates read, in name order.
    const std::vector<std::unique_ptr<CSkinElement>>& Templates() const { return m_templates; }
    // The pictures the templates name, in name order.
    std::set<std::u16string> NamedPictures() const;
    // The package's root: a plain element holding the templates (moved out of the set).
    std::unique_ptr<CSkinElement> TakeRoot();

private:
    struct Origin {
        std::string file;
        int line { 0 };
    };

    void Error(const CSkinElement* element, const std::string& message);
    void Error(const std::string& file, int line, const std::string& message);
    void CheckAnchors(CSkinElement& element, class CSkinCtrl* parent);
    void CheckNames(
        CSkinElement& element, const std::set<std::u16string>& pictures, const std::set<std::u16string>& shared);
    friend struct SkinSourceReader;

    std::vector<std::unique_ptr<CSkinElement>> m_templates;
    std::map<const CSkinElement*, Origin> m_origins;
    std::vector<std::string> m_errors;
};

// An element tree as source text (the form ReadFile reads): the fields that differ from
// the class's defaults, in stream order. Empty, with a message in `error`, when a text
// holds a character that XML cannot carry.
std::string WriteSkinSource(CSkinElement& element, std::string& error);

// Whether two trees hold the same elements: types, every field and the children in order.
// On a difference, `where` names the first one found.
bool SameSkinTree(CSkinElement& a, CSkinElement& b, std::string& where);
