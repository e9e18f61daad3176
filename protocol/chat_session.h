#pragma once

// Requests inside an open chat, file-upload, file-download or whiteboard session, and
// the events the core delivers for them. Requests carry the session's serial key as
// their request value; events carry it as their first body field.
#include "protocol/blob_buffer.h"
#include "protocol/func.h"
#include "protocol/session_event.h"
#include "stream/records/session_records.h"

#include <cstdint>
#include <vector>

// What a file control request does with one file of the session.
enum RZFileControlOp : uint32_t {
    kRZFileReceive = 1, // accept the offered file
    kRZFileCancel = 2, // cancel a transfer, or reject an offered file
    kRZFileRemove = 3, // take a finished entry off the session's file list
};

// The data of one whiteboard message.
using CRZWhiteboardData = CRZBlobBuffer<32768>;

class CRZCSSendChatMessageFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xC101;
    CRZCSSendChatMessageFunc()
        : CRZFunc(kCode)
    {
    }
    CRZCSSendChatMessageFunc(uint32_t serialKey, const CRZChatMessageRecord& message)
        : CRZFunc(kCode, serialKey)
        , m_message(message)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCSSendChatMessageFunc"; }
    void Transfer(CRZArchive& ar) override;

    CRZChatMessageRecord m_message;
};

// The session's file list; sent by upload and download sessions alike.
class CRZFUDSGetFileEventFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xC201;
    explicit CRZFUDSGetFileEventFunc(uint32_t serialKey = 0)
        : CRZFunc(kCode, serialKey)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZFUDSGetFileEventFunc"; }
    void Transfer(CRZArchive& ar) override;

    std::vector<CRZFileEventRecord> m_files;
};

// A request or reply of one path (s260).
class CRZSessionPathFunc : public CRZFunc {
public:
    const char16_t* GetClassName() const override = 0;
    void Transfer(CRZArchive& ar) override;

    char16_t m_path[260] {};

protected:
    CRZSessionPathFunc(RZFuncCode code, uint32_t serialKey, const char16_t* path, bool inReply)
        : CRZFunc(code, serialKey)
        , m_inReply(inReply)
    {
        RZCopyWide(m_path, path);
    }

private:
    bool m_inReply;
};

class CRZFUSSendFileFunc : public CRZSessionPathFunc {
public:
    static constexpr RZFuncCode kCode = 0xC202;
    // A null path gives an empty one; a longer one keeps 259 characters.
    CRZFUSSendFileFunc(uint32_t serialKey = 0, const char16_t* path = nullptr)
        : CRZSessionPathFunc(kCode, serialKey, path, false)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZFUSSendFileFunc"; }
};

class CRZFDSGetDownloadDirFunc : public CRZSessionPathFunc {
public:
    static constexpr RZFuncCode kCode = 0xC302;
    explicit CRZFDSGetDownloadDirFunc(uint32_t serialKey = 0)
        : CRZSessionPathFunc(kCode, serialKey, nullptr, true)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZFDSGetDownloadDirFunc"; }
};

class CRZFDSSetDownloadDirFunc : public CRZSessionPathFunc {
public:
    static constexpr RZFuncCode kCode = 0xC303;
    CRZFDSSetDownloadDirFunc(uint32_t serialKey = 0, const char16_t* folder = nullptr)
        : CRZSessionPathFunc(kCode, serialKey, folder, false)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZFDSSetDownloadDirFunc"; }
};

// An operation on one file of the session.
class CRZFileControlFunc : public CRZFunc {
public:
    const char16_t* GetClassName() const override = 0;
    void Transfer(CRZArchive& ar) override;

    uint32_t m_operation { 0 }; // RZFileControlOp
    uint32_t m_fileId { 0 }; // the file event record's first field

protected:
    CRZFileControlFunc(RZFuncCode code, uint32_t serialKey, uint32_t operation, uint32_t fileId)
        : CRZFunc(code, serialKey)
        , m_operation(operation)
        , m_fileId(fileId)
    {
    }
};

class CRZFUSControlFunc : public CRZFileControlFunc {
public:
    static constexpr RZFuncCode kCode = 0xC203;
    CRZFUSControlFunc(uint32_t serialKey = 0, uint32_t operation = 0, uint32_t fileId = 0)
        : CRZFileControlFunc(kCode, serialKey, operation, fileId)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZFUSControlFunc"; }
};

class CRZFDSControlFunc : public CRZFileControlFunc {
public:
    static constexpr RZFuncCode kCode = 0xC301;
    CRZFDSControlFunc(uint32_t serialKey = 0, uint32_t operation = 0, uint32_t fileId = 0)
        : CRZFileControlFunc(kCode, serialKey, operation, fileId)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZFDSControlFunc"; }
};

class CRZWSSendWBMessageFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xC401;
    CRZWSSendWBMessageFunc()
        : CRZFunc(kCode)
    {
    }
    // Copies at most 32768 bytes of data.
    CRZWSSendWBMessageFunc(uint32_t serialKey, uint32_t messageWord, const void* data, uint32_t length)
        : CRZFunc(kCode, serialKey)
        , m_messageWord(messageWord)
    {
        m_data.Assign(data, length);
    }
    const char16_t* GetClassName() const override { return u"CRZWSSendWBMessageFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_messageWord { 0 };
    CRZWhiteboardData m_data;
};

class CRZWSGetAssocSerialKeyFunc : public CRZFunc {
public:
    static constexpr RZFuncCode kCode = 0xC402;
    explicit CRZWSGetAssocSerialKeyFunc(uint32_t serialKey = 0)
        : CRZFunc(kCode, serialKey)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZWSGetAssocSerialKeyFunc"; }
    void Transfer(CRZArchive& ar) override;

    uint32_t m_assocSerialKey { 0 };
};

// Events.

class CRZCSChatMessageReceivedEvent : public CRZSessionExtraValueEvent {
public:
    static constexpr RZEventCode kCode = 0xA101;
    CRZCSChatMessageReceivedEvent(
        uint32_t serialKey = 0, const CRZChatMessageRecord& message = {}, uint32_t extraValue = 0)
        : CRZSessionExtraValueEvent(kCode, serialKey, extraValue)
        , m_message(message)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCSChatMessageReceivedEvent"; }
    void Transfer(CRZArchive& ar) override;

    CRZChatMessageRecord m_message;
};

// The key and one more word.
class CRZSessionWordEvent : public CRZSessionEvent {
public:
    void Transfer(CRZArchive& ar) override;

    uint32_t m_word { 0 };

protected:
    CRZSessionWordEvent(RZEventCode code, uint32_t serialKey, uint32_t word)
        : CRZSessionEvent(code, serialKey)
        , m_word(word)
    {
    }
};

class CRZCSMultiChatCreatedEvent : public CRZSessionWordEvent {
public:
    static constexpr RZEventCode kCode = 0xA102;
    CRZCSMultiChatCreatedEvent(uint32_t serialKey = 0, uint32_t word = 0)
        : CRZSessionWordEvent(kCode, serialKey, word)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZCSMultiChatCreatedEvent"; }
};

class CRZWSWhiteBoardAckReceivedEvent : public CRZSessionWordEvent {
public:
    static constexpr RZEventCode kCode = 0xA402;
    CRZWSWhiteBoardAckReceivedEvent(uint32_t serialKey = 0, uint32_t word = 0)
        : CRZSessionWordEvent(kCode, serialKey, word)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZWSWhiteBoardAckReceivedEvent"; }
};

// The word is the associated serial key.
class CRZWSAssocSerialKeyEvent : public CRZSessionWordEvent {
public:
    static constexpr RZEventCode kCode = 0xA403;
    CRZWSAssocSerialKeyEvent(uint32_t serialKey = 0, uint32_t assocSerialKey = 0)
        : CRZSessionWordEvent(kCode, serialKey, assocSerialKey)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZWSAssocSerialKeyEvent"; }
};

// The key and the session's file events.
class CRZFileEventsEvent : public CRZSessionEvent {
public:
    void Transfer(CRZArchive& ar) override;

    std::vector<CRZFileEventRecord> m_files;

protected:
    CRZFileEventsEvent(RZEventCode code, uint32_t serialKey, const std::vector<CRZFileEventRecord>& files)
        : CRZSessionEvent(code, serialKey)
        , m_files(files)
    {
    }
};

class CRZFUSFileUploadEventReceivedEvent : public CRZFileEventsEvent {
public:
    static constexpr RZEventCode kCode = 0xA201;
    CRZFUSFileUploadEventReceivedEvent(uint32_t serialKey = 0, const std::vector<CRZFileEventRecord>& files = {})
        : CRZFileEventsEvent(kCode, serialKey, files)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZFUSFileUploadEventReceivedEvent"; }
};

class CRZFDSFileDownloadEventReceivedEvent : public CRZFileEventsEvent {
public:
    static constexpr RZEventCode kCode = 0xA301;
    CRZFDSFileDownloadEventReceivedEvent(uint32_t serialKey = 0, const std::vector<CRZFileEventRecord>& files = {})
        : CRZFileEventsEvent(kCode, serialKey, files)
    {
    }
    const char16_t* GetClassName() const override { return u"CRZFDSFileDownloadEventReceivedEvent"; }
};

class CRZWSWhiteBoardMsgReceivedEvent : public CRZSessionEvent {
public:
    static constexpr RZEventCode kCode = 0xA401;
    CRZWSWhiteBoardMsgReceivedEvent()
        : CRZSessionEvent(kCode, 0)
    {
    }
    // Copies at most 32768 bytes of data.
    CRZWSWhiteBoardMsgReceivedEvent(uint32_t serialKey, const void* data, uint32_t length)
        : CRZSessionEvent(kCode, serialKey)
    {
        m_data.Assign(data, length);
    }
    const char16_t* GetClassName() const override { return u"CRZWSWhiteBoardMsgReceivedEvent"; }
    void Transfer(CRZArchive& ar) override;

    CRZWhiteboardData m_data;
};
