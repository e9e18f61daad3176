#include "os/audio/mp3_decoder.h"

#include <mpg123.h>

#include <mutex>

namespace os {

namespace {

constexpr size_t kScratchFrames = 4096;

void InitLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

bool IsFrameSync(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

// Decodes into `out` from `frames` on; false once the stream has ended (or failed, which
// `result` then tells).
bool ReadMore(mpg123_handle* mh, std::span<int16_t> out, size_t& frames, int& result)
{
    size_t done = 0;
    result = mpg123_read(mh, out.data() + frames * kAudioChannels,
        (out.size() / kAudioChannels - frames) * kAudioChannels * sizeof(int16_t), &done);
    frames += done / (sizeof(int16_t) * kAudioChannels);
    return result == MPG123_OK || result == MPG123_NEW_FORMAT;
}

} // namespace

struct Mp3Decoder::Handle {
    mpg123_handle* mh { nullptr };
    ~Handle()
    {
        if (mh)
            mpg123_delete(mh);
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
    InitLibrary();
    if (!m_handle->mh) {
        int error = MPG123_OK;
        m_handle->mh = mpg123_new(nullptr, &error);
        if (!m_handle->mh)
            return false;
        // Only our output format is allowed, so that the library doubles mono and
        // resamples other rates itself; it never prints about what it reads.
        mpg123_param(m_handle->mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO, 0);
        mpg123_format_none(m_handle->mh);
        if (mpg123_format(m_handle->mh, kAudioRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK)
            return false;
    } else {
        mpg123_close(m_handle->mh);
    }
    m_ended = false;
    // The whole file is given at once: the end of the input is the end of the stream.
    return mpg123_open_feed(m_handle->mh) == MPG123_OK
        && mpg123_feed(m_handle->mh, m_bytes->data(), m_bytes->size()) == MPG123_OK;
}

std::unique_ptr<Mp3Decoder> Mp3Decoder::Open(AudioBytes bytes)
{
    if (!bytes || bytes->empty())
        return nullptr;
    std::unique_ptr<Mp3Decoder> decoder(new Mp3Decoder(std::move(bytes)));
    if (!decoder->Restart())
        return nullptr;

    // One pass through the whole file tells whether it is whole.
    mpg123_handle* mh = decoder->m_handle->mh;
    std::vector<int16_t> scratch(kScratchFrames * kAudioChannels);
    size_t frames = 0;
    int result = MPG123_OK;
    for (;;) {
        size_t chunk = 0;
        const bool more = ReadMore(mh, scratch, chunk, result);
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
    if (mpg123_getstate(mh, MPG123_BUFFERFILL, &leftover, &unused) == MPG123_OK && leftover > 0) {
        const std::vector<uint8_t>& all = *decoder->m_bytes;
        const size_t tail = std::min(static_cast<size_t>(leftover), all.size());
        if (IsFrameSync(std::span(all).last(tail)))
            return nullptr;
    }
    const off_t promised = mpg123_length(mh);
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
        m_ended = !ReadMore(m_handle->mh, out, frames, result);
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
