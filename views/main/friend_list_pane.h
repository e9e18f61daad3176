#pragma once

// The friend list of the main window ("friendlist"): the sliding panel below (or above)
// the main pane with the user's own line, the friends and guild tabs, the two sort
// boxes, the add buttons, the friend tree and the guild tab. It opens and closes with a
// slide, its height follows a grip and is kept across runs. It lives on the main
// frame's thread.
//
// The friend tree is built in friend_tree_build.cpp, the guild tab in guild_tab.cpp.

#include "skin/ctrl.h"
#include "stream/records/guild_records.h"
#include "stream/records/user_records.h"
#include "views/main/friend_model.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace os {
class Bitmap;
}
class CRZFriendGroupHeaderCtrl;
class CSkinPopupMenu;
class CSkinScrollCtrl;
class CSkinStackCtrl;

// The tree shows the friend model's friends and follows its changes; the list is a child
// of the main pane, which gives it the model.
// Whether the list opens or closes with its slide.
enum class RZListSlide { Instant, Animated };

class CRZFriendListPane : public CSkinCtrl, public CRZFriendModelObserver {
public:
    // The animation (its state) and the timer's user value.
    enum AnimationState : int { kIdle = 0, kOpening = 1, kSettling = 2, kClosing = 3 };
    static constexpr uint32_t kAnimationTimer = 100;
    static constexpr uint32_t kAnimationIntervalMs = 10;
    // The lowest list height a grip or the stored setting may give.
    static constexpr int32_t kMinListHeight = 200;
    // A stored height taller than the monitor leaves this much of it free.
    static constexpr int32_t kMonitorMargin = 50;
    // Where the list opens downward, below the main pane's top; the grip's band.
    static constexpr int32_t kGripBand = 18;
    // Children are not painted while an animation shows the snapshot.
    static constexpr uint32_t kSnapshotFlag = kSkinNoChildPaint;
    // The bounce at the end of a downward opening, pixels for steps 1 to 9.
    static constexpr int32_t kBounce[9] = { 10, 13, 15, 16, 16, 15, 13, 10, 5 };
    // The tree's sort modes.
    enum SortMode : int { kSortByState = 1, kSortByGroup = 2 };

    // `paneOverlap`: how far the list's card reaches under its pane's card.
    explicit CRZFriendListPane(CRZFriendModel* friends = nullptr, int32_t paneOverlap = 0);
    ~CRZFriendListPane() override;

    // Only a plain control element (type 1).
    int LoadProperties(CSkinElement* element) override;
    void OnAttach(CSkinElement* element) override;
    void OnDestroy() override;
    void Draw(os::Graphics& graphics, const CSkinRect& window, const CSkinRect& parent, const CSkinRect& clip) override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnMenuPopup(uint32_t menuId, CSkinPopupMenu* menu) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;

    // Keeps the show-offline choice and builds the tree of the game key; the number of
    // online friends in it.
    uint32_t Refresh(uint32_t gameCode, uint32_t characterKey, bool showOffline);
    // One friend's record changed (the model's, which the tree shares). The number of
    // online friends in the tree afterwards.
    uint32_t RefreshFriend(const CRZFriendInfoRecord& record);
    // Empties and fills the friend tree of the game key, then the guild tab and the
    // buttons; the number of distinct online friends placed.
    uint32_t BuildFriendTree(uint32_t gameCode, uint32_t characterKey);
    // The guild tab of the game key (guild_tab.cpp); `force` rebuilds even when the
    // guild's information did not change.
    void BuildGuildTab(uint32_t gameCode, uint32_t characterKey, bool force);
    // The own line: status, the game's level icon and the character of the game key.
    void UpdateMyStatus(uint32_t gameCode, uint32_t characterKey);
    // Opens or closes the panel, sliding or at once; 0 while a slide runs.
    int ShowList(SkinVisibility visibility, RZListSlide slide);
    void SetListUpward(bool on);
    void SetScrollToTop(bool on) { m_scrollToTop = on; }
    // Lays the scroll panels out again (to the top while scroll-to-top is set).
    void SwitchContent();
    // The guild chosen per launcher code (command 135), for the guild tab.
    void SelectGuild(uint64_t guildKey);
    void ForgetGuildChoices() { m_guildPerGame.clear(); }

    // The friend model: its refresh rebuilds the tree of its game key, a friend's change
    // updates the tree.
    void OnFriendsReplaced() override;
    void OnFriendChanged(const RZFriendChange& change) override;

    // Guild tab state and hooks (guild_tab.cpp).
    const CRZGuildOnlineInfoExRecord& GetCurrentGuild() const { return m_currentGuild; }
    int GetCurrentTab() const { return m_currentTab; }
    // Guild menu 103: the user's guilds of the current guild's game.
    void FillGuildMenu(CSkinPopupMenu* menu);
    // True when `name` was one of the guild tab's buttons (and it was handled).
    bool OnGuildButton(const std::u16string& name);

    // State for the main pane and tests.
    int GetAnimationState() const { return m_animationState; }
    bool IsListUpward() const { return m_listUpward; }
    bool GetShowOffline() const { return m_showOffline; }
    int32_t GetListHeight() const { return m_listHeight; }
    bool IsListShown() const { return (GetFlags() & kSkinVisible) != 0; }
    uint32_t GetOnlineCount() const { return m_onlineCount; }
    // The friends the last build placed (each once).
    size_t GetPlacedCount() const { return m_placedCount; }
    CSkinStackCtrl* GetFriendStack() const;
    // How many times the tree was built (the in-place updates do not count).
    uint32_t GetBuildCount() const { return m_buildCount; }

protected:
    // The game key the tree shows: the selected one of the main pane that holds the list
    // (zeros in another parent).
    void GetGameKey(uint32_t& gameCode, uint32_t& characterKey) const;

private:
    void OnTabClicked(bool guildTab);
    // The current guild's member lines, when a build left them to be made.
    void MakeGuildLines();
    // The stack of the guild's member lines.
    CSkinStackCtrl* GetGuildMemberStack() const;
    // The tab buttons, sort boxes, add buttons and content of a tab.
    void ShowTab(bool guildTab, uint32_t gameCode);
    void OnSortBox(CSkinCtrl* box, uintptr_t checked);
    void OnGrip(uint32_t code, CSkinCtrl* grip);
    void LayoutForDirection(bool show, bool animate);
    void SetBottom(int32_t height);
    void TakeSnapshot();
    void EndAnimation();
    void SetShown(const char16_t* name, bool shown);
    void ShowFriendsTabControls(bool shown);
    void SetButtonState(const char16_t* name, int32_t state);
    void SetCheckVisual(const char16_t* name, int32_t visual);
    void RefreshScroll(const char16_t* name);
    void NotifyParent();
    bool HasCharacterFor(uint32_t gameCode) const;
    // Whether a full build would now show another tree than the one updated in place.
    bool NeedsRebuild(const CRZFriendInfoRecord& record) const;
    uint32_t StateGroupOf(const CRZFriendInfoRecord& record) const;
    // The group of the tree that holds him (the first, by group), null when none does.
    CRZFriendGroupHeaderCtrl* FindPlaced(const CRZUserKey& key) const;
    void SetCountText(CRZFriendGroupHeaderCtrl& header, SkinRepaint repaint = SkinRepaint::Later) const;
    // The sort option (friend_tree_build.cpp).
    static void SetSortMode(int mode);

    int m_animationState { kIdle };
    bool m_listUpward { false };
    int32_t m_paneOverlap { 0 };
    bool m_scrollToTop { false };
    int m_animationStep { 0 };
    uint32_t m_animationTimer { 0 };
    int32_t m_listHeight { 0 };
    int32_t m_savedHeight { 0 };
    std::unique_ptr<os::Bitmap> m_snapshot;
    bool m_showOffline { true };
    std::map<uint32_t, uint64_t> m_guildPerGame;
    CRZGuildOnlineInfoExRecord m_currentGuild;
    // The character key of the member lines still to be made, when there are some.
    std::optional<uint32_t> m_guildLinesPending;
    int m_currentTab { 0 };

    // The tree of the last build: its game key, how many friends it placed (each once),
    // and how many of them are online (kept as they change).
    uint32_t m_treeGameCode { 0 };
    uint32_t m_treeCharacterKey { 0 };
    size_t m_placedCount { 0 };
    uint32_t m_onlineCount { 0 };
    uint32_t m_buildCount { 0 };
};
