// Ten notification sounds at once, decoded and mixed as the mixer thread does it. The
// "core_share" counter is the processor time spent per second of sound, shown as a time:
// "5ms" is 5 ms of one core per second played, 0.5 % of the core.
#include "os/audio/audio_mixer.h"
#include "os/audio/mp3_decoder.h"
#include "os/base/atomic_file.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kStreams = 10;

const std::vector<os::AudioBytes>& Sounds()
{
    static const std::vector<os::AudioBytes> sounds = [] {
        std::vector<os::AudioBytes> out;
        for (const char* name :
            { "friend_login_notice.mp3", "friend_gamestart_notice.mp3", "chat_notice.mp3", "note_notice.MP3",
                "guild_notice.MP3", "friend_birthday_notice.mp3", "friend_levelup_notice.mp3", "gift_notice.mp3" }) {
            auto bytes = std::make_shared<std::vector<uint8_t>>();
            if (os::ReadWholeFile(std::filesystem::path(ZQ_SOUND_DIR) / name, *bytes))
                out.push_back(std::move(bytes));
        }
        return out;
    }();
    return sounds;
}

// Mixes every stream of the mix to its end; the frames of sound that made.
size_t MixToEnd(os::StreamMix& mix)
{
    std::vector<int16_t> period(os::AudioMixer::kPeriodFrames * os::kAudioChannels);
    std::vector<os::StreamMix::Ended> ended;
    size_t frames = 0;
    while (mix.AnyPlaying()) {
        frames += mix.Mix(period, ended);
        benchmark::DoNotOptimize(period.data());
    }
    return frames;
}

void Run(benchmark::State& state, bool openInside)
{
    const auto& sounds = Sounds();
    if (sounds.size() != 8) {
        state.SkipWithError("the sounds were not built");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<os::Mp3Decoder>> decoders;
        if (!openInside)
            state.PauseTiming();
        for (int i = 0; i < kStreams; ++i)
            decoders.push_back(os::Mp3Decoder::Open(sounds[i % sounds.size()]));
        if (!openInside)
            state.ResumeTiming();
        os::StreamMix mix;
        for (auto& decoder : decoders)
            mix.Start(mix.Add(std::move(decoder)), 1, {});
        seconds += static_cast<double>(MixToEnd(mix)) / os::kAudioRate;
    }
    state.counters["core_share"]
        = benchmark::Counter(seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// What the mixer thread spends while the ten play.
void BM_MixTenStreams(benchmark::State& state)
{
    Run(state, false);
}
BENCHMARK(BM_MixTenStreams)->Unit(benchmark::kMillisecond);

// The same with the check that each file is whole, made once when a stream opens.
void BM_OpenAndMixTenStreams(benchmark::State& state)
{
    Run(state, true);
}
BENCHMARK(BM_OpenAndMixTenStreams)->Unit(benchmark::kMillisecond);

} // namespace
