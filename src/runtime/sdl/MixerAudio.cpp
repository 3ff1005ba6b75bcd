#include "runtime/sdl/MixerAudio.h"

#include "runtime/AudioClip.h"
#include "runtime/Log.h"
#include "runtime/SilentAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#if GLINT_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace glint {

namespace {
constexpr int START_CHANNELS = 16;

struct Spec {
    int rate;
    int chunkFrames;
};
// About 23 ms a buffer: short enough for taps, long enough for slow machines.
constexpr Spec HEARD{44100, 1024};
// Nobody listens to these drivers live, and their thread wakes once a buffer whatever it plays: a low rate
// and half-second buffers keep it to two short wakes a second (at 44.1 kHz and 1024 frames it costs many
// times what the paused game does). Longer buffers would save little more, and closing the device waits
// up to three of them. The clips are converted to whatever the device opened with, and SDL_mixer mixes at
// any rate.
constexpr Spec UNHEARD{8000, 4096};

bool unheard(std::string_view driver) {
    return driver == "dummy" || driver == "disk";
}

// Opens the mixer on the driver SDL picks (SDL_AUDIODRIVER, or the first that starts), with the settings
// that suit it.
bool startMixer(Spec& opened) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    const char* driver = SDL_GetCurrentAudioDriver();
    opened = driver && unheard(driver) ? UNHEARD : HEARD;
    if (Mix_OpenAudio(opened.rate, AUDIO_S16SYS, 2, opened.chunkFrames) != 0) {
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
    Spec spec = HEARD;
    if (!startMixer(spec)) {
        const std::string why = SDL_GetError();
        // An override, so that an SDL_AUDIODRIVER naming the missing device does not win again.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, fallbackDriver, SDL_HINT_OVERRIDE);
        const bool fallback = startMixer(spec);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!fallback) {
            log.warning("audio: no sound device (" + why + "); the game runs silent");
            return std::make_unique<SilentAudio>();
        }
        log.warning("audio: no sound device (" + why + "); sound goes to SDL's " + fallbackDriver +
                    " driver");
    }
    int rate = spec.rate;
    Uint16 format = AUDIO_S16SYS;
    int channels = 2;
    Mix_QuerySpec(&rate, &format, &channels);
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::unique_ptr<AudioDevice>(new MixerAudio(driver ? driver : "", rate, format, channels));
}

void MixerAudio::closeAtExit(std::unique_ptr<AudioDevice> device) {
    auto* mixer = dynamic_cast<MixerAudio*>(device.get());
    if (!mixer || mixer->driver_ != "dummy")
        return; // closed here, as always
    Mix_HaltChannel(-1);
    // Never freed, and reachable to the end, so that the mixer's thread still finds its clips and a leak
    // check finds nothing lost.
    static auto* const kept = new std::vector<std::unique_ptr<AudioDevice>>();
    kept->push_back(std::move(device));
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
    std::vector<std::uint8_t> pcm = convert(clip);
    if (pcm.empty())
        return nullptr;
    Mix_Chunk* made = Mix_QuickLoad_RAW(pcm.data(), static_cast<Uint32>(pcm.size()));
    if (!made)
        return nullptr;
    clips_.emplace(&clip, Converted{clip.version, std::move(pcm), made});
    return made;
}

std::vector<std::uint8_t> MixerAudio::convert(const AudioClip& clip) const {
    // Through a stream, a piece at a time, into a buffer of the converted size: converting in place would
    // need the clip's size times SDL's worst-case growth, several times what the tune comes to.
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_S16SYS, 1, clip.sampleRate, format_, static_cast<Uint8>(channels_), rate_);
    if (!stream)
        return {};
    const std::size_t frameBytes = SDL_AUDIO_BITSIZE(format_) / 8 * static_cast<std::size_t>(channels_);
    const double frames = std::ceil(static_cast<double>(clip.samples.size()) * rate_ / clip.sampleRate);
    std::vector<std::uint8_t> pcm;
    pcm.reserve(static_cast<std::size_t>(frames) * frameBytes);
    auto take = [&] {
        const int ready = SDL_AudioStreamAvailable(stream);
        if (ready <= 0)
            return;
        const std::size_t had = pcm.size();
        pcm.resize(had + static_cast<std::size_t>(ready));
        const int got = SDL_AudioStreamGet(stream, pcm.data() + had, ready);
        pcm.resize(had + static_cast<std::size_t>(std::max(got, 0)));
    };
    constexpr std::size_t PIECE = 16384; // samples
    bool ok = true;
    for (std::size_t at = 0; ok && at < clip.samples.size(); at += PIECE) {
        const std::size_t n = std::min(PIECE, clip.samples.size() - at);
        ok = SDL_AudioStreamPut(stream, clip.samples.data() + at,
                                static_cast<int>(n * sizeof(std::int16_t))) == 0;
        take();
    }
    ok = ok && SDL_AudioStreamFlush(stream) == 0;
    take();
    SDL_FreeAudioStream(stream);
    if (!ok)
        return {};
    pcm.shrink_to_fit(); // a no-op unless the estimate fell short
    return pcm;
}

std::size_t MixerAudio::bytesHeld() const {
    std::size_t bytes = 0;
    for (const auto& [clip, c] : clips_)
        bytes += c.pcm.capacity();
    for (const Converted& c : retired_)
        bytes += c.pcm.capacity();
    return bytes;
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
