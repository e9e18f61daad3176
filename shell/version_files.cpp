#include "shell/version_files.h"

#include "client/region_table.h"
#include "os/shell/message_box.h"
#include "os/text/format.h"
#include "platform/app_util.h"
#include "platform/install_locations.h"
#include "platform/system_info.h"
#include "shell/registry_functions.h"
#include "shell/web_launcher.h"

#include <filesystem>

namespace {

constexpr char16_t kRunKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

constexpr char16_t kGameManagerCaption[] = u"젤보 퀼";
constexpr char16_t kGameManagerText[] = u"Zelvo Game Manager가 설치되지 않았습니다.\n설치 후 다시 실행해 주세요.\n\n"
                                        u"확인을 누르시면, 설치 페이지로 이동합니다.";
constexpr int kGuideWidth = 488;
constexpr int kGuideHeight = 430;

bool IsPrecheckItemOn(const char16_t* id)
{
    std::u16string value;
    const std::u16string url = PlatformUrl(kPrecheckPath);
    ReadXmlValueFromUrl(value, url.c_str(), u"ZelvoQuil/CheckItem", u"value", u"false", u"id", id);
    return StrToBool(value);
}

} // namespace

std::u16string PlatformUrl(const char16_t* path)
{
    return CRZRegionTable::GetInstance().GetPlatformBaseUrl() + path;
}

bool IsClientUpToDate()
{
    const uint64_t own = GetModuleVersion64(nullptr);
    const std::u16string url = PlatformUrl(kInstallVersionPath);
    const uint64_t latest = ReadVersionFromUrl(url.c_str(), u"ZelvoQuil", u"Version");
    return own >= latest;
}

int StartPatch()
{
    // The patch data of the version file is meant for the game manager's patcher, which
    // this program never starts: the user takes the new client from the portal's page.
    const std::u16string page = PlatformUrl(kClientDownloadPath);
    CRZWebLauncher& launcher = CRZWebLauncher::GetInstance();
    if (launcher.GetCommand().Empty() || !os::IsWebAddress(page))
        return 0;
    launcher.OpenUrl(page.c_str());
    return 1;
}

int CheckQRTInstalled()
{
    if (IsQRTInstalled())
        return 1;
    const int answer = os::ShowSystemMessageBox(
        { 0, kGameManagerText, kGameManagerCaption, os::MessageBoxIcon::None, os::MessageBoxButtons::OkCancel });
    if (answer == os::kMessageBoxOk)
        OpenPopupPage(PlatformUrl(kGameManagerGuidePath).c_str(), kGuideWidth, kGuideHeight, false);
    return 0;
}

bool OpenPopupPage(const char16_t* page, int width, int height, bool scroll)
{
    return CRZWebLauncher::GetInstance().OpenPopupThrough(PlatformUrl(kPopupLauncherPath), page, width, height, scroll);
}

int RunPrecheck()
{
    RegDeleteValueOf(os::RegistryRoot::CurrentUser, kRunKey, u"ConMsg");
    if (IsPrecheckItemOn(u"local_rzconew_dll_remove")) {
        std::error_code ignored; // a file in use or not there stays as it is
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status("rzconew.dll", ignored)))
            std::filesystem::remove("rzconew.dll", ignored);
    }
    // The other item, "win2k_apphelp_dll_remove", would delete a library of the system on
    // a downloaded word: this program never does that.
    return 1;
}

int32_t GetGameAgeLimit(uint32_t gameCode)
{
    std::u16string value;
    const std::u16string url = PlatformUrl(kGameInfoPath);
    const std::u16string code = os::Format(u"%u", gameCode);
    ReadXmlValueFromUrl(value, url.c_str(), u"ZelvoQuil/gameinfo", u"agelimit", u"0", u"gamecode", code.c_str());
    return StrToIntAuto(value);
}
