// Sound effects by name: a clip with its volume and pitch, in named groups.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Reflect.h"

namespace morvane {

/// One named sound effect.
struct VoicePack {
  std::string Name;
  AudioClipRef voice;
  float volume = 1.0f;
  float pitch = 1.0f;

  void Reflect(Reflector& r);
};

/// A named, ordered list of sound effects.
struct VoiceGroup {
  std::string Name;
  std::vector<VoicePack> voicePacks;

  /// The first entry of that name, or null.
  VoicePack* Get(const std::string& Name) {
    for (auto& p : voicePacks)
      if (p.Name == Name) return &p;
    return nullptr;
  }

  void Reflect(Reflector& r);
};

/// Sound groups (one per voice pack) addressed by group and entry name.
struct VoiceTeam {
  std::vector<VoiceGroup> voiceGroups;

  /// The first entry named Name across the groups named ClassName; a group lacking it does not
  /// end the search.
  VoicePack* Get(const std::string& ClassName, const std::string& Name) {
    for (auto& g : voiceGroups) {
      if (g.Name != ClassName) continue;
      if (VoicePack* p = g.Get(Name)) return p;
    }
    return nullptr;
  }

  void Reflect(Reflector& r);
};

}  // namespace morvane
