#include "os/audio/audio_mixer.h"

#include "os/base/atomic_file.h"
#include "os/base/clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <string_view>
#include <thread>

namespace os {

// ---- StreamMix ----

StreamMix::Stream* StreamMix::Find(AudioStreamId id)
{
    for (Stream& stream : m_streams)
        if (stream.id == id)
            return &stream;
    return nullptr;
}

const StreamMix::Stream* StreamMix::Find(AudioStreamId id) const
{
    return const_cast<StreamMix*>(this)->Find(id);
}

AudioStreamId StreamMix::Add(std::unique_ptr<Mp3Decoder> decoder)
{
    if (!decoder)
        return 0;
    const AudioStreamId id = m_nextId++;
    if (m_nextId == 0)
        m_nextId = 1;
    m_streams.push_back({ id, std::move(decoder) });
    return id;
}

bool StreamMix::Start(AudioStreamId id, int loops, AudioEndNotice notice)
{
    Stream* stream = Find(id);
    if (!stream || stream->status != AudioStreamStatus::Ready || loops < 0)
        return false;
    stream->status = AudioStreamStatus::Playing;
    stream->loopsLeft = loops;
    stream->notice = std::move(notice);
    return true;
}

bool StreamMix::Remove(AudioStreamId id)
{
    const auto it = std::find_if(m_streams.begin(), m_streams.end(), [id](const Stream& s) { return s.id == id; });
    if (it == m_streams.end())
        return false;
    m_streams.erase(it);
    return true;
}

AudioStreamStatus StreamMix::Status(AudioStreamId id) const
{
    const Stream* stream = Find(id);
    return stream ? stream->status : AudioStreamStatus::Closed;
}

bool StreamMix::AnyPlaying() const
{
    return std::any_of(
        m_streams.begin(), m_streams.end(), [](const Stream& s) { return s.status == AudioStreamStatus::Playing; });
}

size_t StreamMix::Pull(Stream& stream, std::span<int16_t> out)
{
    const size_t wanted = out.size() / kAudioChannels;
    size_t frames = 0;
    while (frames < wanted) {
        const size_t got = stream.decoder->Read(out.subspan(frames * kAudioChannels));
        frames += got;
        stream.passFrames += got;
        if (frames == wanted)
            break;
        // The end of a pass: another when loops are left (and the pass gave anything).
        if (stream.loopsLeft == 1 || stream.passFrames == 0 || !stream.decoder->Rewind()) {
            stream.status = AudioStreamStatus::Done;
            break;
        }
        stream.passFrames = 0;
        if (stream.loopsLeft > 1)
            --stream.loopsLeft;
    }
    return frames;
}

size_t StreamMix::Mix(std::span<int16_t> out, std::vector<Ended>& ended)
{
    m_sum.assign(out.size(), 0);
    m_scratch.resize(out.size());
    size_t produced = 0;
    for (Stream& stream : m_streams) {
        if (stream.status != AudioStreamStatus::Playing)
            continue;
        const size_t frames = Pull(stream, m_scratch);
        for (size_t i = 0; i < frames * kAudioChannels; ++i)
            m_sum[i] += m_scratch[i];
        produced = std::max(produced, frames);
        if (stream.status == AudioStreamStatus::Done)
            ended.push_back({ stream.id, stream.notice });
    }
    for (size_t i = 0; i < produced * kAudioChannels; ++i)
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(m_sum[i], INT16_MIN, INT16_MAX));
    return produced;
}

void StreamMix::EndAll(std::vector<Ended>& ended)
{
    for (Stream& stream : m_streams) {
        if (stream.status != AudioStreamStatus::Playing)
            continue;
        stream.status = AudioStreamStatus::Done;
        ended.push_back({ stream.id, stream.notice });
    }
}

// ---- AudioMixer ----

struct AudioMixer::State {
    enum class Waiting { No, ForStreams, ForClock };

    AudioMixer* owner { nullptr };
    mutable std::mutex mutex;
    std::condition_variable wake; // the thread: streams to play, the clock moved, stop
    std::condition_variable settled; // Settle: the thread waits
    StreamMix mix;
    std::unique_ptr<AudioDevice> device; // null until a stream first plays when opened late
    AudioDeviceOpener openDevice;
    Waiting waiting { Waiting::No };
    bool clockMoved { false };
    bool stopping { false };
    bool deviceBusy { false };
    int clockListener { 0 };
    std::thread thread;

    void Run();
    void WaitLocked(std::unique_lock<std::mutex>& lock, Waiting why, uint64_t dueMs);
    // Tells each ended stream's notice, unless the stream was closed meanwhile.
    void Tell(std::unique_lock<std::mutex>& lock, const std::vector<StreamMix::Ended>& ended);
};

void AudioMixer::State::WaitLocked(std::unique_lock<std::mutex>& lock, Waiting why, uint64_t dueMs)
{
    waiting = why;
    settled.notify_all();
    if (why == Waiting::ForStreams) {
        wake.wait(lock, [this] { return stopping || mix.AnyPlaying(); });
    } else if (IsClockVirtual()) {
        clockMoved = false;
        wake.wait(lock, [this] { return stopping || clockMoved; });
    } else {
        const uint64_t now = SteadyMs();
        wake.wait_for(lock, std::chrono::milliseconds(dueMs > now ? dueMs - now : 0), [this] { return stopping; });
    }
    waiting = Waiting::No;
}

void AudioMixer::State::Tell(std::unique_lock<std::mutex>& lock, const std::vector<StreamMix::Ended>& ended)
{
    for (const StreamMix::Ended& end : ended) {
        if (!end.notice || mix.Status(end.id) == AudioStreamStatus::Closed)
            continue;
        lock.unlock();
        end.notice(*owner, end.id);
        lock.lock();
    }
}

void AudioMixer::State::Run()
{
    pthread_setname_np(pthread_self(), "zq-audio");
    std::vector<int16_t> period(kPeriodFrames * kAudioChannels);
    std::vector<StreamMix::Ended> ended;
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (!mix.AnyPlaying()) {
            if (deviceBusy) {
                device->Idle();
                deviceBusy = false;
            }
            WaitLocked(lock, Waiting::ForStreams, 0);
            continue;
        }
        if (!device) {
            // Opening a device may take a while (a sound server is asked): unlocked, so
            // that streams can be opened and asked about meanwhile.
            lock.unlock();
            std::unique_ptr<AudioDevice> opened = openDevice ? openDevice() : nullptr;
            lock.lock();
            device = opened ? std::move(opened) : OpenNullDevice();
            continue;
        }
        const uint64_t due = device->ReadyAtMs();
        if (due > SteadyMs()) {
            WaitLocked(lock, Waiting::ForClock, due);
            continue;
        }
        ended.clear();
        const size_t frames = mix.Mix(period, ended);
        // The device is the thread's own: writing may block, so it happens unlocked.
        lock.unlock();
        const bool written = frames == 0 || device->Write(std::span(period).first(frames * kAudioChannels));
        lock.lock();
        deviceBusy = true;
        if (!written) {
            // The output went away: its streams end as if played out, and later ones play
            // into nothing.
            mix.EndAll(ended);
            device = OpenNullDevice();
            deviceBusy = false;
        }
        Tell(lock, ended);
    }
}

std::unique_ptr<AudioMixer> AudioMixer::Open()
{
    const char* wanted = std::getenv("ZQ_AUDIO");
    if (wanted && std::string_view(wanted) == "null")
        return std::make_unique<AudioMixer>(OpenNullDevice());
    return std::make_unique<AudioMixer>(AudioDeviceOpener(OpenAlsaDevice));
}

AudioMixer::AudioMixer(std::unique_ptr<AudioDevice> device)
    : AudioMixer(device ? std::move(device) : OpenNullDevice(), {})
{
}

AudioMixer::AudioMixer(AudioDeviceOpener openDevice)
    : AudioMixer(nullptr, std::move(openDevice))
{
}

AudioMixer::AudioMixer(std::unique_ptr<AudioDevice> device, AudioDeviceOpener openDevice)
    : m_state(std::make_shared<State>())
{
    m_state->owner = this;
    m_state->device = std::move(device);
    m_state->openDevice = std::move(openDevice);
    // A listener may still be called once after its removal: it holds the state weakly.
    m_state->clockListener = AddClockListener([weak = std::weak_ptr<State>(m_state)] {
        if (auto state = weak.lock()) {
            std::lock_guard lock(state->mutex);
            state->clockMoved = true;
            state->wake.notify_all();
        }
    });
    m_state->thread = std::thread([state = m_state.get()] { state->Run(); });
}

AudioMixer::~AudioMixer()
{
    RemoveClockListener(m_state->clockListener);
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        m_state->wake.notify_all();
        m_state->settled.notify_all();
    }
    m_state->thread.join();
}

AudioStreamId AudioMixer::OpenStream(const std::filesystem::path& file)
{
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (!ReadWholeFile(file, *bytes))
        return 0;
    return OpenStream(std::move(bytes));
}

AudioStreamId AudioMixer::OpenStream(AudioBytes bytes)
{
    // Decoding the file through once to check it takes a moment: not under the lock.
    auto decoder = Mp3Decoder::Open(std::move(bytes));
    if (!decoder)
        return 0;
    std::lock_guard lock(m_state->mutex);
    return m_state->mix.Add(std::move(decoder));
}

bool AudioMixer::Start(AudioStreamId stream, int loops, AudioEndNotice notice)
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->mix.Start(stream, loops, std::move(notice)))
        return false;
    m_state->wake.notify_all();
    return true;
}

void AudioMixer::Close(AudioStreamId stream)
{
    std::lock_guard lock(m_state->mutex);
    m_state->mix.Remove(stream);
}

AudioStreamStatus AudioMixer::Status(AudioStreamId stream) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->mix.Status(stream);
}

void AudioMixer::Settle()
{
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    state.settled.wait(lock, [&state] {
        return (state.waiting == State::Waiting::ForStreams && !state.mix.AnyPlaying())
            || (state.waiting == State::Waiting::ForClock && !state.clockMoved) || state.stopping;
    });
}

} // namespace os
