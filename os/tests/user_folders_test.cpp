#include "os/base/paths.h"
#include "testing/test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Sets (or, for null, unsets) a variable for the life of the object.
class ScopedEnv : public zqtest::ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : zqtest::ScopedEnv(name, value ? std::optional<std::string>(value) : std::nullopt)
    {
    }
};

const os::UserFolder kEveryFolder[] = { os::UserFolder::Data, os::UserFolder::SharedData, os::UserFolder::Config,
    os::UserFolder::Autostart, os::UserFolder::Cache, os::UserFolder::Documents, os::UserFolder::Desktop,
    os::UserFolder::Temp, os::UserFolder::CommonData, os::UserFolder::Programs, os::UserFolder::Runtime,
    static_cast<os::UserFolder>(99) };

// Only reads paths: nothing here is created, so the real home stays untouched.
TEST(UserFolders, AreAbsoluteWhateverTheEnvironmentSays)
{
    const char* const kXdg[]
        = { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "TMPDIR" };
    const struct {
        const char* home;
        const char* xdg;
    } cases[] = {
        { "", "" },
        { "relative/home", "relative" },
        { nullptr, "." },
        { "/home/someone", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("HOME=") + (c.home ? c.home : "(unset)") + " XDG=" + c.xdg);
        ScopedEnv noRedirect("ZQ_HOME", nullptr);
        ScopedEnv home("HOME", c.home);
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.xdg);
        std::vector<std::unique_ptr<ScopedEnv>> xdg;
        for (const char* name : kXdg)
            xdg.push_back(std::make_unique<ScopedEnv>(name, c.xdg));
        for (os::UserFolder folder : kEveryFolder) {
            const fs::path path = os::UserFolderPath(folder);
            EXPECT_TRUE(path.is_absolute()) << static_cast<int>(folder) << ": " << path;
        }
    }
    {
        ScopedEnv noRedirect("ZQ_HOME", nullptr);
        ScopedEnv home("HOME", "/home/someone");
        ScopedEnv documents("XDG_DOCUMENTS_DIR", "/srv/docs");
        EXPECT_EQ(os::UserFolderPath(os::UserFolder::Documents), fs::path("/srv/docs"));
        ScopedEnv relative("XDG_DOCUMENTS_DIR", "docs");
        EXPECT_EQ(os::UserFolderPath(os::UserFolder::Documents), fs::path("/home/someone/Documents"))
            << "a relative value counts as unset";
    }
    {
        ScopedEnv redirect("ZQ_HOME", "some/home");
        for (os::UserFolder folder : kEveryFolder) {
            const fs::path path = os::UserFolderPath(folder);
            EXPECT_TRUE(path.is_absolute()) << static_cast<int>(folder) << ": " << path;
            EXPECT_EQ(path.string().rfind((fs::current_path() / "some/home").string(), 0), 0u) << path;
        }
    }
}

} // namespace
