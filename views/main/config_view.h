#pragma once

// The settings window ("config_pane"): six tab pages whose controls are bound to the
// numbered options through the shell's binding table, the allow and block lists, the
// user's information disclosure, folders and the notification sounds. OK applies
// everything and writes the options file; close discards.

#include "shell/frame_views.h"
#include "skin/pane.h"
#include "skin/view.h"
#include "stream/value_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CSkinListCtrl;
struct RZOptionBinding;

class CRZConfigPane : public CSkinPane {
public:
    static constexpr const char16_t* kTemplate = u"config_pane";
    static constexpr int kTabCount = 6;
    enum LoginState : int { kLoggedOut = 0, kLoggingIn = 1, kLoggedIn = 2 };

    CRZConfigPane();
    ~CRZConfigPane() override;

    void OnAttach(CSkinElement* element) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    // 0 to 5; a larger tab only repaints.
    void SelectTab(int tab);
    void Apply();

    int GetLoginState() const { return m_loginState; }
    CSkinListCtrl* GetAllowList() const { return m_allow; }
    CSkinListCtrl* GetBlockList() const { return m_block; }

    // The disclosure word with the six two-bit fields of the privacy page put in.
    uint32_t ComposeDisclosure(uint32_t word) const;

private:
    // The work for every row of the binding table with its page's control (null when
    // the page has none of that name).
    void ForEachBinding(const std::function<void(const RZOptionBinding*, CSkinCtrl*)>& work) const;
    void Load();
    void FillLists();
    // The checked rows of one list to the other; both sorted, unchecked, re-laid.
    void MoveChecked(CSkinListCtrl* from, CSkinListCtrl* to);
    void ShowChatHistoryControls();
    void ShowAwayControls();
    void ChangeFolder(const char16_t* edit, const char16_t* title);

    std::array<CSkinCtrl*, kTabCount> m_pages {};
    std::array<CSkinCtrl*, kTabCount> m_tabs {};
    std::array<CSkinCtrl*, kTabCount> m_selected {};
    CSkinCtrl* m_offline { nullptr };
    CSkinListCtrl* m_allow { nullptr };
    CSkinListCtrl* m_block { nullptr };
    std::vector<CRZUserKey> m_initiallyAllowed;
    std::vector<CRZUserKey> m_initiallyBlocked;
    int m_loginState { kLoggedOut };
    // What OK may write back: only what the window loaded.
    bool m_listsLoaded { false };
    bool m_disclosureLoaded { false };
};

class CRZConfigView final : public CRZSkinFrameView<IRZConfigView, CSkinAlphaView> {
public:
    CRZConfigView();
    ~CRZConfigView() override;

    void SelectTab(int32_t tab) override;
    CRZConfigPane* GetPane() const { return m_pane.Get(); }
    // Alt+F4 and Escape close the window.
    bool PreTranslateMessage(os::Message& message) override;

protected:
    os::LResult OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;
    os::LResult OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled) override;

private:
    SkinWeakPtr<CRZConfigPane> m_pane;
};
