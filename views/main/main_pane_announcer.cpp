// The friend announcer of the main pane: the sounds and game toasts of the friends'
// changes the friend model reports, and the online count it keeps.

#include "views/main/main_pane.h"

#include "os/base/clock.h"
#include "os/text/format.h"
#include "portal/announcements.h"
#include "portal/game_descriptor.h"
#include "portal/game_toast.h"
#include "protocol/game_catalogue.h"
#include "shell/app_utilities.h"
#include "shell/options.h"
#include "shell/sound_manager.h"

#include <set>

namespace {

// What a friend's change announces: the game toast's kind and lines, its toast and sound
// options (the sound's index goes with the sound option).
struct FriendToast {
    int kind;
    const char16_t* line1;
    const char16_t* line2;
    int toastOption;
    int soundOption;
    int sound;
};
constexpr FriendToast kLoginToast { kRZToastFriendOnline, u"님이", u"로그인 하셨습니다.", kOptionLoginMessage,
    kOptionLoginSound, kRZSoundFriendLogin };
constexpr FriendToast kGameStartToast { kRZToastGameStart, u"님이 게임을", u"시작하였습니다.", kOptionGameMessage,
    kOptionGameSound, kRZSoundGameStart };
constexpr FriendToast kEventToasts[] = {
    { kRZToastLevelUp, u"님께서 ", u"레벨업 하셨습니다.", kOptionLevelUpMessage, kOptionLevelUpSound, kRZSoundLevelUp },
    { kRZToastLicence, u"님이 라이센스를.", u"취득하셨습니다.", kOptionLevelUpMessage, kOptionLevelUpSound,
        kRZSoundLevelUp },
    { kRZToastPvpLevelUp, u"님이 PvP", u"레벨업 하셨습니다.", kOptionLevelUpMessage, kOptionLevelUpSound,
        kRZSoundLevelUp },
    { kRZToastDungeonGradeUp, u"님이 던전", u"등급업 하셨습니다.", kOptionLevelUpMessage, kOptionLevelUpSound,
        kRZSoundLevelUp },
    { kRZToastJobChange, u"님께서", u"전직을 하셨습니다.", kOptionLevelUpMessage, kOptionLevelUpSound,
        kRZSoundLevelUp },
};

} // namespace

void CRZMainPane::AnnounceFriendChange(const RZFriendChange& change)
{
    const CRZFriendInfoRecord& before = change.before;
    const CRZFriendInfoRecord& after = change.after;
    std::set<int> fired;
    const uint32_t game = after.m_key.m_gameCode;
    const bool settled = os::TickCount() - m_loginTick > kQuietAfterLoginMs;
    const auto announce = [&](const FriendToast& toast, CSkinCtrl* eventImage) {
        if (!fired.insert(toast.kind).second)
            return;
        if (GetOptionFlag(toast.soundOption))
            if (CRZSoundManager* sounds = CRZSoundManager::GetInstance())
                sounds->PlayByIndex(toast.sound);
        if (!GetOptionFlag(toast.toastOption))
            return;
        char16_t name[128];
        os::FormatTo(name, u"%s@%s", after.m_loginId, GetGameShortName(game).c_str());
        ShowGameToast(toast.kind, name, toast.line1, toast.line2, u"", GetGameToastImage(game), eventImage,
            { std::make_unique<CRZFriendInfoRecord>(after), std::nullopt });
    };
    // A login is announced for the friend whose own game key is the one the pane shows, not
    // for every entry of the shown list: the list's owner key is ours, not his.
    if (!change.wasOnline && change.isOnline && after.m_key.m_gameCode == m_selectedGame
        && after.m_key.m_characterKey == m_selectedCharacter && settled)
        announce(kLoginToast, nullptr);
    const CRZGameDescriptorRegistry& games = CRZGameDescriptorRegistry::GetInstance();
    for (int kind : games.GetRisenEventToasts(game, before.m_stateFlags, after.m_stateFlags))
        for (const FriendToast& toast : kEventToasts)
            if (toast.kind == kind)
                announce(toast, nullptr);
    if (!before.m_inGame && after.m_inGame && game != kRZHomePortalGameCode && settled && games.IsRegistered(game))
        announce(kGameStartToast, GetGameStartImage(game));
}

// The friend list repaints his rows and the online count its digits: nothing else of the
// pane shows him.
void CRZMainPane::OnFriendChanged(const RZFriendChange& change)
{
    AnnounceFriendChange(change);
}

void CRZMainPane::OnFriendListRead(size_t records)
{
    if (records >= kLargeFriendList && !m_releaseTimer)
        m_releaseTimer = SetTimer(kTimerReleaseMemory, kReleaseMemoryDelayMs, SkinTimerKind::OneShot);
}

void CRZMainPane::OnOnlineCountChanged(uint32_t count)
{
    // The count shows only once logged in; the refresh of the login state sets it then.
    if (IsLoggedIn())
        SetOnlineCount(count);
}
