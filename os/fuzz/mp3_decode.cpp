// Sound files are read from the program's "sound" folder, where anything may have been
// put: decoding them must fail cleanly or yield whole frames, never crash or hang.
#include "os/audio/audio_mixer.h"
#include "os/audio/mp3_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    auto decoder = os::Mp3Decoder::Open(bytes);
    if (!decoder)
        return 0;
    // Two loops through the mix, as a stream played twice: each as long as the check said.
    os::StreamMix mix;
    const os::AudioStreamId id = mix.Add(std::move(decoder));
    if (!mix.Start(id, 2, {}))
        std::abort();
    std::vector<int16_t> period(1024 * os::kAudioChannels);
    std::vector<os::StreamMix::Ended> ended;
    size_t frames = 0;
    while (mix.AnyPlaying())
        frames += mix.Mix(period, ended);
    if (ended.size() != 1 || frames != 2 * os::DecodeMp3(bytes).size() / os::kAudioChannels)
        std::abort();
    return 0;
}
