#pragma once

// The login window ("LoginFrame UI"): the pane "login_pane" takes the portal id and
// password, authenticates through the client on the window's own thread, keeps the
// saved id and the automatic login, shows each refusal in the window, and on success
// hands over to the main view, which closes this window.

#include "shell/frame_views.h"
#include "skin/pane.h"
#include "skin/view.h"

#include <atomic>
#include <cstdint>

class CSkinButtonCtrl;
class CSkinCheckCtrl;
class CSkinEditCtrl;

class CRZLoginPane : public CSkinPane {
public:
    explicit CRZLoginPane(bool automatic = false);
    ~CRZLoginPane() override;

    void OnAttach(CSkinElement* element) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    // 1 after a successful authentication, 0 otherwise.
    int Login();
    void EnableLogin();
    int IsLoggingIn() const { return m_loggingIn.load() ? 1 : 0; }
    bool IsAutomatic() const { return m_automatic; }

    // The text the login window shows for an authentication result.
    static const char16_t* AuthFailureText(uint32_t code);

private:
    bool BothFilled() const;
    void UpdateLoginButton();
    void SetLoginButton(bool enabled);
    void StoreChoices(const std::u16string& id, const std::u16string& password);
    void FocusAll(CSkinEditCtrl* edit);

    CSkinEditCtrl* m_id { nullptr };
    CSkinEditCtrl* m_password { nullptr };
    CSkinCheckCtrl* m_saveId { nullptr };
    CSkinCheckCtrl* m_autoLogin { nullptr };
    CSkinButtonCtrl* m_loginButton { nullptr };
    bool m_automatic;
    std::atomic<bool> m_loggingIn { false };
};

class CRZLoginView final : public CRZSkinFrameView<IRZLoginView, CSkinAlphaView> {
public:
    CRZLoginView();
    ~CRZLoginView() override;

    void SetLoginValue(uint32_t value) override { m_automatic = value != 0; }
    int IsLoggingIn() override;
    void EnableLogin();
    CRZLoginPane* GetPane() const { return m_pane.Get(); }
    bool PreTranslateMessage(os::Message& message) override;

protected:
    bool ProcessWindowMessage(os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam,
        os::LResult& result, uint32_t mapId) override;
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;

private:
    void OnLoginForward();

    // The host owns the pane.
    SkinWeakPtr<CRZLoginPane> m_pane;
    bool m_automatic { false };
};
