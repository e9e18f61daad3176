#pragma once

// The two contents of a file transfer window: the receive pane ("recvfile_pane") of a
// download session and the send pane ("sendfile_pane") of an upload session. Each owns
// its session, has the view's window hear the session's events, shows the partner and
// the session's status, lists the session's files (one CRZFileItemCtrl per file event,
// refreshed every second while connected), cancels and removes files, and closes the
// session when it goes. The receive pane also keeps the download folder; the send pane
// adds files from the file chooser or dropped on its list.

#include "client/session.h"
#include "skin/pane.h"
#include "stream/records/session_records.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CRZFileItemCtrl;
class CSkinListCtrl;

// What the twins share; each side names its states and buttons.
class CRZFilePane : public CSkinPane {
public:
    static constexpr uint32_t kRefreshTimerValue = 100;
    static constexpr uint32_t kRefreshIntervalMs = 1000;
    static constexpr size_t kMaxFiles = 64;

    ~CRZFilePane() override;

    // The states that count for each rule of the side.
    struct Rules {
        uint32_t finished;
        std::vector<uint32_t> removable;
        std::vector<uint32_t> active;
        std::vector<uint32_t> waiting;
        std::vector<uint32_t> cancelledByCancelAll;
        std::vector<uint32_t> cancelledOnClose;
        const char16_t* removeButton;
    };

    // Names the session and has the view's window hear its events.
    virtual void SetSerialKey(uint32_t key);
    uint32_t GetSerialKey() { return Session().GetSerialKey(); }
    // The session's status and partner (session events 0xA002 to 0xA008).
    void RefreshStatus();
    // The list from the session's file events; nothing when they cannot be read.
    void RefreshList();
    // Cancels what moves (closing: also what waits for the user) after one question;
    // closing then closes the window.
    void CancelTransfers(bool closing);
    // Drops every finished or cancelled file from the list.
    void RemoveCompleted();

    uint32_t GetStatus() const { return m_session->GetCachedInfo().m_status; }
    bool IsRefreshing() const { return m_refreshTimer != 0; }
    CSkinListCtrl* GetList() const { return m_list; }

    void OnAttach(CSkinElement* element) override;
    void OnDestroy() override;
    void OnTimer(uint32_t timerId, uint32_t userValue) override;
    void OnNotify(uint32_t code, CSkinCtrl* sender, uintptr_t value) override;
    void OnWindowSized() override;

protected:
    CRZFilePane(CRZSession& session, const Rules& rules);

    CRZSession& Session() { return *m_session; }
    // The view's window (events, boxes) and the frame's.
    os::WindowId ViewWindow() const;
    void ShowNotice(const char16_t* text, bool withParent);

    virtual int GetFileEvents(std::vector<CRZFileEventRecord>& events) = 0;
    virtual void CancelFile(uint32_t fileId) = 0;
    virtual void RemoveFile(uint32_t fileId) = 0;
    // A new item for the event at that place of the list.
    virtual std::unique_ptr<CRZFileItemCtrl> NewItem(const CRZFileEventRecord& event, size_t index) = 0;
    // The item keeps its place; the side may bring it up to date.
    virtual void RefreshItem(CRZFileItemCtrl&, size_t) { }
    // The file events were read; the list is built from them next.
    virtual void BeforeListRefresh(const std::vector<CRZFileEventRecord>&) { }
    // After the session's information was read.
    virtual void AfterStatusRefresh() { }
    // A click on a button of the side's own.
    virtual void OnButton(const std::u16string&) { }

    static bool In(uint32_t state, const std::vector<uint32_t>& states);

private:
    void UpdateTitle(const std::u16string& text);
    // Cancels the files in those states (after one question when asked) unless the session
    // ended; false when the user declined or the window went meanwhile.
    bool CancelStates(const std::vector<uint32_t>& states, bool ask);

    CRZSession* m_session;
    const Rules& m_rules;
    uint32_t m_refreshTimer { 0 };
    std::u16string m_partnerName;
    CSkinListCtrl* m_list { nullptr };
};

class CRZRecvFilePane final : public CRZFilePane {
public:
    CRZRecvFilePane();
    ~CRZRecvFilePane() override;

    // Also gives the session the receive folder of the options.
    void SetSerialKey(uint32_t key) override;
    // Accepts every file that waits for the user.
    void ReceiveAll();
    // Another download folder, chosen by the user, unless a file is arriving.
    void ChangeFolder();
    void OpenFolder();
    // The paths of the list's files, in list order.
    const std::vector<std::u16string>& GetPaths() const { return m_paths; }
    CRZFileDownloadSession& GetSession() { return m_download; }

protected:
    int GetFileEvents(std::vector<CRZFileEventRecord>& events) override;
    void CancelFile(uint32_t fileId) override;
    void RemoveFile(uint32_t fileId) override;
    std::unique_ptr<CRZFileItemCtrl> NewItem(const CRZFileEventRecord& event, size_t index) override;
    void RefreshItem(CRZFileItemCtrl& item, size_t index) override;
    void BeforeListRefresh(const std::vector<CRZFileEventRecord>& events) override;
    void AfterStatusRefresh() override;
    void OnButton(const std::u16string& name) override;

private:
    std::u16string DownloadFolder();
    std::u16string PathOf(const CRZFileEventRecord& event, const std::u16string& folder);

    CRZFileDownloadSession m_download;
    std::u16string m_folder; // the session's folder at the last list refresh
    std::vector<CRZFileEventRecord> m_events; // the files of the last list refresh
    std::vector<std::u16string> m_paths;
    // The folder each received file went to: it stays there when the folder changes.
    std::map<uint32_t, std::u16string> m_receivedIn;
};

class CRZSendFilePane final : public CRZFilePane {
public:
    CRZSendFilePane();
    ~CRZSendFilePane() override;

    // Files the user picks in the chooser.
    void AddFilesFromDialog();
    // Files dropped on the list or for the partner: 1 when the drop is taken, 0 when refused.
    int DropFiles(const std::vector<std::u16string>& paths);
    // 1 when the file can be sent; else the user is told why, and 0.
    static int CheckFile(const std::u16string& path);
    CRZFileUploadSession& GetSession() { return m_upload; }

    CSkinCtrl* HitTestDrop(const SkinDataFormat& format, int32_t x, int32_t y) override;
    int CanAcceptDrop(const SkinDataFormat& format) override;
    int OnDragEnter(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t& effect) override;
    int OnDrop(const SkinDataFormat& format, const SkinDataMedium& medium, uint32_t& effect) override;

protected:
    int GetFileEvents(std::vector<CRZFileEventRecord>& events) override;
    void CancelFile(uint32_t fileId) override;
    void RemoveFile(uint32_t fileId) override;
    std::unique_ptr<CRZFileItemCtrl> NewItem(const CRZFileEventRecord& event, size_t index) override;
    void OnButton(const std::u16string& name) override;

private:
    // Tells the user that files cannot be added without a connection; false then.
    bool CheckConnected();

    CRZFileUploadSession m_upload;
};
