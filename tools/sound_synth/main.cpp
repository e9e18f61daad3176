// Synthesises the program's notification sounds and writes them as mp3 files into every
// folder named on the command line (created when missing):
//     sound_synth build/sound build/tests/sound
#include "tools/sound_synth/chimes.h"

#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kBitRateKbps = 96;

struct LameDeleter {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

// A sound that clips or starts or ends with a click must never reach a user.
bool IsSane(const synth::Sound& sound, const std::vector<float>& samples)
{
    if (samples.empty())
        return false;
    for (float sample : samples)
        if (!(std::abs(sample) <= synth::kPeak + 1e-4f))
            return false;
    return std::abs(samples.front()) < 1e-4f && std::abs(samples.back()) < 1e-4f
        && samples.size() == static_cast<size_t>(sound.lengthMs) * synth::kRate / 1000;
}

// Mono, constant bit rate, with the tag that tells decoders the exact sample count, so
// that the decoded sound is as long as the synthesised one.
std::vector<uint8_t> Encode(const std::vector<float>& samples)
{
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame)
        return {};
    lame_set_in_samplerate(lame.get(), synth::kRate);
    lame_set_out_samplerate(lame.get(), synth::kRate);
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_brate(lame.get(), kBitRateKbps);
    lame_set_quality(lame.get(), 2);
    lame_set_bWriteVbrTag(lame.get(), 1);
    if (lame_init_params(lame.get()) < 0)
        return {};

    std::vector<short> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(samples[i] * 32767.0f));

    // The size lame asks for: 1.25 times the samples plus 7200 bytes.
    std::vector<uint8_t> out(pcm.size() * 5 / 4 + 7200);
    const int encoded = lame_encode_buffer(
        lame.get(), pcm.data(), pcm.data(), static_cast<int>(pcm.size()), out.data(), static_cast<int>(out.size()));
    if (encoded < 0)
        return {};
    const int flushed = lame_encode_flush(lame.get(), out.data() + encoded, static_cast<int>(out.size()) - encoded);
    if (flushed < 0)
        return {};
    out.resize(static_cast<size_t>(encoded + flushed));

    // The first frame was left empty for the tag; fill it now that the counts are known.
    std::vector<uint8_t> tag(out.size());
    const size_t tagSize = lame_get_lametag_frame(lame.get(), tag.data(), tag.size());
    if (tagSize == 0 || tagSize > out.size())
        return {};
    std::copy(tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(tagSize), out.begin());
    return out;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER...\n", argv[0]);
        return 2;
    }
    for (const synth::Sound& sound : synth::Sounds()) {
        const std::vector<float> samples = synth::Render(sound);
        if (!IsSane(sound, samples)) {
            std::fprintf(stderr, "%.*s: clips, clicks or has the wrong length\n", static_cast<int>(sound.file.size()),
                sound.file.data());
            return 1;
        }
        const std::vector<uint8_t> mp3 = Encode(samples);
        if (mp3.empty()) {
            std::fprintf(stderr, "%.*s: encoding failed\n", static_cast<int>(sound.file.size()), sound.file.data());
            return 1;
        }
        for (int i = 1; i < argc; ++i) {
            const std::filesystem::path folder = argv[i];
            std::error_code error;
            std::filesystem::create_directories(folder, error);
            if (!WriteFile(folder / sound.file, mp3)) {
                std::fprintf(
                    stderr, "%s: cannot write %.*s\n", argv[i], static_cast<int>(sound.file.size()), sound.file.data());
                return 1;
            }
        }
    }
    return 0;
}
