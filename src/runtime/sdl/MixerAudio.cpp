#include "runtime/sdl/MixerAudio.h"

#include "runtime/AudioClip.h"
#include "runtime/Log.h"
#include "runtime/SilentAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if GLINT_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace glint {

namespace {
constexpr int RATE = 44100;
constexpr int CHUNK_FRAMES = 1024; // about 23 ms: short enough for taps, long enough for slow machines
constexpr int START_CHANNELS = 16;

// Nobody hears the fallback driver: a low rate and large buffers, so that its thread mixes little and
// seldom wakes.
constexpr int FALLBACK_RATE = 11025;
constexpr int FALLBACK_CHUNK_FRAMES = 8192;

bool startMixer(int rate, int chunkFrames) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(rate, AUDIO_S16SYS, 2, chunkFrames) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

#if GLINT_HAVE_ALSA
// ALSA explains on stderr, in many lines, every card it does not find while SDL looks for one; open() says
// what matters in one line of the game's log.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

int mixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
} // namespace

std::unique_ptr<AudioDevice> MixerAudio::open(Log& log, const char* fallbackDriver) {
#if GLINT_HAVE_ALSA
    snd_lib_error_set_handler(quietAlsa);
#endif
    if (!startMixer(RATE, CHUNK_FRAMES)) {
        const std::string why = SDL_GetError();
        // An override, so that an SDL_AUDIODRIVER naming the missing device does not win again.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, fallbackDriver, SDL_HINT_OVERRIDE);
        const bool fallback = startMixer(FALLBACK_RATE, FALLBACK_CHUNK_FRAMES);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!fallback) {
            log.warning("audio: no sound device (" + why + "); the game runs silent");
            return std::make_unique<SilentAudio>();
        }
        log.warning("audio: no sound device (" + why + "); sound goes to SDL's " + fallbackDriver +
                    " driver");
    }
    int rate = RATE;
    Uint16 format = AUDIO_S16SYS;
    int channels = 2;
    Mix_QuerySpec(&rate, &format, &channels);
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::unique_ptr<AudioDevice>(new MixerAudio(driver ? driver : "", rate, format, channels));
}

MixerAudio::MixerAudio(std::string driver, int rate, std::uint16_t format, int channels)
    : driver_(std::move(driver)), rate_(rate), format_(format), channels_(channels) {
    owners_.assign(static_cast<std::size_t>(Mix_AllocateChannels(START_CHANNELS)), 0);
}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : clips_)
        Mix_FreeChunk(c.chunk);
    for (Converted& c : retired_)
        Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::chunk(const AudioClip& clip) {
    auto it = clips_.find(&clip);
    if (it != clips_.end()) {
        if (it->second.version == clip.version)
            return it->second.chunk;
        retired_.push_back(std::move(it->second));
        clips_.erase(it);
    }
    if (clip.samples.empty() || clip.sampleRate <= 0)
        return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.sampleRate, format_, static_cast<Uint8>(channels_),
                          rate_) < 0)
        return nullptr;
    const std::size_t bytes = clip.samples.size() * sizeof(std::int16_t);
    std::vector<std::uint8_t> pcm(bytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(pcm.data(), clip.samples.data(), bytes);
    cvt.buf = pcm.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0)
        return nullptr;
    pcm.resize(cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : bytes);
    Mix_Chunk* made = Mix_QuickLoad_RAW(pcm.data(), static_cast<Uint32>(pcm.size()));
    if (!made)
        return nullptr;
    clips_.emplace(&clip, Converted{clip.version, std::move(pcm), made});
    return made;
}

int MixerAudio::channelOf(Voice voice) const {
    if (voice == 0)
        return -1;
    for (std::size_t ch = 0; ch < owners_.size(); ++ch)
        if (owners_[ch] == voice)
            return static_cast<int>(ch);
    return -1;
}

AudioDevice::Voice MixerAudio::play(const AudioClip& clip, float volume, bool loop) {
    Mix_Chunk* c = chunk(clip);
    if (!c)
        return 0;
    // A channel that is not playing, so that its volume can be set before it starts.
    int free = -1;
    for (std::size_t ch = 0; ch < owners_.size() && free < 0; ++ch)
        if (!Mix_Playing(static_cast<int>(ch)))
            free = static_cast<int>(ch);
    if (free < 0) {
        free = static_cast<int>(owners_.size());
        owners_.resize(static_cast<std::size_t>(Mix_AllocateChannels(free * 2)), 0);
        if (free >= static_cast<int>(owners_.size()))
            return 0;
    }
    Mix_Volume(free, mixVolume(volume));
    if (Mix_PlayChannel(free, c, loop ? -1 : 0) < 0)
        return 0;
    const Voice voice = nextVoice_++;
    owners_[static_cast<std::size_t>(free)] = voice;
    return voice;
}

void MixerAudio::stop(Voice voice) {
    const int ch = channelOf(voice);
    if (ch < 0)
        return;
    Mix_HaltChannel(ch);
    owners_[static_cast<std::size_t>(ch)] = 0;
}

void MixerAudio::setVolume(Voice voice, float volume) {
    if (const int ch = channelOf(voice); ch >= 0)
        Mix_Volume(ch, mixVolume(volume));
}

bool MixerAudio::playing(Voice voice) const {
    const int ch = channelOf(voice);
    return ch >= 0 && Mix_Playing(ch);
}

} // namespace glint
