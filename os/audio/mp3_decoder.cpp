#include "os/audio/mp3_decoder.h"

#include "os/base/lazy_library.h"

#include <mpg123.h> // types and constants: the library itself is opened on first use

#include <algorithm>

namespace os {

namespace {

constexpr size_t kScratchFrames = 4096;

#define ZQ_MPG123_FUNCTIONS(F)                                                                                         \
    F(mpg123_init)                                                                                                     \
    F(mpg123_new)                                                                                                      \
    F(mpg123_delete)                                                                                                   \
    F(mpg123_param)                                                                                                    \
    F(mpg123_format_none)                                                                                              \
    F(mpg123_format)                                                                                                   \
    F(mpg123_open_feed)                                                                                                \
    F(mpg123_feed)                                                                                                     \
    F(mpg123_read)                                                                                                     \
    F(mpg123_close)                                                                                                    \
    F(mpg123_getstate)                                                                                                 \
    F(mpg123_length)
ZQ_LAZY_FUNCTIONS(Mpg123, ZQ_MPG123_FUNCTIONS);

// The decoder library, opened and set up by the first decode; null when it is missing.
const Mpg123* Library()
{
    static LazyLibrary<Mpg123> library(
        "libmpg123.so.0", [](const Mpg123& mpg) { return mpg.mpg123_init() == MPG123_OK; });
    return library.Get();
}

bool IsFrameSync(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

// Decodes into `out` from `frames` on; false once the stream has ended (or failed, which
// `result` then tells).
bool ReadMore(const Mpg123& mpg, mpg123_handle* mh, std::span<int16_t> out, size_t& frames, int& result)
{
    size_t done = 0;
    result = mpg.mpg123_read(mh, out.data() + frames * kAudioChannels,
        (out.size() / kAudioChannels - frames) * kAudioChannels * sizeof(int16_t), &done);
    frames += done / (sizeof(int16_t) * kAudioChannels);
    return result == MPG123_OK || result == MPG123_NEW_FORMAT;
}

} // namespace

struct Mp3Decoder::Handle {
    const Mpg123* mpg { nullptr }; // set with mh
    mpg123_handle* mh { nullptr };
    ~Handle()
    {
        if (mh)
            mpg->mpg123_delete(mh);
    }
};

Mp3Decoder::Mp3Decoder(AudioBytes bytes)
    : m_bytes(std::move(bytes))
    , m_handle(std::make_unique<Handle>())
{
}

Mp3Decoder::~Mp3Decoder() = default;

bool Mp3Decoder::Restart()
{
    if (!m_handle->mh) {
        const Mpg123* mpg = Library();
        if (!mpg)
            return false;
        int error = MPG123_OK;
        m_handle->mh = mpg->mpg123_new(nullptr, &error);
        if (!m_handle->mh)
            return false;
        m_handle->mpg = mpg;
        // Only our output format is allowed, so that the library doubles mono and
        // resamples other rates itself; it never prints about what it reads.
        mpg->mpg123_param(m_handle->mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO, 0);
        mpg->mpg123_format_none(m_handle->mh);
        if (mpg->mpg123_format(m_handle->mh, kAudioRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK)
            return false;
    } else {
        m_handle->mpg->mpg123_close(m_handle->mh);
    }
    const Mpg123& mpg = *m_handle->mpg;
    m_ended = false;
    // The whole file is given at once: the end of the input is the end of the stream.
    return mpg.mpg123_open_feed(m_handle->mh) == MPG123_OK
        && mpg.mpg123_feed(m_handle->mh, m_bytes->data(), m_bytes->size()) == MPG123_OK;
}

std::unique_ptr<Mp3Decoder> Mp3Decoder::Open(AudioBytes bytes)
{
    if (!bytes || bytes->empty())
        return nullptr;
    std::unique_ptr<Mp3Decoder> decoder(new Mp3Decoder(std::move(bytes)));
    if (!decoder->Restart())
        return nullptr;

    // One pass through the whole file tells whether it is whole.
    const Mpg123& mpg = *decoder->m_handle->mpg;
    mpg123_handle* mh = decoder->m_handle->mh;
    std::vector<int16_t> scratch(kScratchFrames * kAudioChannels);
    size_t frames = 0;
    int result = MPG123_OK;
    for (;;) {
        size_t chunk = 0;
        const bool more = ReadMore(mpg, mh, scratch, chunk, result);
        frames += chunk;
        if (!more)
            break;
    }
    if (frames == 0 || (result != MPG123_NEED_MORE && result != MPG123_DONE))
        return nullptr;
    // Bytes left over that begin like a frame are a frame cut short; other bytes at the
    // end are a tag or padding of no concern.
    long leftover = 0;
    double unused = 0;
    if (mpg.mpg123_getstate(mh, MPG123_BUFFERFILL, &leftover, &unused) == MPG123_OK && leftover > 0) {
        const std::vector<uint8_t>& all = *decoder->m_bytes;
        const size_t tail = std::min(static_cast<size_t>(leftover), all.size());
        if (IsFrameSync(std::span(all).last(tail)))
            return nullptr;
    }
    const off_t promised = mpg.mpg123_length(mh);
    if (promised > 0 && frames < static_cast<size_t>(promised))
        return nullptr;

    decoder->m_frameCount = frames;
    if (!decoder->Restart())
        return nullptr;
    return decoder;
}

size_t Mp3Decoder::Read(std::span<int16_t> out)
{
    const size_t wanted = out.size() / kAudioChannels;
    size_t frames = 0;
    int result = MPG123_OK;
    while (!m_ended && frames < wanted)
        m_ended = !ReadMore(*m_handle->mpg, m_handle->mh, out, frames, result);
    return frames;
}

bool Mp3Decoder::Rewind()
{
    if (!Restart()) {
        m_ended = true;
        return false;
    }
    return true;
}

std::vector<int16_t> DecodeMp3(AudioBytes bytes)
{
    std::vector<int16_t> samples;
    auto decoder = Mp3Decoder::Open(std::move(bytes));
    if (!decoder)
        return samples;
    samples.resize(decoder->FrameCount() * kAudioChannels);
    samples.resize(decoder->Read(samples) * kAudioChannels);
    return samples;
}

} // namespace os
