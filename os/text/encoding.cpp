#include "os/text/encoding.h"

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <mutex>

namespace os {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool IsAscii(std::u16string_view text)
{
    for (char16_t c : text)
        if (c >= 0x80)
            return false;
    return true;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    // Each byte yields at most one code unit (four bytes make a surrogate pair).
    std::u16string out(utf8.size(), u'\0');
    char16_t* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const unsigned lead = *p;
        if (lead < 0x80) {
            *o++ = static_cast<char16_t>(lead);
            ++p;
            continue;
        }
        // The allowed range of the second byte rules out overlong forms,
        // surrogates and values above U+10FFFF in one check.
        int more;
        uint32_t cp;
        unsigned low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            cp = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            cp = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            *o++ = kReplacement;
            ++p;
            continue;
        }
        ++p;
        bool complete = true;
        for (int i = 0; i < more; ++i) {
            if (p == end || *p < low || *p > high) {
                complete = false;
                break;
            }
            cp = cp << 6 | (*p & 0x3F);
            ++p;
            low = 0x80;
            high = 0xBF;
        }
        if (!complete) {
            *o++ = kReplacement; // the byte that broke the sequence starts afresh
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 | cp >> 10);
            *o++ = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
        } else {
            *o++ = static_cast<char16_t>(cp);
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out(utf16.size() * 3, '\0');
    char* o = out.data();
    const size_t n = utf16.size();
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = utf16[i];
        if (cp < 0x80) {
            *o++ = static_cast<char>(cp);
            continue;
        }
        if (IsHighSurrogate(static_cast<char16_t>(cp)) && i + 1 < n && IsLowSurrogate(utf16[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | cp >> 6);
        } else if (cp < 0x10000) {
            *o++ = static_cast<char>(0xE0 | cp >> 12);
            *o++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | cp >> 18);
            *o++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        }
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

namespace {

const char* const kIconvUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

struct CodePageSetting {
    std::mutex lock;
    std::string name { "CP949" };
    std::atomic<unsigned> generation { 1 };
};

CodePageSetting& Setting()
{
    static CodePageSetting setting;
    return setting;
}

// iconv descriptors are not safe to share between threads, and opening one costs
// far more than a short conversion, so each thread keeps its own pair and reopens
// them only when the setting changed.
class Converter {
public:
    ~Converter() { Close(); }

    void Refresh()
    {
        CodePageSetting& setting = Setting();
        if (setting.generation.load(std::memory_order_acquire) == m_generation)
            return;
        std::string name;
        {
            std::lock_guard guard(setting.lock);
            name = setting.name;
            m_generation = setting.generation.load(std::memory_order_relaxed);
        }
        Close();
        m_decode = iconv_open(kIconvUtf16, name.c_str());
        m_encode = iconv_open(name.c_str(), kIconvUtf16);
        m_asciiCompatible = CheckAsciiCompatible();
    }

    std::u16string Decode(std::string_view in)
    {
        if (m_asciiCompatible && IsAscii(in))
            return std::u16string(in.begin(), in.end());
        std::u16string out;
        if (m_decode == kNoIconv) {
            out.reserve(in.size());
            for (char c : in)
                out += static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : kReplacement;
            return out;
        }
        out.resize(in.size() + 8);
        size_t used = 0;
        auto room = [&](size_t units) {
            if (out.size() - used < units)
                out.resize(out.size() * 2 + units);
        };
        iconv(m_decode, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        while (srcLeft > 0) {
            char* dst = reinterpret_cast<char*>(out.data() + used);
            size_t dstLeft = (out.size() - used) * sizeof(char16_t);
            const size_t result = iconv(m_decode, &src, &srcLeft, &dst, &dstLeft);
            const int error = errno;
            used = out.size() - dstLeft / sizeof(char16_t);
            if (result != static_cast<size_t>(-1))
                break;
            if (error == E2BIG) {
                room(8);
                continue;
            }
            room(1);
            out[used++] = kReplacement;
            if (error != EILSEQ)
                break; // EINVAL: the input ends inside a character
            ++src;
            --srcLeft;
        }
        room(8);
        char* dst = reinterpret_cast<char*>(out.data() + used);
        size_t dstLeft = (out.size() - used) * sizeof(char16_t);
        iconv(m_decode, nullptr, nullptr, &dst, &dstLeft);
        out.resize(out.size() - dstLeft / sizeof(char16_t));
        return out;
    }

    std::string Encode(std::u16string_view in)
    {
        if (m_asciiCompatible && IsAscii(in))
            return std::string(in.begin(), in.end());
        std::string out;
        if (m_encode == kNoIconv) {
            out.reserve(in.size());
            for (size_t i = 0; i < in.size(); ++i) {
                out += in[i] < 0x80 ? static_cast<char>(in[i]) : '?';
                if (IsHighSurrogate(in[i]) && i + 1 < in.size() && IsLowSurrogate(in[i + 1]))
                    ++i;
            }
            return out;
        }
        out.resize(in.size() * 2 + 8);
        size_t used = 0;
        auto room = [&](size_t bytes) {
            if (out.size() - used < bytes)
                out.resize(out.size() * 2 + bytes);
        };
        iconv(m_encode, nullptr, nullptr, nullptr, nullptr);
        const char16_t* const begin = in.data();
        char* src = reinterpret_cast<char*>(const_cast<char16_t*>(begin));
        size_t srcLeft = in.size() * sizeof(char16_t);
        while (srcLeft > 0) {
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            const size_t result = iconv(m_encode, &src, &srcLeft, &dst, &dstLeft);
            const int error = errno;
            used = out.size() - dstLeft;
            if (result != static_cast<size_t>(-1))
                break;
            if (error == E2BIG) {
                room(16);
                continue;
            }
            room(1);
            out[used++] = '?';
            if (error != EILSEQ)
                break; // EINVAL: a high surrogate at the very end
            // Skip the whole character: a valid pair the code page lacks is one '?'.
            const size_t at = static_cast<size_t>(reinterpret_cast<const char16_t*>(src) - begin);
            const size_t skip = IsHighSurrogate(in[at]) && at + 1 < in.size() && IsLowSurrogate(in[at + 1]) ? 2 : 1;
            src += skip * sizeof(char16_t);
            srcLeft -= skip * sizeof(char16_t);
        }
        room(16);
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        iconv(m_encode, nullptr, nullptr, &dst, &dstLeft);
        out.resize(out.size() - dstLeft);
        return out;
    }

private:
    void Close()
    {
        if (m_decode != kNoIconv)
            iconv_close(m_decode);
        if (m_encode != kNoIconv)
            iconv_close(m_encode);
        m_decode = m_encode = kNoIconv;
        m_asciiCompatible = false;
    }

    // ASCII text skips iconv when the code page maps it to itself both ways
    // (true of CP949; not of stateful encodings that add escape sequences).
    bool CheckAsciiCompatible()
    {
        if (m_decode == kNoIconv || m_encode == kNoIconv)
            return true; // the fallback treats ASCII as ASCII
        std::string ascii;
        for (int c = 1; c < 0x80; ++c)
            ascii += static_cast<char>(c);
        const std::u16string wide(ascii.begin(), ascii.end());
        return Decode(ascii) == wide && Encode(wide) == ascii;
    }

    iconv_t m_decode { kNoIconv };
    iconv_t m_encode { kNoIconv };
    unsigned m_generation { 0 };
    bool m_asciiCompatible { false };
};

Converter& ThreadConverter()
{
    thread_local Converter converter;
    converter.Refresh();
    return converter;
}

} // namespace

std::u16string AnsiToUtf16(std::string_view ansi)
{
    if (ansi.empty())
        return {};
    return ThreadConverter().Decode(ansi);
}

std::string Utf16ToAnsi(std::u16string_view utf16)
{
    if (utf16.empty())
        return {};
    return ThreadConverter().Encode(utf16);
}

bool SetAnsiCodePage(std::string_view iconvName)
{
    const std::string name(iconvName);
    const iconv_t decode = iconv_open(kIconvUtf16, name.c_str());
    const iconv_t encode = iconv_open(name.c_str(), kIconvUtf16);
    const bool known = decode != kNoIconv && encode != kNoIconv;
    if (decode != kNoIconv)
        iconv_close(decode);
    if (encode != kNoIconv)
        iconv_close(encode);
    if (!known)
        return false;
    CodePageSetting& setting = Setting();
    std::lock_guard guard(setting.lock);
    setting.name = name;
    setting.generation.fetch_add(1, std::memory_order_release);
    return true;
}

std::string AnsiCodePage()
{
    CodePageSetting& setting = Setting();
    std::lock_guard guard(setting.lock);
    return setting.name;
}

} // namespace os
