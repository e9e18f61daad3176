#include "tools/sound_synth/chimes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace synth {

namespace {

// MIDI note numbers of the scale we use.
enum : int {
    G5 = 79,
    A5 = 81,
    B5 = 83,
    C6 = 84,
    D6 = 86,
    E6 = 88,
    G6 = 91,
    A6 = 93,
    B6 = 95,
    C7 = 96,
    D7 = 98,
    E7 = 100,
    G7 = 103,
    B7 = 107,
};

// A rising major triad: someone arrived.
constexpr Note kLogin[] = { { 0, C6, 520, 1.0f }, { 110, E6, 520, 0.9f }, { 220, G6, 580, 0.9f } };
// A quick run up two octaves: a game begins.
constexpr Note kGameStart[] = { { 0, G5, 300, 0.9f }, { 80, C6, 300, 0.9f }, { 160, E6, 300, 0.9f },
    { 240, G6, 300, 0.9f }, { 320, C7, 430, 1.0f } };
// Two bright taps, short enough for a busy conversation.
constexpr Note kChat[] = { { 0, A6, 260, 0.9f }, { 90, E7, 410, 1.0f } };
// An open fifth with a soft octave above it: a letter in the box.
constexpr Note kNote[] = { { 0, D6, 700, 1.0f }, { 0, A6, 700, 0.5f }, { 180, D7, 720, 0.45f } };
// Ding-dong-ding for the guild.
constexpr Note kGuild[] = { { 0, E6, 350, 1.0f }, { 150, C6, 350, 0.9f }, { 300, G6, 500, 1.0f } };
// A cheerful climb and turn.
constexpr Note kBirthday[] = { { 0, G5, 300, 0.8f }, { 110, C6, 300, 0.85f }, { 220, E6, 300, 0.9f },
    { 330, G6, 300, 0.95f }, { 440, E6, 300, 0.85f }, { 550, C7, 550, 1.0f } };
// A short fanfare ending on a held chord.
constexpr Note kLevelUp[] = { { 0, C6, 250, 0.8f }, { 70, E6, 250, 0.8f }, { 140, G6, 250, 0.85f },
    { 210, C7, 250, 0.9f }, { 350, E6, 650, 0.6f }, { 350, G6, 650, 0.6f }, { 350, C7, 650, 0.8f } };
// Sparkles.
constexpr Note kGift[] = { { 0, E7, 300, 0.8f }, { 60, B6, 300, 0.7f }, { 120, G7, 300, 0.8f }, { 180, E7, 300, 0.7f },
    { 240, B7, 460, 0.9f } };

// The older four: plain tones.
constexpr Note kOldLogin[] = { { 0, C6, 120, 1.0f }, { 130, G6, 160, 1.0f } };
constexpr Note kOldMessage[] = { { 0, A6, 150, 1.0f } };
constexpr Note kOldEmail[] = { { 0, G6, 120, 1.0f }, { 130, C6, 160, 1.0f } };
constexpr Note kOldMemo[] = { { 0, E6, 70, 1.0f }, { 100, E6, 70, 1.0f }, { 200, E6, 70, 1.0f } };

constexpr Sound kSounds[] = {
    { "friend_login_notice.mp3", 800, Voice::Bell, kLogin },
    { "friend_gamestart_notice.mp3", 750, Voice::Mallet, kGameStart },
    { "chat_notice.mp3", 500, Voice::Glass, kChat },
    { "note_notice.MP3", 900, Voice::Bell, kNote },
    { "guild_notice.MP3", 800, Voice::Mallet, kGuild },
    { "friend_birthday_notice.mp3", 1100, Voice::Bell, kBirthday },
    { "friend_levelup_notice.mp3", 1000, Voice::Mallet, kLevelUp },
    { "gift_notice.mp3", 700, Voice::Glass, kGift },
    { "login.mp3", 320, Voice::Beep, kOldLogin },
    { "message.mp3", 180, Voice::Beep, kOldMessage },
    { "email.mp3", 320, Voice::Beep, kOldEmail },
    { "memo.mp3", 300, Voice::Beep, kOldMemo },
};

struct Partial {
    float ratio; // of the fundamental
    float gain;
    float decayMs; // time for the partial to fall to 1/e
};

struct VoiceShape {
    std::array<Partial, 4> partials;
    int attackMs;
    int releaseMs; // fade at the note's end
};

VoiceShape ShapeOf(Voice voice)
{
    switch (voice) {
    case Voice::Bell:
        return { { { { 1.0f, 1.0f, 420 }, { 2.0f, 0.35f, 260 }, { 3.0f, 0.12f, 160 }, { 4.2f, 0.05f, 90 } } }, 4, 40 };
    case Voice::Mallet:
        return { { { { 1.0f, 1.0f, 200 }, { 4.0f, 0.22f, 40 }, { 10.0f, 0.04f, 12 }, { 2.0f, 0.1f, 90 } } }, 2, 30 };
    case Voice::Glass:
        return { { { { 1.0f, 1.0f, 260 }, { 2.76f, 0.28f, 120 }, { 5.4f, 0.08f, 60 }, { 2.0f, 0.1f, 150 } } }, 2, 40 };
    case Voice::Beep:
        return { { { { 1.0f, 1.0f, 1e6f }, { 3.0f, 0.08f, 1e6f }, { 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 1.0f } } }, 8,
            12 };
    }
    return {};
}

float Frequency(int midi)
{
    return 440.0f * std::exp2(static_cast<float>(midi - 69) / 12.0f);
}

// A raised cosine from 0 to 1 over `length` frames.
float Ramp(int position, int length)
{
    if (position >= length)
        return 1.0f;
    return 0.5f
        - 0.5f * std::cos(std::numbers::pi_v<float> * static_cast<float>(position) / static_cast<float>(length));
}

void AddNote(std::vector<float>& out, const Note& note, const VoiceShape& shape)
{
    const int start = note.startMs * kRate / 1000;
    const int length = std::min<int>(note.lengthMs * kRate / 1000, static_cast<int>(out.size()) - start);
    const int attack = shape.attackMs * kRate / 1000;
    const int release = shape.releaseMs * kRate / 1000;
    const float fundamental = Frequency(note.midi);
    for (const Partial& partial : shape.partials) {
        const float hz = fundamental * partial.ratio;
        if (partial.gain <= 0.0f || hz >= kRate / 2.0f)
            continue;
        const double step = 2.0 * std::numbers::pi * hz / kRate;
        for (int i = 0; i < length; ++i) {
            const float ms = static_cast<float>(i) * 1000.0f / kRate;
            const float envelope = Ramp(i, attack) * Ramp(length - 1 - i, release) * std::exp(-ms / partial.decayMs);
            out[start + i] += note.gain * partial.gain * envelope * static_cast<float>(std::sin(step * i));
        }
    }
}

} // namespace

std::span<const Sound> Sounds()
{
    return kSounds;
}

std::vector<float> Render(const Sound& sound)
{
    std::vector<float> out(static_cast<size_t>(sound.lengthMs) * kRate / 1000, 0.0f);
    const VoiceShape shape = ShapeOf(sound.voice);
    for (const Note& note : sound.notes)
        AddNote(out, note, shape);

    float peak = 0.0f;
    for (float sample : out)
        peak = std::max(peak, std::abs(sample));
    const float scale = peak > 0.0f ? kPeak / peak : 0.0f;
    const int frames = static_cast<int>(out.size());
    for (int i = 0; i < frames; ++i)
        out[i] *= scale * Ramp(i, kFadeInFrames) * Ramp(frames - 1 - i, kFadeOutFrames);
    return out;
}

} // namespace synth
