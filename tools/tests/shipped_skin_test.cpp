// Checks of the skin we ship, on the package built beside the program ("data.rsc").
#include "os/base/atomic_file.h"
#include "os/gfx/graphics.h"
#include "os/text/encoding.h"
#include "portal/game_descriptor.h"
#include "portal/game_select_ctrl.h"
#include "protocol/game_catalogue.h"
#include "skin/controls/button_ctrl.h"
#include "skin/controls/control_bar.h"
#include "skin/controls/image_ctrl.h"
#include "skin/controls/label_ctrl.h"
#include "skin/controls/member_panel.h"
#include "skin/elements/element_types.h"
#include "skin/guide_ctrl.h"
#include "skin/pane.h"
#include "skin/popup_menu_view.h"
#include "skin/resource_manager.h"
#include "skin/tests/skin_window_fixture.h"
#include "skin/view.h"
#include "testing/child_process.h"
#include "testing/test_support.h"
#include "tools/skin_source/skin_pack.h"
#include "tools/skin_source/skin_source.h"
#include "views/conversation/history_ctrls.h"
#include "views/main/main_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <sys/wait.h>

namespace {

// The templates the program names and, for each, the controls its code looks up by
// name (a path walks the levels, "a.b") with the type it expects. A window that comes
// with its templates adds its row here.
struct Lookup {
    const char16_t* path;
    uint32_t type;
};
struct TemplateUse {
    const char16_t* name;
    uint32_t type;
    std::vector<Lookup> lookups;
};
const TemplateUse kTemplateUses[] = {
    { u"share_resource", kSkinTypeCtrl,
        { { u"img_emoticon_part", kSkinTypeImage }, { u"img_emoticon_full", kSkinTypeImage },
            { u"img_check2_ref", kSkinTypeImage }, { u"img_group_ext_icon2", kSkinTypeImage },
            // The game toasts' event marks.
            { u"img_toast_levelup", kSkinTypeImage }, { u"img_toast_license", kSkinTypeImage },
            { u"img_toast_pvp", kSkinTypeImage }, { u"img_toast_clear", kSkinTypeImage },
            { u"img_toast_item", kSkinTypeImage }, { u"img_toast_grade", kSkinTypeImage },
            { u"img_toast_class", kSkinTypeImage } } },
    { u"emoticon_pictures", kSkinTypeCtrl, {} },
    { u"messagebox_pane", kSkinTypePane,
        { { u"txt_content", kSkinTypeText }, { u"btn_ok", kSkinTypeButton }, { u"btn_cancel", kSkinTypeButton },
            { u"btn_close", kSkinTypeButton }, { u"middle_anchor", kSkinTypeGuide },
            // The invitation window's.
            { u"txt_timer", kSkinTypeText }, { u"btn_invite_ok", kSkinTypeButton },
            { u"btn_invite_cancel", kSkinTypeButton }, { u"btn_invite_close", kSkinTypeButton } } },
    { u"popupmenu_pane", kSkinTypePopupMenu, {} },
    { u"popupsubmenu_pane", kSkinTypePopupMenu, {} },
    { u"bubble_pane", kSkinTypeCtrl, { { u"img_bubble_bg", kSkinTypeImage }, { u"txt_helpstring", kSkinTypeText } } },
    { u"bubbleinfo_pane", kSkinTypeCtrl, { { u"txt_userinfo", kSkinTypeText } } },
    { u"login_pane", kSkinTypePane,
        { { u"edit_id", kSkinTypeEdit }, { u"edit_pwd", kSkinTypeEdit }, { u"chk_save_id", kSkinTypeCheck },
            { u"chk_auto_login", kSkinTypeCheck }, { u"btn_login", kSkinTypeButton }, { u"btn_close", kSkinTypeButton },
            { u"btn_minimize", kSkinTypeButton }, { u"btn_findid", kSkinTypeButton },
            { u"btn_findpwd", kSkinTypeButton }, { u"btn_register", kSkinTypeButton } } },
    { u"main_pane", kSkinTypePane,
        { { u"btn_close", kSkinTypeButton }, { u"btn_minimize", kSkinTypeButton }, { u"btn_play", kSkinTypeButton },
            { u"btn_login", kSkinTypeButton }, { u"btn_msg", kSkinTypeButton }, { u"btn_info", kSkinTypeButton },
            { u"btn_clan", kSkinTypeButton }, { u"img_vert_msg", kSkinTypeImage }, { u"img_vert_clan", kSkinTypeImage },
            { u"btn_gamehome", kSkinTypeLink }, { u"img_on", kSkinTypeImage }, { u"img_num1", kSkinTypeAniImage },
            { u"img_num2", kSkinTypeAniImage }, { u"img_num3", kSkinTypeAniImage }, { u"img_num_k", kSkinTypeAniImage },
            { u"img_num_tk", kSkinTypeAniImage }, { u"txt_IPAddress", kSkinTypeText },
            { u"txt_version", kSkinTypeText }, { u"anc_top_offset", kSkinTypeGuide }, { u"img_frame", kSkinTypeImage },
            // The game selector keeps the base control's type.
            { u"txt_panel", kSkinTypeInfoPanel }, { u"game_select", kSkinTypeCtrl } } },
    { u"news_pane", kSkinTypePane,
        { { u"btn_minimize", kSkinTypeButton }, { u"btn_close", kSkinTypeButton },
            { u"chk_no_remind", kSkinTypeCheck } } },
    // The friend list, its guild tab included.
    { u"friendlist", kSkinTypeCtrl,
        { { u"btn_tab_friends", kSkinTypeButton }, { u"btn_tab_guild", kSkinTypeButton },
            { u"img_btn_guild_disabled", kSkinTypeAniImage }, { u"chk_sortstatus", kSkinTypeCheck },
            { u"chk_sortgroup", kSkinTypeCheck }, { u"btn_adduser", kSkinTypeButton },
            { u"btn_addgroup", kSkinTypeButton }, { u"my_status", kSkinTypeMyStatus },
            { u"my_status.txt_nickname", kSkinTypeText }, { u"my_status.txt_status", kSkinTypeText },
            { u"my_status.lvl_mylevel", kSkinTypeSpriteIcon }, { u"my_status.btn_status", kSkinTypeButton },
            { u"my_status.btn_character", kSkinTypeButton }, { u"content_friend_pane", kSkinTypeScroll },
            { u"content_friend_pane.inner_content", kSkinTypeStack }, { u"content_guild_pane", kSkinTypeCtrl },
            { u"content_guild_pane.content_guild_memberlist", kSkinTypeScroll },
            { u"content_guild_pane.content_guild_memberList.inner_content", kSkinTypeStack },
            { u"content_guild_pane.content_guild_memberList.txt_helpstring", kSkinTypeText },
            { u"content_guild_pane.guildname_text", kSkinTypeText },
            { u"content_guild_pane.btn_guildselect", kSkinTypeButton },
            { u"content_guild_pane.btn_guildhome", kSkinTypeButton },
            { u"content_guild_pane.btn_guildmain", kSkinTypeButton },
            { u"content_guild_pane.btn_joinchat", kSkinTypeButton }, { u"content_noguild_pane", kSkinTypeCtrl },
            { u"content_noguild_pane.content_noguild", kSkinTypeScroll }, { u"img_friendlist_bg", kSkinTypeImage },
            { u"img_friendlist_bg_up", kSkinTypeImage }, { u"grip_vert_bottom", kSkinTypeGrip },
            { u"grip_vert_top", kSkinTypeGrip }, { u"anc_top_offset", kSkinTypeGuide },
            { u"anc_bottom_offset", kSkinTypeGuide } } },
    { u"control_panel", kSkinTypeControlBar,
        { { u"img_controlbg_over", kSkinTypeImage }, { u"img_controlbg_clicked", kSkinTypeAniImage },
            { u"btn_left", kSkinTypeButton }, { u"btn_right", kSkinTypeButton }, { u"btn_config", kSkinTypeButton },
            { u"btn_UserList", kSkinTypeButton } } },
    { u"member_panel", kSkinTypeMemberPanel,
        { { u"txt_members", kSkinTypeText }, { u"btn_up", kSkinTypeButton }, { u"btn_down", kSkinTypeButton } } },
    // Rows of the block, receiver and rejected-sender lists.
    { u"template_blockitem", kSkinTypeListItem, { { u"column0", kSkinTypeText } } },
    { u"template_receiveritem", kSkinTypeListItem, { { u"column0", kSkinTypeCheck }, { u"column1", kSkinTypeText } } },
    { u"template_rejectlistitem2", kSkinTypeListItem,
        { { u"column0", kSkinTypeCheck }, { u"column1", kSkinTypeText }, { u"column2", kSkinTypeText },
            { u"column3", kSkinTypeText } } },
    { u"recvnote_pane", kSkinTypePane,
        { { u"txt_fromid", kSkinTypeText }, { u"txt_toid", kSkinTypeText },
            { u"note_webbrowser", kSkinTypeNoteWebBrowser }, { u"txt_caption", kSkinTypeText },
            { u"img_textbar_fromid1", kSkinTypeImage }, { u"img_textbar_fromid2", kSkinTypeImage },
            { u"img_textbar_fromid3", kSkinTypeImage }, { u"btn_info", kSkinTypeButton },
            { u"btn_noteblock", kSkinTypeButton }, { u"btn_accuse", kSkinTypeButton },
            { u"btn_replynote", kSkinTypeButton }, { u"btn_punishment", kSkinTypeButton },
            { u"btn_guildhome1", kSkinTypeButton }, { u"btn_guildhome2", kSkinTypeButton },
            { u"btn_close", kSkinTypeButton }, { u"btn_cancel", kSkinTypeButton }, { u"btn_minimize", kSkinTypeButton },
            { u"btn_savenote", kSkinTypeButton }, { u"btn_deletenote", kSkinTypeButton },
            { u"btn_forwardnote", kSkinTypeButton }, { u"grip_nwse", kSkinTypeGrip } } },
    // The note box: its pages' controls are looked up inside the pages.
    { u"notebox_pane", kSkinTypePane,
        { { u"pane_notebox", kSkinTypeCtrl }, { u"pane_noteconfig", kSkinTypeCtrl },
            { u"btn_tempnotebox_recv", kSkinTypeButton }, { u"btn_tempnotebox_recv_selected", kSkinTypeButton },
            { u"btn_tempnotebox_send", kSkinTypeButton }, { u"btn_tempnotebox_send_selected", kSkinTypeButton },
            { u"btn_permnotebox", kSkinTypeButton }, { u"btn_permbox_selected", kSkinTypeButton },
            { u"btn_rejected", kSkinTypeButton }, { u"btn_rejected_selected", kSkinTypeButton },
            { u"icon_dot_blue1", kSkinTypeImage }, { u"icon_dot_gray4", kSkinTypeImage },
            { u"btn_sendnote", kSkinTypeButton }, { u"btn_close", kSkinTypeButton },
            { u"btn_minimize", kSkinTypeButton }, { u"pane_notebox.list_note", kSkinTypeList },
            { u"pane_notebox.list_note.list_title", kSkinTypeListHeader },
            { u"pane_notebox.list_note.list_title.head0", kSkinTypeCheck },
            { u"pane_notebox.list_note.list_scroll.inner_content", kSkinTypeListContent },
            { u"pane_notebox.txt_boxname", kSkinTypeText }, { u"pane_notebox.txt_notecount", kSkinTypeText },
            { u"pane_notebox.txt_fromid", kSkinTypeText }, { u"pane_notebox.txt_toid", kSkinTypeText },
            { u"pane_notebox.txt_timestamp", kSkinTypeText }, { u"pane_notebox.txt_type", kSkinTypeText },
            { u"pane_notebox.note_webbrowser", kSkinTypeNoteWebBrowser },
            { u"pane_notebox.btn_save_selected", kSkinTypeButton },
            { u"pane_notebox.btn_delete_selected", kSkinTypeButton }, { u"pane_notebox.btn_reply", kSkinTypeButton },
            { u"pane_notebox.btn_forward", kSkinTypeButton }, { u"pane_notebox.btn_accuse", kSkinTypeButton },
            { u"pane_notebox.btn_guildhome", kSkinTypeButton }, { u"pane_notebox.btn_punishment", kSkinTypeButton },
            { u"pane_notebox.btn_camp", kSkinTypeButton }, { u"pane_notebox.btn_newnote", kSkinTypeButton },
            { u"pane_notebox.btn_resend", kSkinTypeButton }, { u"pane_notebox.btn_save", kSkinTypeButton },
            { u"pane_notebox.btn_delete", kSkinTypeButton }, { u"pane_noteconfig.list_rejected", kSkinTypeList },
            { u"pane_noteconfig.list_rejected.list_title.head0", kSkinTypeCheck },
            { u"pane_noteconfig.txt_rejectcount", kSkinTypeText }, { u"pane_noteconfig.txt_selectgame", kSkinTypeText },
            { u"pane_noteconfig.btn_down_game", kSkinTypeButton }, { u"pane_noteconfig.edit_id", kSkinTypeEdit },
            { u"pane_noteconfig.edit_memo", kSkinTypeEdit }, { u"pane_noteconfig.btn_reject", kSkinTypeButton },
            { u"pane_noteconfig.btn_remove", kSkinTypeButton } } },
    { u"sendnote_pane", kSkinTypePane,
        { { u"edit_note", kSkinTypeNoteEdit }, { u"txt_fromid", kSkinTypeText }, { u"txt_toid", kSkinTypeText },
            { u"txt_caption", kSkinTypeText }, { u"txt_length", kSkinTypeText }, { u"btn_sent", kSkinTypeButton },
            { u"btn_recv", kSkinTypeButton }, { u"btn_sendnote", kSkinTypeButton }, { u"btn_close", kSkinTypeButton },
            { u"btn_cancel", kSkinTypeButton }, { u"btn_minimize", kSkinTypeButton } } },
    { u"template_noteitem", kSkinTypeListItem,
        { { u"column0", kSkinTypeCheck }, { u"column1", kSkinTypeText }, { u"column2", kSkinTypeText },
            { u"column3", kSkinTypeText } } },
    // The extra dialogs.
    { u"addfriend_pane", kSkinTypePane,
        { { u"txt_toid", kSkinTypeText }, { u"edit_toid", kSkinTypeEdit }, { u"edit_msg", kSkinTypeEdit },
            { u"txt_servername", kSkinTypeText }, { u"btn_down_servername", kSkinTypeButton },
            { u"btn_ok", kSkinTypeButton }, { u"btn_cancel", kSkinTypeButton }, { u"btn_close", kSkinTypeButton } } },
    { u"confirmfriend_pane", kSkinTypePane,
        { { u"txt_fromid", kSkinTypeText }, { u"txt_msg", kSkinTypeText }, { u"btn_profile", kSkinTypeButton },
            { u"btn_accept", kSkinTypeButton }, { u"btn_reject", kSkinTypeButton },
            { u"btn_close", kSkinTypeButton } } },
    { u"addgroup_pane", kSkinTypePane,
        { { u"edit_group", kSkinTypeEdit }, { u"btn_ok", kSkinTypeButton }, { u"btn_cancel", kSkinTypeButton },
            { u"btn_close", kSkinTypeButton } } },
    { u"editgroup_pane", kSkinTypePane,
        { { u"edit_group", kSkinTypeEdit }, { u"btn_ok", kSkinTypeButton }, { u"btn_cancel", kSkinTypeButton },
            { u"btn_close", kSkinTypeButton } } },
    { u"accuse_pane", kSkinTypePane,
        { { u"txt_help", kSkinTypeText }, { u"txt_evidence", kSkinTypeText }, { u"txt_accuser", kSkinTypeText },
            { u"txt_victim", kSkinTypeText }, { u"txt_time", kSkinTypeText },
            { u"rg_accuse_type", kSkinTypeRadioGroup }, { u"rg_accuse_type.chk_1", kSkinTypeRadio },
            { u"rg_accuse_type.chk_2", kSkinTypeRadio }, { u"rg_accuse_type.chk_3", kSkinTypeRadio },
            { u"rg_accuse_type.chk_4", kSkinTypeRadio }, { u"rg_accuse_type.edit_etc_type", kSkinTypeEdit },
            { u"btn_ok", kSkinTypeButton }, { u"btn_cancel", kSkinTypeButton }, { u"btn_close", kSkinTypeButton } } },
    { u"accuse_note_pane", kSkinTypePane,
        { { u"txt_help", kSkinTypeText }, { u"txt_evidence", kSkinTypeText }, { u"txt_accuser", kSkinTypeText },
            { u"txt_victim", kSkinTypeText }, { u"txt_time", kSkinTypeText },
            { u"rg_accuse_type", kSkinTypeRadioGroup }, { u"rg_accuse_type.chk_1", kSkinTypeRadio },
            { u"rg_accuse_type.chk_2", kSkinTypeRadio }, { u"rg_accuse_type.chk_3", kSkinTypeRadio },
            { u"rg_accuse_type.chk_4", kSkinTypeRadio }, { u"rg_accuse_type.edit_etc_type", kSkinTypeEdit },
            { u"btn_ok", kSkinTypeButton }, { u"btn_cancel", kSkinTypeButton }, { u"btn_close", kSkinTypeButton } } },
    { u"about_pane", kSkinTypePane,
        { { u"txt_version", kSkinTypeText }, { u"btn_ok", kSkinTypeButton }, { u"btn_close", kSkinTypeButton } } },
    // The file transfer windows and their rows.
    { u"recvfile_pane", kSkinTypePane,
        { { u"list_file", kSkinTypeList }, { u"list_file.list_scroll.inner_content", kSkinTypeListContent },
            { u"txt_fromid", kSkinTypeText }, { u"edit_recvfolder", kSkinTypeEdit },
            { u"chk_autoclose", kSkinTypeCheck }, { u"btn_close", kSkinTypeButton },
            { u"btn_minimize", kSkinTypeButton }, { u"btn_changefolder", kSkinTypeButton },
            { u"btn_openfolder", kSkinTypeButton }, { u"btn_removegetcompleted", kSkinTypeButton },
            { u"btn_cancelall", kSkinTypeButton }, { u"btn_recvall", kSkinTypeButton } } },
    { u"sendfile_pane", kSkinTypePane,
        { { u"list_file", kSkinTypeList }, { u"list_file.list_scroll.inner_content", kSkinTypeListContent },
            { u"txt_fromid", kSkinTypeText }, { u"chk_autoclose", kSkinTypeCheck }, { u"btn_close", kSkinTypeButton },
            { u"btn_minimize", kSkinTypeButton }, { u"btn_addfile", kSkinTypeButton },
            { u"btn_removesendcompleted", kSkinTypeButton }, { u"btn_cancelall", kSkinTypeButton } } },
    { u"template_fileitem", kSkinTypeListItem,
        { { u"column0", kSkinTypeText }, { u"column1", kSkinTypeText }, { u"slash", kSkinTypeText },
            { u"column2", kSkinTypeProgress }, { u"btn_filerecvtext", kSkinTypeButton },
            { u"btn_fileopentext", kSkinTypeButton }, { u"btn_filecanceltext", kSkinTypeButton },
            { u"btn_filerejecttext", kSkinTypeButton } } },
    // The pickers.
    { u"selectfriend_pane", kSkinTypePane,
        { { u"txt_gamename", kSkinTypeText }, { u"content_friend_pane", kSkinTypeScroll },
            { u"content_friend_pane.inner_content", kSkinTypeStack }, { u"btn_ok", kSkinTypeButton },
            { u"btn_cancel", kSkinTypeButton }, { u"btn_close", kSkinTypeButton } } },
    { u"selectreceiver_pane", kSkinTypePane,
        { { u"content_friend_pane.inner_content", kSkinTypeStack },
            { u"content_guild_pane.inner_content", kSkinTypeStack },
            { u"content_guild_pane.txt_helpstring", kSkinTypeText }, { u"list_selected", kSkinTypeList },
            { u"list_selected.list_scroll.inner_content", kSkinTypeListContent }, { u"txt_servername", kSkinTypeText },
            { u"btn_down_servername", kSkinTypeButton }, { u"edit_nickname", kSkinTypeEdit },
            { u"btn_add_input", kSkinTypeButton }, { u"btn_add_selected", kSkinTypeButton },
            { u"btn_tab_friend", kSkinTypeButton }, { u"btn_tab_guild", kSkinTypeButton },
            { u"btn_delete_selected", kSkinTypeButton }, { u"btn_delete_all", kSkinTypeButton },
            { u"btn_ok", kSkinTypeButton }, { u"btn_cancel", kSkinTypeButton }, { u"btn_close", kSkinTypeButton } } },
    { u"selectmycharacter_pane", kSkinTypePane,
        { { u"txt_game", kSkinTypeText }, { u"txt_character", kSkinTypeText }, { u"btn_down_game", kSkinTypeButton },
            { u"btn_down_character", kSkinTypeButton }, { u"btn_confirm", kSkinTypeButton },
            { u"btn_close", kSkinTypeButton }, { u"btn_close2", kSkinTypeButton } } },
    { u"selectserver_legend_pane", kSkinTypePane,
        { { u"btn_edition1", kSkinTypeButton }, { u"btn_edition2", kSkinTypeButton },
            { u"btn_close", kSkinTypeButton } } },
    { u"chat_pane", kSkinTypePane,
        { { u"chat_webbrowser", kSkinTypeChatWebBrowser }, { u"edit_chat", kSkinTypeChatEdit },
            { u"txt_status", kSkinTypeText }, { u"txt_opponent", kSkinTypeText }, { u"rgn_member", kSkinTypeRect },
            { u"member_panel", kSkinTypeMemberPanel }, { u"member_panel.txt_members", kSkinTypeText },
            { u"btn_close", kSkinTypeButton }, { u"btn_minimize", kSkinTypeButton }, { u"btn_report", kSkinTypeButton },
            { u"btn_sendmsg", kSkinTypeButton }, { u"btn_file", kSkinTypeButton }, { u"btn_invite", kSkinTypeButton },
            { u"btn_font", kSkinTypeButton }, { u"btn_emoticon", kSkinTypeButton }, { u"grip_nwse", kSkinTypeGrip } } },
    // The guild chat room and the clan chat share theirs.
    { u"guildchat_pane", kSkinTypePane,
        { { u"guildchat_webbrowser", kSkinTypeChatWebBrowser }, { u"edit_chat", kSkinTypeChatEdit },
            { u"txt_status", kSkinTypeText }, { u"txt_opponent", kSkinTypeText }, { u"rgn_member", kSkinTypeRect },
            { u"member_panel", kSkinTypeMemberPanel }, { u"member_panel.txt_members", kSkinTypeText },
            { u"btn_close", kSkinTypeButton }, { u"btn_minimize", kSkinTypeButton },
            { u"btn_sendmsg", kSkinTypeButton }, { u"btn_font", kSkinTypeButton }, { u"btn_eraser", kSkinTypeButton },
            { u"btn_save", kSkinTypeButton }, { u"btn_emoticon", kSkinTypeButton }, { u"grip_nwse", kSkinTypeGrip } } },
    // The settings window: its pages' controls are looked up inside the pages.
    { u"config_pane", kSkinTypePane,
        { { u"pane_default", kSkinTypeCtrl }, { u"pane_privacy", kSkinTypeCtrl }, { u"pane_block", kSkinTypeCtrl },
            { u"pane_recvsetting", kSkinTypeCtrl }, { u"pane_savesetting", kSkinTypeCtrl },
            { u"pane_alarm", kSkinTypeCtrl }, { u"pane_offline", kSkinTypeCtrl }, { u"btn_default", kSkinTypeButton },
            { u"btn_privacy", kSkinTypeButton }, { u"btn_block", kSkinTypeButton },
            { u"btn_recvsetting", kSkinTypeButton }, { u"btn_savesetting", kSkinTypeButton },
            { u"btn_alarm", kSkinTypeButton }, { u"btn_default_selected", kSkinTypeAniImage },
            { u"btn_alarm_selected", kSkinTypeAniImage }, { u"btn_ok", kSkinTypeButton },
            { u"btn_close", kSkinTypeButton }, { u"pane_default.chk_autoaway", kSkinTypeCheck },
            { u"pane_default.edit_awaytime", kSkinTypeEdit }, { u"pane_default.txt_minute", kSkinTypeText },
            { u"pane_privacy.rg_name", kSkinTypeRadioGroup }, { u"pane_privacy.rg_tel", kSkinTypeRadioGroup },
            { u"pane_privacy.btn_apply_privacysetting", kSkinTypeButton }, { u"pane_block.list_allow", kSkinTypeList },
            { u"pane_block.list_block", kSkinTypeList }, { u"pane_block.btn_addtoblock", kSkinTypeButton },
            { u"pane_block.btn_deletefromblock", kSkinTypeButton },
            { u"pane_recvsetting.rg_note", kSkinTypeRadioGroup },
            { u"pane_recvsetting.rg_gameinvite", kSkinTypeRadioGroup },
            { u"pane_recvsetting.chk_friendrequest", kSkinTypeCheck },
            { u"pane_savesetting.edit_recvfolder", kSkinTypeEdit },
            { u"pane_savesetting.edit_histfolder", kSkinTypeEdit },
            { u"pane_savesetting.btn_change_recvfolder", kSkinTypeButton },
            { u"pane_savesetting.btn_change_histfolder", kSkinTypeButton },
            { u"pane_savesetting.img_rarrow_chathistory", kSkinTypeImage },
            { u"pane_savesetting.txt_chathistory", kSkinTypeText }, { u"pane_alarm.chk_login_msg", kSkinTypeCheck },
            { u"pane_alarm.chk_gift_sound", kSkinTypeCheck }, { u"pane_alarm.btn_play_login", kSkinTypeButton },
            { u"pane_alarm.btn_play_gift", kSkinTypeButton } } },
    { u"toast_game_pane", kSkinTypePane,
        { { u"img_panel_bg", kSkinTypeImage }, { u"img_panel_bg.txt_name", kSkinTypeText },
            { u"img_panel_bg.txt_line1", kSkinTypeText }, { u"img_panel_bg.txt_line2", kSkinTypeText },
            { u"img_panel_bg.txt_line3", kSkinTypeText }, { u"img_panel_bg.rgn_icon_image", kSkinTypeCtrl },
            { u"rgn_game_image", kSkinTypeCtrl }, { u"btn_close", kSkinTypeButton },
            { u"btn_setting", kSkinTypeButton } } },
    { u"toast_ad_pane", kSkinTypePane,
        { { u"img_panel_bg", kSkinTypeImage }, { u"img_panel_bg.rgn_ad_image", kSkinTypeCtrl },
            { u"btn_close", kSkinTypeButton }, { u"btn_close_event", kSkinTypeButton } } },
    // The game selector keeps the base control's type.
    { u"gameselect_pane", kSkinTypePane,
        { { u"game_select", kSkinTypeCtrl }, { u"btn_left", kSkinTypeButton }, { u"btn_right", kSkinTypeButton } } },
};

// The package the program loads, and a screen to build windows on.
class ShippedSkin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The controls of the layers above the skin engine, as the program registers them.
        RegisterConversationControls();
        RegisterPortalControls();
        RegisterMainWindow();
        ASSERT_EQ(CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string()), 1)
            << zqtest::SkinPackagePath();
        std::filesystem::create_directories(SnapshotFolder());
    }
    void TearDown() override { CSkinResourceManager::GetInstance()->Clear(); }

    static std::filesystem::path SnapshotFolder() { return zqtest::BuildDir() / "skin_snapshots"; }

    // Looks the controls of a template up the way its code does; every miss is recorded.
    static void LookUp(CSkinCtrl& root, const TemplateUse& use, std::vector<std::string>& misses)
    {
        for (const Lookup& lookup : use.lookups) {
            const std::string where = os::Utf16ToUtf8(use.name) + ": " + os::Utf16ToUtf8(lookup.path);
            CSkinCtrl* at = &root;
            std::u16string_view path = lookup.path;
            while (at && !path.empty()) {
                const size_t dot = std::min(path.find(u'.'), path.size());
                at = at->FindChild(path.substr(0, dot));
                path.remove_prefix(std::min(dot + 1, path.size()));
            }
            if (!at)
                misses.push_back(where + " not found");
            else if (static_cast<uint32_t>(at->GetType()) != lookup.type)
                misses.push_back(where + " has type " + std::to_string(at->GetType()) + ", the code expects "
                    + std::to_string(lookup.type));
        }
    }

    // Everything the template asks for was built: each element of a type whose control
    // is registered became a control of the type that control gives itself (an unknown
    // type, a missing picture or a refused element would leave it out), each edge
    // resolved, each image that names a picture has one.
    static void CheckBuilt(
        CSkinElement& element, CSkinCtrl& control, const std::string& path, std::vector<std::string>& faults)
    {
        CSkinAnchor* edges[]
            = { &control.LeftAnchor(), &control.RightAnchor(), &control.TopAnchor(), &control.BottomAnchor() };
        for (CSkinAnchor* edge : edges)
            if (edge->GetKind() == CSkinAnchor::kNone)
                faults.push_back(path + ": an anchor did not resolve");
        if (auto* guide = dynamic_cast<CSkinGuideCtrl*>(&control))
            if (guide->GuideAnchor().GetKind() == CSkinAnchor::kNone)
                faults.push_back(path + ": the guide's anchor did not resolve");
        if (auto* image = dynamic_cast<CSkinImageCtrl*>(&control); image && !image->GetImage()) {
            auto& imageElement = static_cast<CSkinImageElement&>(element);
            if (!imageElement.m_sharedImage.empty() || !imageElement.m_imageFile.empty())
                faults.push_back(path + ": no picture");
        }
        size_t expected = 0;
        for (const auto& child : element.Children()) {
            if (!FindSkinControl(child->ClassType()))
                continue; // its control does not exist yet
            ++expected;
            if (child->m_name.empty())
                continue;
            const std::string childPath = path + "." + os::Utf16ToUtf8(child->m_name);
            CSkinCtrl* built = control.FindChild(child->m_name);
            if (!built)
                faults.push_back(childPath + ": not built");
            else if (built->GetType() != FindSkinControl(child->ClassType())()->GetType())
                faults.push_back(childPath + ": built as type " + std::to_string(built->GetType()));
            else
                CheckBuilt(*child, *built, childPath, faults);
        }
        if (control.Children().size() < expected)
            faults.push_back(path + ": " + std::to_string(control.Children().size()) + " of " + std::to_string(expected)
                + " children built");
    }

    // The control's first look over a light desktop, as PNG under the build tree.
    static os::Bitmap Snapshot(CSkinCtrl& control, const std::string& name)
    {
        const std::unique_ptr<os::Bitmap> look = control.CreateDragImage();
        constexpr int kPad = 24;
        os::Bitmap shot(look->Width() + 2 * kPad, look->Height() + 2 * kPad);
        {
            os::Graphics graphics(shot);
            graphics.Clear(0xFFDFE4EA);
            graphics.DrawImage(*look, kPad, kPad);
        }
        EXPECT_TRUE(shot.SavePng(SnapshotFolder() / (name + ".png")));
        return std::move(*look);
    }
};

// A window of the given size on the headless screen, with a layered view whose host
// the templates are built under.
struct Window {
    explicit Window(os::Rect rect)
        : window(view, rect, true)
    {
    }
    void Resize(int width, int height)
    {
        os::MoveWindow(window.frame, { 100, 100, 100 + width, 100 + height });
        os::MoveWindow(window.view, { 0, 0, width, height });
    }

    skintest::Screen screen;
    CSkinAlphaView view;
    skintest::ViewWindow window;
};

// The control a template's root builds; null when its type has no control yet.
std::unique_ptr<CSkinCtrl> NewRootControl(uint32_t type)
{
    const SkinControlFactory factory = FindSkinControl(type);
    return factory ? factory() : nullptr;
}

TEST_F(ShippedSkin, LoadsWithEverySharedPicture)
{
    CSkinResourceManager& manager = *CSkinResourceManager::GetInstance();
    CSkinElement* shared = manager.FindTemplate(u"share_resource");
    ASSERT_NE(shared, nullptr);
    ASSERT_FALSE(shared->Children().empty());
    for (const auto& child : shared->Children()) {
        SCOPED_TRACE(os::Utf16ToUtf8(child->m_name));
        auto* image = dynamic_cast<CSkinImageCtrl*>(manager.FindSharedResource(child->m_name.c_str()));
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image->GetImage(), nullptr);
    }
    // What the code takes from the shared resources by name.
    for (const Lookup& lookup : kTemplateUses[0].lookups) {
        const CSkinCtrl* found = manager.FindSharedResource(lookup.path);
        ASSERT_NE(found, nullptr) << os::Utf16ToUtf8(lookup.path);
        EXPECT_EQ(static_cast<uint32_t>(found->GetType()), lookup.type) << os::Utf16ToUtf8(lookup.path);
    }
}

// Each game's toast pictures, as its descriptor names them: the band of every game and
// the portal, the start mark of every game.
TEST_F(ShippedSkin, HoldsEveryGamesToastPictures)
{
    const CRZGameDescriptorRegistry& games = CRZGameDescriptorRegistry::GetInstance();
    size_t checked = 0;
    for (const RZCatalogueRow& row : GetRZGameCatalogue()) {
        if (!games.IsRegistered(row.code))
            continue;
        for (int key : { int { kGameToastImage }, int { kGameStartImage } }) {
            const char16_t* name = games.GetResourceName(row.code, key);
            if (!name)
                continue; // the portal starts no game
            EXPECT_NE(CSkinResourceManager::GetInstance()->FindSharedResource(name), nullptr) << os::Utf16ToUtf8(name);
            ++checked;
        }
    }
    EXPECT_GT(checked, 20u) << "every game of the selector, and the portal";
}

// Every template the program's code names (a "..._pane" or "share_resource" literal
// outside the tests and comments) and every template of the table is in the package, with the type
// the code builds.
TEST_F(ShippedSkin, HoldsEveryTemplateTheCodeNames)
{
    const std::regex literal(R"(u"([a-z0-9_]+_pane|share_resource)\")");
    std::set<std::string> named;
    for (const char* folder :
        { "os", "stream", "protocol", "core", "client", "platform", "skin", "shell", "portal", "views" }) {
        const std::filesystem::path root = zqtest::SourceDir() / folder;
        if (!std::filesystem::exists(root))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const std::string path = entry.path().string();
            if (!entry.is_regular_file() || path.find("/tests/") != std::string::npos
                || path.find("/fuzz/") != std::string::npos || path.find("/bench/") != std::string::npos)
                continue;
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")
                continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                // Examples in comments name templates nobody builds.
                line = line.substr(0, line.find("//"));
                for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it)
                    named.insert((*it)[1]);
            }
        }
    }
    // The scan itself works: the skin engine names the bubble's templates.
    EXPECT_TRUE(named.contains("bubble_pane"));
    for (const TemplateUse& use : kTemplateUses)
        named.insert(os::Utf16ToUtf8(use.name));

    CSkinResourceManager& manager = *CSkinResourceManager::GetInstance();
    for (const std::string& name : named)
        EXPECT_NE(manager.FindTemplate(os::Utf8ToUtf16(name)), nullptr) << name;
    for (const TemplateUse& use : kTemplateUses) {
        if (CSkinElement* element = manager.FindTemplate(use.name)) {
            EXPECT_EQ(element->ClassType(), use.type) << os::Utf16ToUtf8(use.name);
        }
    }
}

// Each template builds on the headless display into a window of its size with nothing
// left out, its code finds every control it looks up, and its first look is written as
// a PNG under the build tree. Templates whose root control does not exist yet are
// skipped, and so are elements whose control does not exist yet: the check tightens by
// itself as controls are registered.
TEST_F(ShippedSkin, EveryTemplateBuildsAndHoldsWhatItsCodeLooksUp)
{
    CSkinResourceManager& manager = *CSkinResourceManager::GetInstance();
    std::vector<std::string> faults;
    std::vector<std::string> misses;
    int built = 0;
    for (const auto& element : manager.GetTemplateRoot()->Children()) {
        const std::string name = os::Utf16ToUtf8(element->m_name);
        std::unique_ptr<CSkinCtrl> control = NewRootControl(element->ClassType());
        if (!control || element->m_name == u"share_resource")
            continue;
        SCOPED_TRACE(name);
        int width = 240;
        int height = 120;
        if (auto* pane = dynamic_cast<CSkinPaneElement*>(element.get())) {
            width = pane->m_windowWidth;
            height = pane->m_windowHeight;
        }
        Window window({ 100, 100, 100 + width, 100 + height });
        CSkinCtrl* root = CSkinCtrl::CreateFromTemplate(window.view.Host(), std::move(control), element->m_name);
        ASSERT_NE(root, nullptr);
        CheckBuilt(*element, *root, name, faults);
        for (const TemplateUse& use : kTemplateUses)
            if (use.name == element->m_name)
                LookUp(*root, use, misses);
        Snapshot(*root, name);
        root->Destroy();
        ++built;
    }
    EXPECT_EQ(faults, std::vector<std::string> {});
    EXPECT_EQ(misses, std::vector<std::string> {});
    // At least the message box and the two bubbles are built today.
    EXPECT_GE(built, 3);
    // Every picture the windows show could be read: the user is never told the package
    // we ship is damaged.
    EXPECT_FALSE(manager.IsDamaged());
}

// The message box as its view shows it: sized to its message (text size plus 100 by
// 150), a question with OK and Cancel side by side, a notice with OK alone, centred.
TEST_F(ShippedSkin, MessageBoxFitsItsMessageAndCentresItsButtons)
{
    constexpr os::Argb kAccent = 0xFF1596D1;
    for (const bool notice : { false, true }) {
        SCOPED_TRACE(notice ? "notice" : "question");
        Window window({ 100, 100, 440, 280 });
        CSkinPane* pane
            = CSkinCtrl::CreateFromTemplate(window.view.Host(), std::make_unique<CSkinPane>(), u"messagebox_pane");
        ASSERT_NE(pane, nullptr);
        auto* text = pane->FindChild<CSkinTextCtrl>(u"txt_content");
        ASSERT_NE(text, nullptr);
        text->SetText(
            notice ? u"친구 신청을 보냈습니다." : u"대화 기록을 모두 지울까요?\n지운 기록은 되돌릴 수 없습니다.",
            SkinRepaint::Later);
        int32_t textWidth = 0;
        int32_t textHeight = 0;
        text->MeasureText(textWidth, textHeight, 0);
        const int width = textWidth + 100;
        const int height = textHeight + 150;
        window.Resize(width, height);
        ASSERT_EQ(pane->GetRect(), (CSkinRect { 0, 0, width, height }));

        CSkinCtrl* ok = pane->FindChild(u"btn_ok");
        CSkinCtrl* cancel = pane->FindChild(u"btn_cancel");
        auto* middle = pane->FindChild<CSkinGuideCtrl>(u"middle_anchor");
        ASSERT_TRUE(ok && cancel && middle);
        const int32_t mid = middle->GuideAnchor().GetValue();
        EXPECT_EQ(mid, (width - 1) / 2);
        if (notice) {
            cancel->SetFlag(kSkinVisible, SkinFlagState::Clear);
            ok->LeftAnchor().SetRelative(-23, &middle->GuideAnchor());
        }
        // The text has room, with what it needs to spare, inside the card.
        const CSkinRect content = text->GetRect();
        EXPECT_GE(content.width, textWidth);
        EXPECT_GE(content.height, textHeight);

        const os::Bitmap look = Snapshot(*pane, notice ? "messagebox_pane.notice" : "messagebox_pane.question");
        const CSkinRect okRect = ok->GetRect();
        EXPECT_EQ(okRect.width, 46);
        EXPECT_EQ(look.ColorAt(okRect.x + 3, okRect.y + okRect.height / 2), kAccent);
        if (notice) {
            EXPECT_EQ(okRect.x + okRect.width / 2, mid);
        } else {
            const CSkinRect cancelRect = cancel->GetRect();
            EXPECT_EQ(mid - (okRect.x + okRect.width - 1), cancelRect.x - mid); // around the middle
            EXPECT_EQ(look.ColorAt(cancelRect.x + 3, cancelRect.y + cancelRect.height / 2), 0xFFFFFFFFu);
        }
        // A white card over a light footer, in a soft transparent shadow.
        EXPECT_EQ(look.ColorAt(width / 2, 40), 0xFFFFFFFFu);
        EXPECT_EQ(look.ColorAt(30, height - 30), 0xFFF4F6F8u);
        EXPECT_EQ(os::AlphaOf(look.ColorAt(0, 0)), 0);
        const uint8_t shadow = os::AlphaOf(look.ColorAt(width / 2, height - 10));
        EXPECT_GT(shadow, 0);
        EXPECT_LT(shadow, 0x80);
        pane->Destroy();
    }
}

// The tooltip bubbles, sized as the bubble window sizes them: the help bubble to its
// text's width plus 20 and its background's height, the information bubble to its text
// plus 30 by 20 (at least 128 by 61).
TEST_F(ShippedSkin, BubblesFitTheirText)
{
    struct Bubble {
        const char16_t* name;
        const char16_t* textName;
        const char16_t* sample;
    };
    const Bubble bubbles[] = {
        { u"bubble_pane", u"txt_helpstring", u"친구에게 쪽지 보내기" },
        { u"bubbleinfo_pane", u"txt_userinfo", u"별빛여우 (starfox)\n상태: 게임 중 · 레벨 37\n길드: 새벽바람" },
    };
    for (const Bubble& bubble : bubbles) {
        SCOPED_TRACE(os::Utf16ToUtf8(bubble.name));
        Window window({ 100, 100, 300, 200 });
        CSkinCtrl* pane = CSkinCtrl::CreateFromTemplate(window.view.Host(), std::make_unique<CSkinCtrl>(), bubble.name);
        ASSERT_NE(pane, nullptr);
        pane->SetFlag(kSkinVisible, SkinFlagState::Set);
        auto* text = pane->FindChild<CSkinTextCtrl>(bubble.textName);
        ASSERT_NE(text, nullptr);
        text->SetText(bubble.sample, SkinRepaint::Later);
        int32_t textWidth = 0;
        int32_t textHeight = 0;
        text->MeasureText(textWidth, textHeight, 0);
        int width = 0;
        int height = 0;
        if (CSkinCtrl* background = pane->FindChild(u"img_bubble_bg")) {
            width = textWidth + 20;
            height = background->GetRect().height;
        } else {
            width = textWidth >= 98 ? textWidth + 30 : 128;
            height = textHeight > 40 ? textHeight + 20 : 61;
        }
        window.Resize(width, height);
        const CSkinRect box = text->GetRect();
        EXPECT_GE(box.width, textWidth);
        EXPECT_GE(box.height, textHeight);

        const os::Bitmap look = Snapshot(*pane, os::Utf16ToUtf8(bubble.name) + ".sample");
        // A dark card under light text, in a transparent margin.
        EXPECT_EQ(look.ColorAt(5, height / 2), 0xFF27313Bu);
        EXPECT_EQ(os::AlphaOf(look.ColorAt(0, 0)), 0);
        int lightPixels = 0;
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                lightPixels += os::RedOf(look.ColorAt(x, y)) > 0xC0;
        EXPECT_GT(lightPixels, 40);
        pane->Destroy();
    }
}

// A white card, as a window's background.
class Card : public CSkinCtrl {
public:
    void Draw(os::Graphics& graphics, const CSkinRect&, const CSkinRect&, const CSkinRect&) override
    {
        const CSkinRect r = GetRect();
        graphics.FillRectangle(os::Brush(0xFFFFFFFF), os::RectF(r.x, r.y, r.width, r.height));
    }
};

// The control bar and the member panel at three widths, as their windows lay them out:
// the bar's buttons keep their place at the left over a band as wide as the window, and
// the pressed picture stands exactly where the buttons were; the members' names wrap to
// the panel's width.
// The arrow before the chat folder's title is one arrow, not a strip of steps drawn over
// the title beside it.
TEST_F(ShippedSkin, TheChatFolderArrowStaysInItsPlace)
{
    Window window({ 100, 100, 620, 540 });
    CSkinPane* pane = CSkinCtrl::CreateFromTemplate(window.view.Host(), std::make_unique<CSkinPane>(), u"config_pane");
    ASSERT_NE(pane, nullptr);
    CSkinCtrl* page = pane->FindChild(u"pane_savesetting");
    ASSERT_NE(page, nullptr);
    CSkinCtrl* arrow = page->FindChild(u"img_rarrow_chathistory");
    CSkinCtrl* title = page->FindChild(u"txt_chathistory");
    ASSERT_TRUE(arrow && title);
    EXPECT_EQ(arrow->GetRect().width, 16);
    EXPECT_LE(arrow->GetRect().x + arrow->GetRect().width, title->GetRect().x) << "the arrow ends before the title";
}

TEST_F(ShippedSkin, ControlBarAndMemberPanelFollowTheirWidth)
{
    constexpr os::Argb kBand = 0xFFF4F6F8;
    constexpr os::Argb kPressed = 0xFFE0E5EA;
    std::vector<int32_t> textHeights;
    for (const int width : { 200, 300, 460 }) {
        SCOPED_TRACE(width);
        {
            Window window({ 100, 100, 100 + width, 140 });
            auto* bar = CSkinCtrl::CreateFromTemplate(
                window.view.Host(), std::make_unique<CSkinControlBarCtrl>(), u"control_panel");
            ASSERT_NE(bar, nullptr);
            ASSERT_EQ(bar->GetRect(), (CSkinRect { 0, 0, width, 40 }));
            CSkinButtonCtrl* config = bar->GetButton(CSkinControlBarCtrl::kConfig);
            ASSERT_NE(config, nullptr);
            EXPECT_EQ(bar->GetButton(CSkinControlBarCtrl::kLeft)->GetRect().x, 8);
            const CSkinRect button = config->GetRect();
            const std::string name = "control_panel.w" + std::to_string(width);
            os::Bitmap look = Snapshot(*bar, name);
            EXPECT_EQ(look.ColorAt(width - 4, 20), kBand);
            EXPECT_EQ(look.ColorAt(button.x + 2, button.y + 14), kBand);

            // The configuration button held down.
            CSkinHostCtrl& host = window.view.Host();
            const os::LParam at = os::PackPoint(button.x + 10, button.y + 10);
            host.OnMouseMessage(os::kMsgMouseMove, 0, at);
            host.OnMouseMessage(os::kMsgLButtonDown, os::kMouseLButton, at);
            look = Snapshot(*bar, name + ".pressed");
            EXPECT_EQ(look.ColorAt(button.x + 2, button.y + 14), kPressed);
            EXPECT_EQ(look.ColorAt(width - 4, 20), 0xFFFFFFFFu); // the band lights up under the pointer
            host.OnMouseMessage(os::kMsgLButtonUp, 0, at);
            bar->Destroy();
        }
        {
            // The panel paints only inside its inset: the chat window's white card shows
            // around it.
            Window window({ 100, 100, 100 + width, 144 });
            CSkinCtrl::CreateAt(window.view.Host(), std::make_unique<Card>(), 0, 0, width, 44)
                ->SetFlag(kSkinVisible, SkinFlagState::Set);
            auto* panel = CSkinCtrl::CreateFromTemplate(
                window.view.Host(), std::make_unique<CSkinMemberPanelCtrl>(), u"member_panel");
            ASSERT_NE(panel, nullptr);
            panel->SetText(u"별빛여우 | 새벽바람 | 달빛고양이 | 푸른하늘 | 은하수 | 바람의노래 | 구름빵 | 초록별 | "
                           u"모래시계 | 봄날");
            const CSkinRect text = panel->GetTextCtrl()->GetRect();
            EXPECT_EQ(text.width, width - 40);
            textHeights.push_back(text.height);
            const os::Bitmap look = Snapshot(window.view.Host(), "member_panel.w" + std::to_string(width));
            EXPECT_EQ(look.ColorAt(12, 6), 0xFFE2F1FAu);
            // Nothing of the text passes the inset.
            for (int y = 0; y < 44; ++y) {
                EXPECT_EQ(look.ColorAt(9, y), 0xFFFFFFFFu) << y;
                if (y < 4 || y >= 40) {
                    EXPECT_EQ(look.ColorAt(width / 3, y), 0xFFFFFFFFu) << y;
                }
            }
            panel->Destroy();
        }
    }
    // Wider, the names take fewer lines.
    EXPECT_GT(textHeights.front(), textHeights.back());
}

// The owner of the sample menus.
class SampleMenuOwner : public CSkinCtrl {
public:
    void OnMenuPopup(uint32_t id, CSkinPopupMenu* menu) override
    {
        struct Row {
            int32_t kind;
            uint32_t id;
            const char16_t* text;
            int disabled;
        };
        constexpr int32_t kCommand = CSkinMenuItemCtrl::kCommand;
        constexpr int32_t kSeparator = CSkinMenuItemCtrl::kSeparator;
        static const Row kMain[] = { { kCommand, 201, u"대화하기", 0 }, { kCommand, 202, u"쪽지 보내기", 0 },
            { kCommand, 203, u"파일 보내기...", 0 }, { kSeparator, 0, nullptr, 0 },
            { CSkinMenuItemCtrl::kSubmenu, 150, u"그룹 이동", 0 }, { kCommand, 204, u"별명 바꾸기", 0 },
            { kSeparator, 0, nullptr, 0 }, { kCommand, 205, u"차단하기", 1 }, { kCommand, 206, u"친구 삭제", 0 } };
        static const Row kGroups[] = { { kCommand, 301, u"친구", 0 }, { kCommand, 302, u"길드 동료", 0 },
            { kCommand, 303, u"새 그룹 만들기", 0 } };
        for (const Row& row : id == 150 ? std::span<const Row>(kGroups) : std::span<const Row>(kMain)) {
            auto item = std::make_unique<CSkinMenuItemCtrl>();
            item->SetItem(row.kind, row.id, row.text, nullptr);
            item->SetDisabled(
                row.disabled ? CSkinMenuItemCtrl::Availability::Disabled : CSkinMenuItemCtrl::Availability::Enabled);
            menu->AddItem(std::move(item), SkinRelayout::Later);
        }
    }
};

// A menu with its submenu open, over a light desktop: dark rounded cards, white rows,
// the row under the pointer in the highlight colour, a disabled row in grey.
TEST_F(ShippedSkin, PopupMenusLookLikeMenus)
{
    skintest::Screen screen;
    CSkinView mainView;
    skintest::ViewWindow main(mainView, { 40, 40, 140, 140 }, false);
    auto* owner = CSkinCtrl::CreateAt(mainView.Host(), std::make_unique<SampleMenuOwner>(), 0, 0, 100, 100);
    CSkinPopupMenuFrame frame;
    ASSERT_TRUE(frame.Create(main.frame, { 0, 0, 10, 10 }));
    screen.shell.menus.push_back(frame.GetHandle());
    CSkinPopupMenuView& view = frame.GetView();
    view.SetOwner(owner);
    view.ShowMenu(1);
    const os::Rect size = os::GetWindowRect(frame.GetHandle());
    os::MoveWindow(frame.GetHandle(), { 200, 200, 200 + size.Width(), 200 + size.Height() });
    frame.Show();
    ASSERT_TRUE(screen.display.AdvanceTime(200));

    CSkinPopupMenu* menu = view.GetRootPane();
    ASSERT_NE(menu, nullptr);
    const auto point = [](const CSkinMenuItemCtrl* item) {
        const CSkinRect r = item->GetRect();
        return os::ClientToScreen(item->GetHost()->GetWindowHandle(), { r.x + r.width / 2, r.y + r.height / 2 });
    };
    screen.display.MouseMove(point(menu->Items()[4]));
    ASSERT_TRUE(screen.display.AdvanceTime(200));
    CSkinPopupMenuFrame* sub = menu->GetSubmenuFrame();
    ASSERT_NE(sub, nullptr);
    CSkinPopupMenu* subMenu = sub->GetView().GetSubmenuPane();
    screen.display.MouseMove(point(subMenu->Items()[1]));
    ASSERT_TRUE(screen.display.AdvanceTime(200));
    ASSERT_TRUE(os::IsWindowVisible(sub->GetHandle()));

    // Both windows' pictures over a light desktop.
    const os::Rect rootRect = os::GetWindowRect(frame.GetHandle());
    const os::Rect subRect = os::GetWindowRect(sub->GetHandle());
    const os::Rect all = rootRect.Union(subRect);
    constexpr int kPad = 24;
    os::Bitmap shot(all.Width() + 2 * kPad, all.Height() + 2 * kPad);
    {
        os::Graphics graphics(shot);
        graphics.Clear(0xFFDFE4EA);
        for (auto [host, rect] :
            { std::pair { &view.Host(), rootRect }, std::pair { &sub->GetView().Host(), subRect } }) {
            // What the layered window presents: its whole tree over nothing.
            os::Bitmap picture(rect.Width(), rect.Height());
            os::Graphics paint(picture);
            const CSkinRect own = host->GetRect();
            host->Paint(paint, own, own, own);
            graphics.DrawImage(picture, rect.left - all.left + kPad, rect.top - all.top + kPad);
        }
    }
    EXPECT_TRUE(shot.SavePng(SnapshotFolder() / "popupmenu_pane.sample.png"));

    // The hovered row of the submenu shows the highlight; the card is dark.
    const CSkinRect hovered = subMenu->Items()[1]->GetRect();
    const int ox = subRect.left - all.left + kPad;
    const int oy = subRect.top - all.top + kPad;
    EXPECT_EQ(shot.ColorAt(ox + hovered.x + 2, oy + hovered.y + 2), CSkinMenuItemCtrl::kHighlightColor);
    const CSkinRect last = menu->Items().back()->GetRect();
    EXPECT_EQ(shot.ColorAt(rootRect.left - all.left + kPad + last.x + 2, rootRect.top - all.top + kPad + last.y + 2),
        0xFF27313Bu);
    // The submenu stands beside its row, above the menu.
    EXPECT_GT(subRect.left, rootRect.left);
    EXPECT_EQ(os::TopLevelWindowsInZOrder().front(), sub->GetHandle());
}

// Runs a tool; its exit code.
int RunTool(const std::vector<std::string>& words)
{
    const pid_t pid = zqtest::StartChild(words);
    if (pid == 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::vector<uint8_t> Bytes(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(os::ReadWholeFile(path, bytes)) << path;
    return bytes;
}

// Two builds of the package from the same sources give the same bytes as the one the
// build made; dumping that package gives back the sources and the pictures, which pack
// into the same package again.
TEST(ShippedSkinTools, BuildsAreByteIdenticalAndTheDumpGivesTheSourcesBack)
{
    zqtest::TempHome home;
    const std::filesystem::path sources = zqtest::SourceDir() / "resources" / "skin";
    const std::filesystem::path description = sources / "art" / "pictures.xml";
    const std::vector<uint8_t> built = Bytes(zqtest::SkinPackagePath());
    ASSERT_FALSE(built.empty());
    for (const char* run : { "a", "b" }) {
        const std::filesystem::path pictures = home.Path() / run / "pictures";
        const std::filesystem::path package = home.Path() / run / "data.rsc";
        ASSERT_EQ(RunTool({ ZQ_SKIN_ART, description.string(), pictures.string() }), 0);
        ASSERT_EQ(RunTool({ ZQ_RSC_PACK, sources.string(), pictures.string(), package.string() }), 0);
        EXPECT_TRUE(Bytes(package) == built) << run;
    }

    const std::filesystem::path dump = home.Path() / "dump";
    ASSERT_EQ(RunTool({ ZQ_RSC_DUMP, zqtest::SkinPackagePath().string(), dump.string() }), 0);
    SkinSources committed;
    committed.ReadFolder(sources);
    SkinSources dumped;
    dumped.ReadFolder(dump);
    ASSERT_TRUE(committed.Ok() && dumped.Ok());
    ASSERT_EQ(dumped.Templates().size(), committed.Templates().size());
    for (size_t i = 0; i < committed.Templates().size(); ++i) {
        std::string where;
        EXPECT_TRUE(SameSkinTree(*committed.Templates()[i], *dumped.Templates()[i], where)) << where;
    }
    for (const std::u16string& picture : committed.NamedPictures()) {
        const std::string name = os::Utf16ToUtf8(picture);
        EXPECT_TRUE(Bytes(dump / "pictures" / name) == Bytes(home.Path() / "a" / "pictures" / name)) << name;
    }
    const SkinPackResult again = PackSkin(dump, dump / "pictures");
    EXPECT_EQ(again.errors, std::vector<std::string> {});
    EXPECT_TRUE(again.package == built);
}

} // namespace
