#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glint {

// Builds the game's sounds from code, so the scene needs no recorded audio files.
// Every clip is rendered afresh on request, sounds the same at any sample rate and is identical from run to
// run (noise comes from fixed seeds). Rendering the tune takes a quarter of a second, so the build renders
// every clip once into WAV files (src/scene/tools/WriteClips.cpp), which the game loads at start-up.
class ClipSynth {
public:
    // Mono 16-bit PCM of the named clip at sampleRate; empty for an unknown name or a sample rate below 1.
    // Effects peak at about -3 dBFS and begin and end in silence; "Tune" is a quiet (-12 dBFS) loop whose
    // last sample runs on into its first.
    static std::vector<std::int16_t> synthesise(std::string_view clipName, int sampleRate);

    // The names synthesise knows, effects first and "Tune" last.
    static const std::vector<std::string>& clipNames();

    // The named clip from `folder`/<name>.wav when that file holds mono 16-bit PCM at sampleRate; else, also
    // for an empty folder, the clip synthesised.
    static std::vector<std::int16_t> load(std::string_view clipName, int sampleRate,
                                          const std::string& folder);
    // Writes the named clip at sampleRate to `folder`/<name>.wav (the folder must exist); false on failure.
    static bool save(std::string_view clipName, int sampleRate, const std::string& folder);
};

} // namespace glint
