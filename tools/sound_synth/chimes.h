#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace synth {

inline constexpr int kRate = 44100;
// Every sound peaks here, so that two sounds at once still stay below full scale.
inline constexpr float kPeak = 0.5f;
inline constexpr int kFadeInFrames = kRate * 3 / 1000; // 3 ms
inline constexpr int kFadeOutFrames = kRate * 25 / 1000; // 25 ms

enum class Voice {
    Bell, // warm partials, long ring
    Mallet, // wooden attack, short ring
    Glass, // bright inharmonic sparkle
    Beep, // plain tone with flat sustain, for the older four
};

struct Note {
    int startMs;
    int midi; // 69 = A4, 440 Hz
    int lengthMs;
    float gain;
};

struct Sound {
    std::string_view file;
    int lengthMs;
    Voice voice;
    std::span<const Note> notes;
};

// The eight notification sounds in index order, then the older four.
std::span<const Sound> Sounds();

// One sound as mono samples in [-kPeak, kPeak], lengthMs long, faded in and out.
std::vector<float> Render(const Sound& sound);

} // namespace synth
