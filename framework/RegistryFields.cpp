// The named registries' reflected fields, out of their headers: each field of a list instantiates
// the reflector's list machinery, which every file including the manager would otherwise repeat.
#include "framework/ColorGroup.h"
#include "framework/NumberGroup.h"
#include "framework/ObjectGroup.h"
#include "framework/ObjectTeam.h"
#include "framework/SpriteTeam.h"
#include "framework/Steper.h"
#include "framework/Sundries.h"
#include "framework/VoiceTeam.h"

namespace morvane {

// The quoted text is the key handed to the reflector. It is separate from the member's C++ name,
// so renaming a member must not change it by accident.
void ColorPack::Reflect(Reflector& r) {
  r.Field("Name", Name);
  r.Field("color", color);
}

void ColorGroup::Reflect(Reflector& r) {
  r.Field("colorPacks", colorPacks);
}

// Both numbers are needed: Steper counts in intNumber, while Timer keeps its paused flag there and
// the seconds left in floatNumber.
void NumberPack::Reflect(Reflector& r) {
  r.Field("Name", Name);
  r.Field("intNumber", intNumber);
  r.Field("floatNumber", floatNumber);
}

void NumberGroup::Reflect(Reflector& r) {
  r.Field("numberPacks", numberPacks);
}

void ObjectPack::Reflect(Reflector& r) {
  r.Field("Name", Name);
  r.Field("gameObject", gameObject);
}

void ObjectGroup::Reflect(Reflector& r) {
  r.Field("Name", Name);
  r.Field("objectPacks", objectPacks);
}

void ObjectTeam::Reflect(Reflector& r) {
  r.Field("objectGroups", objectGroups);
}

void SpritePack::Reflect(Reflector& r) {
  r.Field("Name", Name);
  r.Field("sprite", sprite);
}

void SpriteGroup::Reflect(Reflector& r) {
  r.Field("Name", Name);
  r.Field("spritePacks", spritePacks);
}

// This key starts with a capital, unlike the spriteGroups key of Sundries.
void SpriteTeam::Reflect(Reflector& r) {
  r.Field("SpriteGroups", SpriteGroups);
}

// The counters sit one level down, in the numberPacks list of the wrapped NumberGroup.
void Steper::Reflect(Reflector& r) {
  r.Field("steper", steper);
}

// Sprites appear twice on purpose of lookup: GetSprite searches only spriteGroups, while
// spriteTeam is a separate set with its own Get. voiceGroup is a single group, not a list of them.
void Sundries::Reflect(Reflector& r) {
  r.Field("objectGroups", objectGroups);
  r.Field("spriteGroups", spriteGroups);
  r.Field("spriteTeam", spriteTeam);
  r.Field("colorGroup", colorGroup);
  r.Field("numberGroup", numberGroup);
  r.Field("voiceGroup", voiceGroup);
}

void VoicePack::Reflect(Reflector& r) {
  r.Field("Name", Name);
  r.Field("voice", voice);
  r.Field("volume", volume);
  r.Field("pitch", pitch);
}

void VoiceGroup::Reflect(Reflector& r) {
  r.Field("Name", Name);
  r.Field("voicePacks", voicePacks);
}

void VoiceTeam::Reflect(Reflector& r) {
  r.Field("voiceGroups", voiceGroups);
}

}  // namespace morvane
