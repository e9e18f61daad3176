#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Small web jobs of the platform library. Cookies live in the process's own jar,
// which the HTTP clients of the program share.

// A GET of the URL whose answer is not read: it returns once the server has
// answered (or the request failed or timed out). Nothing is reported.
void HitUrl(const char16_t* url);

// The cookies that a request to the URL would carry, as "a=1; b=2"; with a name,
// only the cookies of that name. Size is in characters: on entry the buffer's
// capacity, on return the length written (without the terminator); when the
// buffer is null or too small it receives the capacity needed (terminator
// included), and the result is 1 for a null buffer, 0 for a small one. 0 when the
// URL has no cookie.
int GetInternetCookie(const char16_t* url, const char16_t* name, char16_t* buffer, uint32_t* size);

// Stores a cookie for the URL. The value may carry attributes ("v; path=/;
// expires=..."); without a name the value is the whole "name=value; ..." text.
// 1 when stored.
int SetInternetCookie(const char16_t* url, const char16_t* name, const char16_t* value);
