#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One web page the client opens: its URL pattern (printf placeholders that the caller
// fills) and the size and scroll bars of the popup that shows it.
struct RZUrlInfo {
    std::u16string id;
    std::u16string url;
    std::u16string title;
    int32_t width { 0 };
    int32_t height { 0 };
    bool scroll { true };
};

struct RZTextInfo {
    std::u16string id;
    std::u16string title;
    std::u16string text;
};

// The pages of the client by case-sensitive id: the built-in table, then the client
// information file of the portal's web host (or its last good copy, "quilinfo.dat" in
// the user data folder); entries of the later source replace those of the same id.
// Filled on the main thread before any frame thread starts, then only read. A lookup
// hands out a shared reference, so an entry stays valid for its holder when replaced.
class CRZUrlTable {
public:
    CRZUrlTable() = default;
    virtual ~CRZUrlTable() = default;
    CRZUrlTable(const CRZUrlTable&) = delete;
    CRZUrlTable& operator=(const CRZUrlTable&) = delete;

    static CRZUrlTable& GetInstance();

    // A larger client information file is neither downloaded nor read from the cache
    // (ours is a few kilobytes).
    static constexpr size_t kMaxFileBytes = 1u << 20;

    // 1 when the downloaded or cached file was parsed; the built-in table is loaded
    // first whatever happens.
    int Load(const std::u16string& url);

    // Empty, after an error box, when the id is not in the table.
    std::shared_ptr<const RZUrlInfo> GetUrlInfo(std::u16string_view id) const;
    std::shared_ptr<const RZTextInfo> GetTextInfo(std::u16string_view id) const;

    void AddUrlInfo(
        std::u16string id, std::u16string url, std::u16string title, int32_t width, int32_t height, bool scroll);
    void AddUrlInfo(const RZUrlInfo& info);
    void AddTextInfo(std::u16string id, std::u16string title, std::u16string text);

    // The steps of Load. Parse takes the file's bytes (a 0 byte ends them) and returns 1
    // when they had a root element.
    int Parse(const std::vector<uint8_t>& bytes);
    int Download(const std::u16string& url, std::vector<uint8_t>& bytes);
    int WriteCache(const std::vector<uint8_t>& bytes);
    int ReadCache(std::vector<uint8_t>& bytes);

    // The table built into the program, its web hosts filled in from the settings
    // (ZQ_PLATFORM_URL, ZQ_WEB_URL, ZQ_HELP_URL, ZQ_GUILD_URL).
    static std::vector<uint8_t> BuiltInTable();
    // The host (and port) of the portal's main web site, from ZQ_WEB_URL.
    static std::u16string GetWebHost();

private:
    std::map<std::u16string, std::shared_ptr<const RZUrlInfo>, std::less<>> m_urls;
    std::map<std::u16string, std::shared_ptr<const RZTextInfo>, std::less<>> m_texts;
};
