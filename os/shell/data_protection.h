#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// Per-user data protection: bytes sealed with a secret key that only this user can
// read, a random key file (mode 0600) in the user's config folder made on first use.
// Sealed bytes copied to another account or machine are useless without that key.
//
// Sealed form: a 24-byte nonce, then the authenticated cipher text (a 16-byte tag and
// the bytes), XSalsa20-Poly1305.
bool ProtectData(const void* data, size_t size, std::vector<uint8_t>& sealed);

// False when there is no key, or the bytes were not sealed with it or were changed
// since; `data` is then emptied. Never creates a key.
bool UnprotectData(const void* sealed, size_t size, std::vector<uint8_t>& data);

// The same for settings stored as text: the text's UTF-8 bytes sealed and written as
// base64 (no line breaks). Empty when no key could be had.
std::u16string ProtectText(std::u16string_view text);
// False (and `text` emptied) unless the sealed text opens with this user's key.
bool UnprotectText(std::u16string_view sealed, std::u16string& text);

} // namespace os
