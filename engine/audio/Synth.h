// Sound synthesis from recipes: every clip the game plays is made from a small JSON recipe under
// assets/audio/, so the game ships no sound files. Loaded clips know their length at once and are
// synthesised when first played.
//
// Effect recipe:  {"sampleRate": 22050, "duration": 0.25,
//                  "layers": [{"wave": "sine|square|saw|triangle|noise", "freq": 660, "freqEnd": 220,
//                              "start": 0, "length": 0.25, "volume": 0.6, "attack": 0.005, "release": 0.2,
//                              "vibratoHz": 0, "vibratoDepth": 0, "lowpass": 0}]}
// Music recipe:   {"sampleRate": 22050, "tempo": 120, "bars": 8, "loop": true,
//                  "tracks": [{"wave": "triangle", "volume": 0.25, "octave": 0, "release": 0.1,
//                              "notes": "C4 E4 G4 - A4/2 G4/2 ... (a dash rests; /2 halves, *2 doubles a
//                              beat)"}]}
#pragma once

#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace morvane {

/// Builds a clip from recipe JSON text; null (and error set) when the recipe is not valid.
std::shared_ptr<AudioClip> SynthesizeClip(const std::string& recipeJson, std::string* error = nullptr);
/// The same clip with its length known and its samples made when it is first realised (played).
std::shared_ptr<AudioClip> SynthesizeClipOnFirstUse(const std::string& recipeJson,
                                                    std::string* error = nullptr);

/// Installs the AudioClip loader that reads <assets>/audio/<name>.json recipes.
void InstallAudioClipLoader(const std::string& assetsRoot);

}  // namespace morvane
