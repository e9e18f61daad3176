#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace os {

// The one output format of our audio: 44,100 Hz, 16-bit, two interleaved channels.
inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioChannels = 2;

using AudioBytes = std::shared_ptr<const std::vector<uint8_t>>;

// An mp3 held in memory, decoded by libmpg123 to our output format whatever rate and
// channel count its frames have (mono is doubled, other rates resampled).
class Mp3Decoder {
public:
    // Null unless the bytes are a whole mp3: at least one frame decodes, no frame fails,
    // the stream neither stops inside a frame nor falls short of the sample count that
    // its header frame promises. A damaged file thus plays nothing rather than a part.
    static std::unique_ptr<Mp3Decoder> Open(AudioBytes bytes);
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Decodes up to out.size() / kAudioChannels frames into `out`; the number of frames
    // written, fewer than asked only at the end, 0 once ended.
    size_t Read(std::span<int16_t> out);
    // Back to the first sample, for another loop. False when it cannot start again.
    bool Rewind();
    // Frames of one pass through the file, known once opened.
    size_t FrameCount() const { return m_frameCount; }

private:
    struct Handle;
    explicit Mp3Decoder(AudioBytes bytes);

    // Starts decoding the bytes from the top.
    bool Restart();

    AudioBytes m_bytes;
    std::unique_ptr<Handle> m_handle;
    size_t m_frameCount { 0 };
    bool m_ended { false };
};

// The whole of an mp3 in our output format (interleaved); empty when it does not open.
std::vector<int16_t> DecodeMp3(AudioBytes bytes);

} // namespace os
