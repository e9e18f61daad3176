#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The servers of one game, ascending by server code, one name per code, with the ways
// the windows read them: by code, by name, and from a name qualified by its server
// ("[server]name", as in-game names are shown). The game table's rows and the game
// descriptors both keep their servers in one.
class CRZServerList {
public:
    // A code already present keeps its first name.
    void Add(int32_t code, std::u16string name);

    bool IsEmpty() const { return m_servers.empty(); }
    size_t Size() const { return m_servers.size(); }

    // The shared empty text when there is no such server.
    const std::u16string& GetName(int32_t code) const;
    // The first server, in code order, whose name equals `name` ignoring the case of A to
    // Z; -1 when none does.
    int32_t GetCodeByName(std::u16string_view name) const;
    // The server named in square brackets at the very start of the text (only its first
    // 99 characters are looked at); -1 when there is none or it is not ours. Empty
    // brackets name no server.
    int32_t GetCodeFromQualifiedName(std::u16string_view text) const;
    // The text after a known bracketed server name (what stood before the "[" goes too);
    // the text unchanged when it holds none or the list is empty.
    std::u16string StripPrefix(std::u16string_view text) const;
    // "[server]name" with any old known prefix of the name replaced; the name unchanged
    // when the list is empty or the code has no name.
    std::u16string FormatQualifiedName(int32_t code, std::u16string_view name) const;
    // With servers: the vector emptied and filled in code order; without: left as it was.
    void GetCodes(std::vector<int32_t>& out) const;
    void GetNames(std::vector<std::u16string>& out) const;

private:
    std::map<int32_t, std::u16string> m_servers;
};

// The empty text that lookups without an answer refer to; lives as long as the program.
const std::u16string& RZSharedEmptyText();
