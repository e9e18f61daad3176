#pragma once

#include "os/gfx/bitmap.h"
#include "skin/ctrl.h"
#include "skin/elements/element_types.h"
#include "skin/resource_manager.h"
#include "skin/resource_package.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace skintest {

// A picture of the given size whose pixels the function colours (straight ARGB).
inline os::Bitmap MakePicture(int width, int height, const std::function<os::Argb(int, int)>& color)
{
    os::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.Row(y)[x] = os::Premultiply(color(x, y));
    bitmap.MarkDirty();
    return bitmap;
}

// Loads a package with these pictures (as PNG files) into the process's resource
// manager; "share_resource" holds one image control per entry of `shared` (its name,
// then the file it shows). The package goes away with the fixture.
class SkinPictureFixture : public ::testing::Test {
protected:
    struct Picture {
        std::u16string name;
        int width;
        int height;
        std::function<os::Argb(int, int)> color;
    };

    // An image control of "share_resource": its name, the file it shows, and the top
    // and bottom borders it cuts the picture by.
    struct Shared {
        std::u16string name;
        std::u16string file;
        uint32_t topBorder { 0 };
        uint32_t bottomBorder { 0 };
    };

    // `templates` join "share_resource" at the package's top level.
    void LoadPackage(std::vector<Picture> pictures, std::vector<Shared> shared = {},
        std::vector<std::unique_ptr<CSkinElement>> templates = {})
    {
        CSkinElement root;
        root.m_typeId = kSkinTypeCtrl;
        auto share = std::make_unique<CSkinElement>();
        share->m_typeId = kSkinTypeCtrl;
        share->m_name = u"share_resource";
        for (const Shared& entry : shared) {
            auto image = std::make_unique<CSkinImageElement>();
            image->m_typeId = kSkinTypeImage;
            image->m_name = entry.name;
            image->m_imageFile = entry.file;
            image->m_topBorder = entry.topBorder;
            image->m_bottomBorder = entry.bottomBorder;
            share->AddChild(std::move(image));
        }
        root.AddChild(std::move(share));
        for (auto& element : templates)
            root.AddChild(std::move(element));

        std::vector<SkinPackageFile> files;
        for (const Picture& picture : pictures) {
            const std::filesystem::path png = m_home.Path() / "picture.png";
            ASSERT_TRUE(MakePicture(picture.width, picture.height, picture.color).SavePng(png));
            std::ifstream in(png, std::ios::binary);
            files.push_back({ picture.name, { std::istreambuf_iterator<char>(in), {} } });
        }
        const std::vector<uint8_t> package = BuildSkinPackage(root, files, false);
        ASSERT_FALSE(package.empty());
        const std::filesystem::path path = m_home.Path() / "data.rsc";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(package.data()), package.size());
        ASSERT_EQ(CSkinResourceManager::GetInstance()->Load(path.u16string()), 1);
        // Builds by template name look here (another test may have pointed them elsewhere).
        SetSkinTemplateFinder(
            [](std::u16string_view name) { return CSkinResourceManager::GetInstance()->FindTemplate(name); });
    }

    void TearDown() override { CSkinResourceManager::GetInstance()->Clear(); }

    zqtest::TempHome m_home;
};

} // namespace skintest
