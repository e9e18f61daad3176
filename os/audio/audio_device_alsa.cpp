#include "os/audio/audio_device.h"

#include "os/base/lazy_library.h"

#include <alsa/asoundlib.h> // types and constants: the library itself is opened on first use

#include <cerrno>

namespace os {

namespace {

#define ZQ_ALSA_FUNCTIONS(F)                                                                                           \
    F(snd_lib_error_set_handler)                                                                                       \
    F(snd_pcm_open)                                                                                                    \
    F(snd_pcm_set_params)                                                                                              \
    F(snd_pcm_writei)                                                                                                  \
    F(snd_pcm_wait)                                                                                                    \
    F(snd_pcm_recover)                                                                                                 \
    F(snd_pcm_close)
ZQ_LAZY_FUNCTIONS(Alsa, ZQ_ALSA_FUNCTIONS);

// What the device buffers: short enough that a sound starts promptly.
constexpr unsigned kLatencyUs = 100'000;
// A device that takes nothing for this long has gone away (or hangs, which is no better).
constexpr int kStallMs = 2000;

// ALSA writes its complaints to standard error (a machine with no sound card has many);
// the program has nothing to tell the user about them.
void Quiet(const char*, int, const char*, int, const char*, ...) { }

// The library, opened by the first device and kept quiet; null when it is missing.
const Alsa* Library()
{
    static LazyLibrary<Alsa> library("libasound.so.2", [](const Alsa& alsa) {
        alsa.snd_lib_error_set_handler(Quiet);
        return true;
    });
    return library.Get();
}

class AlsaDevice final : public AudioDevice {
public:
    AlsaDevice(const Alsa& alsa, snd_pcm_t* pcm)
        : m_alsa(alsa)
        , m_pcm(pcm)
    {
    }
    ~AlsaDevice() override { m_alsa.snd_pcm_close(m_pcm); }

    // Writes wait for room themselves.
    uint64_t ReadyAtMs() override { return 0; }

    bool Write(std::span<const int16_t> samples) override
    {
        const int16_t* data = samples.data();
        snd_pcm_uframes_t left = samples.size() / kAudioChannels;
        int stalledMs = 0;
        while (left > 0) {
            snd_pcm_sframes_t written = m_alsa.snd_pcm_writei(m_pcm, data, left);
            if (written == -EAGAIN) {
                // Full: wait for room, but not for ever.
                const int ready = m_alsa.snd_pcm_wait(m_pcm, 100);
                stalledMs = ready == 0 ? stalledMs + 100 : 0;
                if (stalledMs >= kStallMs)
                    return false;
                if (ready < 0 && m_alsa.snd_pcm_recover(m_pcm, ready, 1) < 0)
                    return false;
                continue;
            }
            if (written < 0) {
                // An underrun after an idle time or a suspend recovers; a device that went
                // away does not.
                if (m_alsa.snd_pcm_recover(m_pcm, static_cast<int>(written), 1) < 0)
                    return false;
                continue;
            }
            stalledMs = 0;
            data += static_cast<size_t>(written) * kAudioChannels;
            left -= static_cast<snd_pcm_uframes_t>(written);
        }
        return true;
    }

private:
    const Alsa& m_alsa;
    snd_pcm_t* m_pcm;
};

} // namespace

std::unique_ptr<AudioDevice> OpenAlsaDevice()
{
    const Alsa* alsa = Library();
    if (!alsa)
        return nullptr;
    snd_pcm_t* pcm = nullptr;
    if (alsa->snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    if (alsa->snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, kAudioChannels, kAudioRate,
            1 /* resample when the card runs at another rate */, kLatencyUs)
        < 0) {
        alsa->snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaDevice>(*alsa, pcm);
}

} // namespace os
