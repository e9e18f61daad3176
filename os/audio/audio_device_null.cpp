#include "os/audio/audio_device.h"

#include "os/base/clock.h"

namespace os {

namespace {

// What the device holds before a writer must wait: about 93 ms, like a sound card's buffer.
constexpr uint64_t kBufferFrames = 4096;

std::mutex g_recordingMutex;
AudioRecording* g_recording = nullptr; // guarded by g_recordingMutex

class NullDevice final : public AudioDevice {
public:
    explicit NullDevice(uint64_t failAfterFrames)
        : m_framesLeft(failAfterFrames)
    {
    }

    uint64_t ReadyAtMs() override
    {
        const uint64_t now = SteadyMs();
        if (!Running(now) || m_written < Played(now) + kBufferFrames)
            return 0;
        // The moment the buffer holds one frame less than full.
        const uint64_t frames = m_written - kBufferFrames + 1;
        return m_originMs + (frames * 1000 + kAudioRate - 1) / kAudioRate;
    }

    bool Write(std::span<const int16_t> samples) override
    {
        const uint64_t frames = samples.size() / kAudioChannels;
        if (frames > m_framesLeft)
            return false;
        m_framesLeft -= frames;
        const uint64_t now = SteadyMs();
        if (!Running(now)) {
            // Starting after an idle time: play from now on. A writer that fell behind
            // while running catches up instead, so that no time is lost.
            m_originMs = now;
            m_written = 0;
            m_running = true;
        }
        m_written += frames;
        AudioRecording::Append(samples);
        return true;
    }

    void Idle() override { m_running = false; }

private:
    uint64_t Played(uint64_t now) const { return (now - m_originMs) * kAudioRate / 1000; }
    bool Running(uint64_t now) const { return m_running && now >= m_originMs; }

    uint64_t m_framesLeft;
    uint64_t m_originMs { 0 };
    uint64_t m_written { 0 }; // frames since m_originMs
    bool m_running { false };
};

} // namespace

std::unique_ptr<AudioDevice> OpenNullDevice(uint64_t failAfterFrames)
{
    return std::make_unique<NullDevice>(failAfterFrames);
}

AudioRecording::AudioRecording()
{
    std::lock_guard lock(g_recordingMutex);
    g_recording = this;
}

AudioRecording::~AudioRecording()
{
    std::lock_guard lock(g_recordingMutex);
    if (g_recording == this)
        g_recording = nullptr;
}

std::vector<int16_t> AudioRecording::Samples() const
{
    std::lock_guard lock(g_recordingMutex);
    return m_samples;
}

size_t AudioRecording::FrameCount() const
{
    std::lock_guard lock(g_recordingMutex);
    return m_samples.size() / kAudioChannels;
}

void AudioRecording::Clear()
{
    std::lock_guard lock(g_recordingMutex);
    m_samples.clear();
}

void AudioRecording::Append(std::span<const int16_t> samples)
{
    std::lock_guard lock(g_recordingMutex);
    if (g_recording)
        g_recording->m_samples.insert(g_recording->m_samples.end(), samples.begin(), samples.end());
}

} // namespace os
