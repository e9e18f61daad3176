#include "views/main/saved_login.h"

#include "os/shell/data_protection.h"
#include "shell/local_settings.h"

#include <mutex>

namespace {

std::mutex g_lock;
std::u16string g_id;
std::u16string g_sealedPassword;

} // namespace

void RememberLogin(const std::u16string& id, const std::u16string& password)
{
    std::u16string sealed = os::ProtectText(password);
    std::lock_guard hold(g_lock);
    g_id = sealed.empty() ? std::u16string() : id;
    g_sealedPassword = std::move(sealed);
}

void ForgetLogin()
{
    std::lock_guard hold(g_lock);
    g_id.clear();
    g_sealedPassword.clear();
}

void KeepLoginForAutoLogin(bool on)
{
    if (!on) {
        SetLocalString(kLocalStringPassword, u"");
        SaveLocalSettings();
        return;
    }
    std::u16string id;
    std::u16string sealed;
    {
        std::lock_guard hold(g_lock);
        id = g_id;
        sealed = g_sealedPassword;
    }
    std::u16string password;
    if (id.empty() || !os::UnprotectText(sealed, password) || password.empty())
        return;
    // As the login window keeps them for its own box: the automatic login keeps the id.
    SetLocalFlag(0, 1);
    SetLocalString(kLocalStringLoginId, id.c_str());
    SetLocalString(kLocalStringPassword, password.c_str());
    SaveLocalSettings();
}
