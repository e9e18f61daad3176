#pragma once

#include "os/audio/mp3_decoder.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace os {

// Where the mixer's output goes: interleaved frames in our output format. Only the
// mixer thread calls a device.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // When the device has room for another period, in SteadyMs; 0 when a Write may
    // simply be made (a device that blocks in Write until it has room).
    virtual uint64_t ReadyAtMs() = 0;
    // Plays the frames; false when the device has gone away.
    [[nodiscard]] virtual bool Write(std::span<const int16_t> samples) = 0;
    // Nothing more to play for now: what was written plays out, then the device idles.
    virtual void Idle() { }
};

// ALSA's default device (which a desktop routes to its sound server); null when there is
// no usable output.
std::unique_ptr<AudioDevice> OpenAlsaDevice();

// A device that plays into nothing at the pace of the os clock (so that streams last as
// long as they would be heard), and keeps what it plays while an AudioRecording exists.
// `failAfterFrames` makes it go away after that many frames, as an unplugged card does.
std::unique_ptr<AudioDevice> OpenNullDevice(uint64_t failAfterFrames = UINT64_MAX);

// While one exists, null devices append every frame they play to it: tests read back what
// was mixed. One at a time.
class AudioRecording {
public:
    AudioRecording();
    ~AudioRecording();
    AudioRecording(const AudioRecording&) = delete;
    AudioRecording& operator=(const AudioRecording&) = delete;

    // Interleaved samples played so far.
    std::vector<int16_t> Samples() const;
    size_t FrameCount() const;
    void Clear();

    // Called by the null device.
    static void Append(std::span<const int16_t> samples);

private:
    std::vector<int16_t> m_samples; // guarded by the recordings' lock
};

} // namespace os
