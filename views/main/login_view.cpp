#include "views/main/login_view.h"

#include "client/client.h"
#include "os/ui/input.h"
#include "os/ui/message_queue.h"
#include "os/ui/window.h"
#include "platform/category_log.h"
#include "shell/frame_requests.h"
#include "shell/local_settings.h"
#include "shell/options.h"
#include "shell/process_objects.h"
#include "shell/url_table.h"
#include "shell/web_launcher.h"
#include "shell/window_manager.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/edit_ctrl.h"
#include "skin/host_ctrl.h"
#include "views/main/main_view.h"
#include "views/main/saved_login.h"

namespace {

std::shared_ptr<const RZUrlInfo> UrlEntry(const char16_t* id)
{
    auto entry = CRZUrlTable::GetInstance().GetUrlInfo(id);
    return entry && !entry->url.empty() ? entry : nullptr;
}

} // namespace

// --- the pane ---

CRZLoginPane::CRZLoginPane(bool automatic)
    : m_automatic(automatic)
{
}

CRZLoginPane::~CRZLoginPane()
{
    // How the main window comes back once the login window goes.
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    if (m_automatic && GetOptionFlag(kOptionAutoHide))
        manager.HideMainFrame(true);
    else
        manager.RestoreMainFrame();
}

const char16_t* CRZLoginPane::AuthFailureText(uint32_t code)
{
    switch (code) {
    case 20000: return u"인증서버에 접근할 수 없습니다.\n\n 잠시 후에 다시 시도해 주세요.";
    case 20002: return u"인증 서비스가 일시적으로 중단되었습니다.\n\n 홈페이지 공지사항을 확인해 주세요.";
    case 20003: return u"지역 정보가 맞지 않습니다.\n\n 고객상담실에 문의해 주세요.";
    case 20006:
    case 20025:
    case 20026: return u"입력하신 아이디 또는 비밀번호가 정확하지 않습니다.\n확인 후 다시 시도해주세요";
    case 20007: return u"제한된 IP주소 입니다.\n\n 고객상담실에 문의해 주세요.";
    case 20008: return u"잘못된 비밀 번호\n\n아이디 정보 보호를 위해\n 10분간 로그인을 중지합니다.";
    case 20009: return u"경고로 인하여 아이디 사용이\n\n 제한되었습니다.";
    case 20010: return u"관리자에 의해 아이디 사용이\n\n 영구정지되었습니다.";
    case 20015: return u"서버 패스포트 인증 실패\n\n 잠시 후에 다시 시도해 주세요.";
    case 20021: return u"서버 인증 실패\n\n 잠시 후에 다시 시도해 주세요.";
    case 20027: return u"현재 아이디는 탈퇴한 아이디로 확인되어\n\n 사용하실 수 없습니다.";
    case 20028: return u"현재 아이디는 본인 아님이 확인되어\n\n 사용하실 수 없습니다.";
    case 20030: return u"게임 서버 점검중\n\n 잠시 후에 다시 시도해 주세요.";
    case 20031: return u"회원님은 임시가입 상태입니다.\n\n 젤보 홈페이지에서 본인인증 완료 후 로그인해주세요.";
    case 20036: return u"고객님은 장기미접속 회원으로\r\n 본인확인 후 로그인하실 수 있습니다.";
    case 20047: return u"비밀번호 변경 캠페인 진행중입니다.\r\n 비밀번호 변경 후 다시 로그인해주세요.";
    case 30002: return u"메신저 모듈이 초기화되지 않았습니다.\n\n 퀼를 다시 실행해 주세요.";
    case 30003: return u"메신저 모듈 초기화에 실패했습니다.\n\n 퀼를 다시 실행해 주세요.";
    default: return u"로그인에 실패했습니다.\n\n 잠시 후에 다시 시도해 주세요.";
    }
}

void CRZLoginPane::OnAttach(CSkinElement* element)
{
    CSkinPane::OnAttach(element);
    if (!element)
        return;
    m_id = FindChild<CSkinEditCtrl>(u"edit_id");
    m_password = FindChild<CSkinEditCtrl>(u"edit_pwd");
    m_saveId = FindChild<CSkinCheckCtrl>(u"chk_save_id");
    m_autoLogin = FindChild<CSkinCheckCtrl>(u"chk_auto_login");
    m_loginButton = FindChild<CSkinButtonCtrl>(u"btn_login");

    const bool autoLogin = GetOptionFlag(kOptionAutoLogin);
    if (m_autoLogin)
        m_autoLogin->SetCheck(autoLogin ? SkinCheck::Checked : SkinCheck::Unchecked, SkinRepaint::Later);
    if (autoLogin && m_password) {
        std::u16string password;
        GetLocalString(password, kLocalStringPassword);
        m_password->SetText(password);
    }
    const bool saveId = autoLogin || GetLocalFlag(0) != 0;
    if (m_saveId)
        m_saveId->SetCheck(saveId ? SkinCheck::Checked : SkinCheck::Unchecked, SkinRepaint::Later);
    if (saveId && m_id) {
        std::u16string id;
        GetLocalString(id, kLocalStringLoginId);
        m_id->SetText(id);
    }
    const bool idFilled = m_id && !m_id->GetText().empty();
    const bool passwordFilled = m_password && !m_password->GetText().empty();
    FocusAll(idFilled && !passwordFilled ? m_password : m_id);
    m_loggingIn = false;
    if (m_automatic && autoLogin && idFilled && passwordFilled) {
        // The frame is still being made here and the window manager does not know it
        // yet: the login runs once that is over, so that its success can close the window.
        const SkinWeakPtr<CRZLoginPane> self(this);
        const CSkinHostCtrl* host = GetHost();
        if (!host || !os::PostToOwnerThread(host->GetWindowHandle(), [self] {
                if (CRZLoginPane* pane = self.Get())
                    pane->Login();
            }))
            Login();
        return;
    }
    UpdateLoginButton();
}

void CRZLoginPane::FocusAll(CSkinEditCtrl* edit)
{
    if (!edit)
        return;
    if (CSkinHostCtrl* host = GetHost())
        host->SetFocusCtrl(edit);
    edit->SelectAll();
}

bool CRZLoginPane::BothFilled() const
{
    return m_id && m_password && !m_id->GetText().empty() && !m_password->GetText().empty();
}

void CRZLoginPane::UpdateLoginButton()
{
    SetLoginButton(BothFilled() && !m_loggingIn);
}

void CRZLoginPane::EnableLogin()
{
    m_loggingIn = false;
    SetLoginButton(true);
}

// Tab passes over the button while it cannot be pressed.
void CRZLoginPane::SetLoginButton(bool enabled)
{
    if (!m_loginButton)
        return;
    m_loginButton->SetState(enabled ? 1 : 0, SkinRepaint::Now);
    m_loginButton->SetFlag(kSkinTabStop, enabled ? SkinFlagState::Set : SkinFlagState::Clear);
}

void CRZLoginPane::StoreChoices(const std::u16string& id, const std::u16string& password)
{
    const bool saveId = m_saveId && m_saveId->GetCheck();
    const bool autoLogin = m_autoLogin && m_autoLogin->GetCheck();
    if ((GetLocalFlag(0) != 0) != saveId)
        SetLocalFlag(0, saveId ? 1 : 0);
    if (saveId)
        SetLocalString(kLocalStringLoginId, id.c_str());
    // The password is kept (sealed by the local settings) only for the automatic login.
    SetLocalString(kLocalStringPassword, autoLogin ? password.c_str() : u"");
    if (GetOptionFlag(kOptionAutoLogin) != autoLogin) {
        SetOptionFlag(kOptionAutoLogin, autoLogin ? 1 : 0);
        SaveConfigFile();
    }
}

int CRZLoginPane::Login()
{
    if (!BothFilled())
        return 0;
    const std::u16string id = m_id->GetText();
    const std::u16string password = m_password->GetText();
    m_loggingIn = true;
    SetLoginButton(false);
    const uint32_t result = CRZClient::GetInstance().LoginAuth(id.c_str(), password.c_str(), 0, nullptr, 0);
    StoreChoices(id, password);
    CRZCategoryLog& log = CRZCategoryLog::GetInstance();
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    if (result == 0) {
        log.Write(1, u"%s, Auth login success", u"CRZLoginPane::Login");
        RememberLogin(id, password);
        // The main view takes over on its own thread while this one waits.
        CRZFrameRegistry::GetInstance().RunOnMainFrame([](CRZMainFrame& frame) {
            if (auto* view = dynamic_cast<CRZMainAlphaView*>(frame.GetView()))
                view->OnAuthLoginSucceeded();
        });
        log.Write(1, u"%s, -Auth login success", u"CRZLoginPane::Login");
        return 1;
    }
    const char16_t* text = AuthFailureText(result);
    if (result == 20006 || result == 20025)
        FocusAll(m_id);
    else if (result == 20026)
        FocusAll(m_password);
    log.Write(1, u"%s, Auth login fail - %s", u"CRZLoginPane::Login", text);
    // The window may be closed while the box waits (a close-all, the exit): then the
    // pane is gone when the box returns.
    const SkinWeakPtr<CRZLoginPane> self(this);
    const int32_t answer = manager.ShowModalBox(text, RZMODAL_NOTICE, GetFrameWindow(), -1, -1);
    if (self && answer != 0)
        EnableLogin();
    return 0;
}

void CRZLoginPane::OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value)
{
    CSkinPane::OnNotify(code, sender, value);
    if (!sender)
        return;
    const std::u16string& name = sender->GetName();
    CRZWindowManager& manager = CRZWindowManager::GetInstance();
    switch (code) {
    case kSkinNotifyClicked:
        if (name == u"btn_close") {
            manager.CloseLogin(false);
        } else if (name == u"btn_minimize") {
            if (const os::WindowId frame = GetFrameWindow())
                os::ShowWindow(frame, os::ShowCommand::Minimize);
        } else if (name == u"btn_login") {
            Login();
        } else if (name == u"btn_findid" || name == u"btn_findpwd") {
            if (auto entry = UrlEntry(name == u"btn_findid" ? u"SearchID" : u"SearchPass"))
                manager.ShowHtmlPopup(
                    entry->title.c_str(), entry->url.c_str(), entry->width, entry->height, entry->scroll, 0);
        } else if (name == u"btn_register") {
            if (auto entry = UrlEntry(u"Register"))
                CRZWebLauncher::GetInstance().OpenUrl(entry->url.c_str());
        }
        break;
    case kSkinNotifyNextTab:
        if (CSkinHostCtrl* host = GetHost())
            if (auto* edit = dynamic_cast<CSkinEditCtrl*>(host->GetFocusCtrl()))
                edit->SelectAll();
        break;
    case kSkinNotifyEnter:
        // Enter logs in from wherever the focus is; a field still empty takes the focus.
        if (m_loggingIn)
            break;
        if (m_id && m_id->GetText().empty())
            FocusAll(m_id);
        else if (m_password && m_password->GetText().empty())
            FocusAll(m_password);
        else
            Login();
        break;
    case kSkinNotifyValueChanged:
        if (sender == m_saveId && m_saveId && !m_saveId->GetCheck() && m_autoLogin)
            m_autoLogin->SetCheck(SkinCheck::Unchecked, SkinRepaint::Now);
        else if (sender == m_autoLogin && m_autoLogin && m_autoLogin->GetCheck() && m_saveId)
            m_saveId->SetCheck(SkinCheck::Checked, SkinRepaint::Now);
        break;
    case kSkinNotifyKeyUp:
        if (sender == m_id || sender == m_password)
            UpdateLoginButton();
        break;
    default: break;
    }
}

// --- the view ---

CRZLoginView::CRZLoginView() = default;

CRZLoginView::~CRZLoginView() = default;

int CRZLoginView::IsLoggingIn()
{
    CRZLoginPane* pane = m_pane.Get();
    return pane ? pane->IsLoggingIn() : 0;
}

void CRZLoginView::EnableLogin()
{
    if (!m_hWnd)
        return;
    os::RunOnOwnerThread(m_hWnd, [this] {
        if (CRZLoginPane* pane = m_pane.Get())
            pane->EnableLogin();
    });
}

os::LResult CRZLoginView::OnCreate(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    CSkinAlphaView::OnCreate(message, wParam, lParam, handled);
    m_host.SetWindowKind(kSkinWindowLayered);
    m_pane = CSkinCtrl::CreateFromTemplate(m_host, std::make_unique<CRZLoginPane>(m_automatic), u"login_pane");
    FillFrame();
    if (CRZLoginPane* pane = m_pane.Get()) {
        m_host.StartShowAnimation(pane, kSkinAnimFadeIn, 10, 0);
        pane->SetFlag(kSkinVisible, SkinFlagState::Set);
    }
    return 0;
}

os::LResult CRZLoginView::OnDestroy(uint32_t message, os::WParam wParam, os::LParam lParam, bool& handled)
{
    if (CRZLoginPane* pane = m_pane.Get())
        pane->Destroy();
    return CSkinAlphaView::OnDestroy(message, wParam, lParam, handled);
}

bool CRZLoginView::PreTranslateMessage(os::Message& message)
{
    if (PostCloseOnKey(message, true))
        return true;
    return CSkinAlphaView::PreTranslateMessage(message);
}

void CRZLoginView::OnLoginForward()
{
    const os::WindowId frame = os::GetParent(m_hWnd);
    if (!frame)
        return;
    os::ShowWindow(frame, os::ShowCommand::Show);
    // Topmost for a moment puts it in front of every window; then back in its own band.
    const os::ZBand band = os::GetZBand(frame);
    os::SetZBand(frame, os::ZBand::Topmost);
    os::SetZBand(frame, band);
    os::SetForegroundWindow(frame);
}

bool CRZLoginView::ProcessWindowMessage(
    os::WindowId window, uint32_t message, os::WParam wParam, os::LParam lParam, os::LResult& result, uint32_t mapId)
{
    if (mapId == 0 && message == GetLoginForwardMessage()) {
        OnLoginForward();
        result = 0;
        return true;
    }
    return CSkinAlphaView::ProcessWindowMessage(window, message, wParam, lParam, result, mapId);
}
