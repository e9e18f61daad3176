#pragma once

#include "os/audio/audio_device.h"
#include "os/audio/mp3_decoder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace os {

// A stream's id within its mixer; 0 is no stream.
using AudioStreamId = uint32_t;

enum class AudioStreamStatus {
    Closed, // not open (never opened, or closed since)
    Ready, // opened, not started
    Playing,
    Done, // played to its end, or its device went away
};

// Opens a mixer's output; null when there is none.
using AudioDeviceOpener = std::function<std::unique_ptr<AudioDevice>()>;

class AudioMixer;
// Told on the mixer thread, never under the mixer's lock, so that it may close the stream
// or call into the mixer. A stream closed before its notice starts gets none.
using AudioEndNotice = std::function<void(AudioMixer& mixer, AudioStreamId stream)>;

// The streams of one output, mixed period by period: each playing stream decoded and
// added, the sum saturated to 16 bits. Not locked: AudioMixer guards it; a benchmark
// drives one alone.
class StreamMix {
public:
    struct Ended {
        AudioStreamId id;
        AudioEndNotice notice;
    };

    AudioStreamId Add(std::unique_ptr<Mp3Decoder> decoder);
    // Plays `loops` times (0: until removed). False unless the stream is ready.
    bool Start(AudioStreamId id, int loops, AudioEndNotice notice);
    // False when there was no such stream.
    bool Remove(AudioStreamId id);
    AudioStreamStatus Status(AudioStreamId id) const;
    bool AnyPlaying() const;

    // Mixes the next frames into `out` (interleaved; its size sets the period). The
    // frames written: the whole period while a stream plays on, else up to where the last
    // stream ended. Streams that reach their end turn Done and are added to `ended`.
    size_t Mix(std::span<int16_t> out, std::vector<Ended>& ended);
    // Every playing stream turns Done and is added to `ended`.
    void EndAll(std::vector<Ended>& ended);

private:
    struct Stream {
        AudioStreamId id;
        std::unique_ptr<Mp3Decoder> decoder;
        AudioStreamStatus status { AudioStreamStatus::Ready };
        int loopsLeft { 1 }; // 0: endless
        size_t passFrames { 0 }; // read since the last start of the file
        AudioEndNotice notice;
    };
    Stream* Find(AudioStreamId id);
    const Stream* Find(AudioStreamId id) const;
    // Fills `out` from the stream, looping as it asks; the frames written.
    static size_t Pull(Stream& stream, std::span<int16_t> out);

    std::vector<Stream> m_streams;
    std::vector<int32_t> m_sum;
    std::vector<int16_t> m_scratch;
    AudioStreamId m_nextId { 1 };
};

// The sound driver: one output device and one thread that mixes every playing stream into
// it at 44,100 Hz, 16-bit stereo.
class AudioMixer {
public:
    // Frames mixed per turn of the thread (about 23 ms).
    static constexpr size_t kPeriodFrames = 1024;

    // ALSA's default device, or the null device when there is no usable output or
    // ZQ_AUDIO=null asks for it. ALSA is opened when a stream first plays, by the mixer's
    // thread: a program that plays nothing never loads it.
    static std::unique_ptr<AudioMixer> Open();
    explicit AudioMixer(std::unique_ptr<AudioDevice> device);
    // The device that `openDevice` gives (the null device when it gives none), asked for on
    // the mixer's thread when a stream first plays.
    explicit AudioMixer(AudioDeviceOpener openDevice);
    // Stops the thread; open streams end without notices. Never from a notice.
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // A stream of the file, ready to start; 0 when the file cannot be read or is not a
    // whole mp3.
    AudioStreamId OpenStream(const std::filesystem::path& file);
    AudioStreamId OpenStream(AudioBytes bytes);
    // Plays the stream `loops` times (0: until closed); `notice` follows its end. False
    // unless the stream is open and not yet started.
    bool Start(AudioStreamId stream, int loops, AudioEndNotice notice = {});
    // Stops and forgets the stream. Any thread, a notice included.
    void Close(AudioStreamId stream);
    AudioStreamStatus Status(AudioStreamId stream) const;

    // Waits until the thread can do nothing more before the clock moves: every playing
    // stream mixed as far as the device takes, every notice told. For tests on the
    // virtual clock.
    void Settle();

private:
    struct State;
    AudioMixer(std::unique_ptr<AudioDevice> device, AudioDeviceOpener openDevice);

    std::shared_ptr<State> m_state;
};

} // namespace os
