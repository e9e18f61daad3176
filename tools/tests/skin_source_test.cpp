#include "os/text/encoding.h"
#include "skin/elements/element_types.h"
#include "testing/test_support.h"
#include "tools/skin_source/skin_pack.h"
#include "tools/skin_source/skin_schema.h"
#include "tools/skin_source/skin_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

constexpr char kShared[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<control name="share_resource">
  <image name="img_dot" image_file="dot.png"/>
</control>
)";

// A folder of sources beside a folder of (fake) pictures.
class SourceFolder {
public:
    explicit SourceFolder(const std::map<std::string, std::string>& files, std::vector<std::string> pictures = {})
    {
        std::filesystem::create_directories(Sources());
        std::filesystem::create_directories(Pictures());
        Write(Sources() / "share_resource.xml", kShared);
        for (const auto& [name, text] : files)
            Write(Sources() / name, text);
        pictures.push_back("dot.png");
        for (const std::string& picture : pictures)
            Write(Pictures() / picture, "picture " + picture);
    }

    std::filesystem::path Sources() const { return m_home.Path() / "skin"; }
    std::filesystem::path Pictures() const { return m_home.Path() / "art"; }

private:
    static void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

    zqtest::TempHome m_home;
};

struct Refusal {
    const char* what;
    std::string source; // demo_pane.xml
    const char* expected; // the whole first message, after the folder
};

// Each source is refused with the file and the line of the element at fault.
TEST(SkinSources, RefusesBadSourcesNamingFileAndLine)
{
    const Refusal cases[] = {
        { "unknown element",
            "<pane name=\"demo_pane\">\n"
            "  <widget name=\"w\"/>\n"
            "</pane>\n",
            "demo_pane.xml:2: unknown element <widget>" },
        { "unknown field",
            "<pane name=\"demo_pane\">\n"
            "  <text name=\"txt_a\"/>\n"
            "  <text name=\"txt_b\" colour=\"0xFF000000\"/>\n"
            "</pane>\n",
            "demo_pane.xml:3: unknown field \"colour\" on <text>" },
        { "field of another type",
            "<pane name=\"demo_pane\">\n"
            "  <button name=\"btn_a\" font_size=\"12\"/>\n"
            "</pane>\n",
            "demo_pane.xml:2: unknown field \"font_size\" on <button>" },
        { "duplicate sibling name, ignoring case",
            "<pane name=\"demo_pane\">\n"
            "  <control name=\"btn_ok\"/>\n"
            "  <control name=\"box\">\n"
            "    <control name=\"btn_ok\"/>\n"
            "  </control>\n"
            "  <control name=\"BTN_OK\"/>\n"
            "</pane>\n",
            "demo_pane.xml:6: duplicate name \"BTN_OK\" among siblings" },
        { "missing picture",
            "<pane name=\"demo_pane\">\n"
            "  <image name=\"img_a\" image_file=\"dot.png\"/>\n"
            "  <image name=\"img_b\" image_file=\"nowhere.png\"/>\n"
            "</pane>\n",
            "demo_pane.xml:3: missing picture \"nowhere.png\"" },
        { "unknown shared image",
            "<pane name=\"demo_pane\">\n"
            "  <check name=\"chk_a\" shared_image=\"img_tick\"/>\n"
            "</pane>\n",
            "demo_pane.xml:2: unknown shared image \"img_tick\" (not in share_resource)" },
        { "anchor to a later sibling",
            "<pane name=\"demo_pane\">\n"
            "  <control name=\"a\" left=\"relative:0:parent.b.right_anchor\"/>\n"
            "  <control name=\"b\"/>\n"
            "</pane>\n",
            "demo_pane.xml:2: anchor left=\"relative:0:parent.b.right_anchor\" does not resolve" },
        { "anchor to the control's own child",
            "<pane name=\"demo_pane\">\n"
            "  <control name=\"a\" top=\"relative:0:this.inner.top_anchor\">\n"
            "    <control name=\"inner\"/>\n"
            "  </control>\n"
            "</pane>\n",
            "demo_pane.xml:2: anchor top=\"relative:0:this.inner.top_anchor\" does not resolve" },
        { "anchor without its number",
            "<pane name=\"demo_pane\">\n"
            "  <control name=\"a\" bottom=\"relative:\"/>\n"
            "</pane>\n",
            "demo_pane.xml:2: anchor bottom=\"relative:\" does not resolve" },
        { "guide to a control that is not there",
            "<pane name=\"demo_pane\">\n"
            "  <guide name=\"anc_mid\" guide_anchor=\"proportional:50:parent.left_anchor:parent.gone.right_anchor\"/>\n"
            "</pane>\n",
            "demo_pane.xml:2: anchor guide_anchor=\"proportional:50:parent.left_anchor:parent.gone.right_anchor\" "
            "does not resolve" },
        { "value not of its form",
            "<pane name=\"demo_pane\">\n"
            "  <control name=\"a\" width=\"wide\"/>\n"
            "</pane>\n",
            "demo_pane.xml:2: bad value \"wide\" for field \"width\" on <control>" },
        { "text too long for the reader",
            "<pane name=\"demo_pane\">\n"
            "  <guide name=\"g\" guide_anchor=\"absolute:1:"
                + std::string(300, 'x') + "\"/>\n</pane>\n",
            "demo_pane.xml:2: field \"guide_anchor\" is longer than 255 characters" },
        { "text inside an element",
            "<pane name=\"demo_pane\">\n"
            "  hello\n"
            "</pane>\n",
            "demo_pane.xml:2: text inside <pane>; only elements go there" },
        { "template named unlike its file",
            "<pane name=\"other_pane\">\n"
            "</pane>\n",
            "demo_pane.xml:1: the template is named \"other_pane\", its file \"demo_pane\"" },
        { "not XML",
            "<pane name=\"demo_pane\">\n"
            "  <control name=\"a\">\n"
            "</pane>\n",
            "demo_pane.xml:3: not well-formed XML" },
    };
    for (const Refusal& refusal : cases) {
        SCOPED_TRACE(refusal.what);
        const SourceFolder folder({ { "demo_pane.xml", refusal.source } });
        const SkinPackResult result = PackSkin(folder.Sources(), folder.Pictures());
        EXPECT_TRUE(result.package.empty());
        ASSERT_FALSE(result.errors.empty());
        const std::string prefix = (folder.Sources() / "").string();
        ASSERT_TRUE(result.errors.front().starts_with(prefix)) << result.errors.front();
        EXPECT_THAT(result.errors.front().substr(prefix.size()), HasSubstr(refusal.expected));
    }
}

TEST(SkinSources, NoSharedResourcesIsRefused)
{
    const SourceFolder folder({});
    std::filesystem::remove(folder.Sources() / "share_resource.xml");
    const SkinPackResult result = PackSkin(folder.Sources(), folder.Pictures());
    EXPECT_TRUE(result.package.empty());
    EXPECT_THAT(result.errors, ElementsAre(HasSubstr("\"share_resource\" are missing")));
}

// What the engine can resolve is accepted: earlier siblings and their subtrees, the
// parent and the control itself, a guide by its name and a guide's own children.
TEST(SkinSources, AcceptsWhatTheEngineResolvesAndEmbedsOnlyNamedPictures)
{
    const SourceFolder folder({ { "demo_pane.xml",
                                  R"(<?xml version="1.0" encoding="UTF-8"?>
<pane name="demo_pane" flags="0x3" window_width="300" window_height="-2">
  <guide name="anc_mid" guide_anchor="proportional:50:this.half.left_anchor:parent.right_anchor">
    <control name="half"/>
  </guide>
  <control name="box">
    <image name="img_inner" image_file="dot.png"/>
  </control>
  <control name="after" left="relative:4:parent.box.img_inner.right_anchor" right="relative:0:parent.anc_mid"
           top="RELATIVE:2" bottom="proportional:30:this.top_anchor"/>
  <button name="btn_go" image_file="go.png" frame_durations="0 0 0 0 0" disabled_first="4" disabled_last="4"/>
  <text name="txt_a" text="안녕 &amp; &quot;hi&quot;" text_color="0xFF1F2933" tooltip="줄&#10;바꿈"/>
  <scroll name="list_scroll" track_image="IMG_DOT" bar_left="relative:-10:this.right_anchor"/>
</pane>
)" } },
        { "go.png", "unused.png" });
    const SkinPackResult result = PackSkin(folder.Sources(), folder.Pictures());
    ASSERT_EQ(result.errors, std::vector<std::string> {});
    ASSERT_FALSE(result.package.empty());

    SkinSources sources;
    sources.ReadFolder(folder.Sources());
    EXPECT_EQ(sources.NamedPictures(), (std::set<std::u16string> { u"dot.png", u"go.png" }));
    ASSERT_EQ(sources.Templates().size(), 2u);
    auto& pane = static_cast<CSkinPaneElement&>(*sources.Templates().front());
    EXPECT_EQ(pane.m_name, u"demo_pane");
    EXPECT_EQ(pane.m_flags, 3u);
    EXPECT_EQ(pane.m_windowHeight, -2);
    auto* button = static_cast<CSkinButtonElement*>(pane.FindByName(u"btn_go"));
    EXPECT_EQ(button->m_frameDurations, std::vector<uint32_t>(5, 0));
    EXPECT_EQ(button->m_disabledFirst, 4);
    EXPECT_EQ(button->m_hoverFirst, 1); // left out: the class's default
    auto* text = static_cast<CSkinTextElement*>(pane.FindByName(u"txt_a"));
    EXPECT_EQ(text->m_text, u"안녕 & \"hi\"");
    EXPECT_EQ(text->m_tooltip, u"줄\n바꿈");
    EXPECT_EQ(text->m_textColor, 0xFF1F2933u);
    EXPECT_EQ(text->m_fontFace, u"굴림");
}

// Every field of every type, set away from its default, survives being written as a
// source and read back; the written source leaves defaults out.
TEST(SkinSources, EveryFieldOfEveryTypeSurvivesTheSourceForm)
{
    zqtest::TempHome home;
    for (const SkinElementKind& kind : SkinKinds()) {
        SCOPED_TRACE(std::string(kind.tag));
        std::unique_ptr<CSkinElement> element = CreateSkinElement(kind.type);
        uint32_t seed = 3;
        for (const SkinField* field : SkinFieldsOf(kind.type)) {
            std::string value;
            switch (field->kind) {
            case SkinFieldKind::Signed: value = std::to_string(-static_cast<int>(++seed)); break;
            case SkinFieldKind::Unsigned:
            case SkinFieldKind::Color:
            case SkinFieldKind::Flags: value = std::to_string(0x80000000u + ++seed); break;
            case SkinFieldKind::Durations: value = "7 0 " + std::to_string(++seed); break;
            default: value = "값 <" + std::to_string(++seed) + ">&\t\"x\"";
            }
            ASSERT_TRUE(ParseSkinField(*field, *element, value)) << field->name;
        }
        element->m_name = u"demo";
        element->AddChild(CreateSkinElement(kSkinTypeText));

        std::string error;
        const std::string text = WriteSkinSource(*element, error);
        ASSERT_FALSE(text.empty()) << error;
        const std::filesystem::path file = home.Path() / "demo.xml";
        std::ofstream(file) << text;
        SkinSources sources;
        sources.ReadFile(file);
        ASSERT_EQ(sources.Errors(), std::vector<std::string> {});
        std::string where;
        EXPECT_TRUE(SameSkinTree(*element, *sources.Templates().front(), where)) << where << "\n" << text;
        // The plain child was written with nothing but its tag.
        EXPECT_THAT(text, HasSubstr("\n  <text/>\n"));
    }
}

} // namespace
