/*
 * Plays sources through OpenAL, with one AL source per played component and one AL buffer per clip
 * in use. The maps are keyed by the ids stored in backendId, and a lookup for playback also checks
 * that the entry still belongs to the object asking. Open must succeed before Play has any effect.
 * Tick has to be called regularly, as it moves spatial sources with the listener and frees what
 * dropped components and clips leave behind.
 */
#include "engine/audio/openal/OpenAlAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace morvane {

namespace {
ALCdevice* Dev(void* d) {
  return static_cast<ALCdevice*>(d);
}
ALCcontext* Ctx(void* c) {
  return static_cast<ALCcontext*>(c);
}

// Ids are shared by every backend instance so that an id left on a clip by an earlier backend never
// names another clip's buffer.
uint32_t NextId() {
  // The first id is 1, so 0 can mean that none was given.
  static uint32_t next = 0;
  return ++next;
}

// Spatial sources are heard at full volume up to this distance, then fade inversely.
constexpr float kReferenceDistance = 6.0f;
}  // namespace

OpenAlAudioBackend::~OpenAlAudioBackend() {
  Close();
}

bool OpenAlAudioBackend::Open(const std::string& deviceName, std::string* error) {
  // An open backend keeps its device, whatever name is passed.
  if (context_) return true;
  // A null name asks OpenAL for the default device.
  device_ = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
  if (!device_) {
    if (error) *error = "no audio output device";
    return false;
  }
  context_ = alcCreateContext(Dev(device_), nullptr);
  if (!context_ || !alcMakeContextCurrent(Ctx(context_))) {
    // Reached with or without a context, depending on which call failed. Both handles go back to
    // null so that Open can be tried again.
    if (context_) alcDestroyContext(Ctx(context_));
    context_ = nullptr;
    alcCloseDevice(Dev(device_));
    device_ = nullptr;
    if (error) *error = "cannot create an audio context";
    return false;
  }
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return true;
}

void OpenAlAudioBackend::Close() {
  if (!context_) return;
  // AL calls act on the current context, so ours must be current before its objects are deleted.
  alcMakeContextCurrent(Ctx(context_));
  // Sources go before buffers, because OpenAL refuses to delete a buffer that is attached to a
  // source.
  for (auto& [id, slot] : sources_) {
    alSourceStop(slot.al);
    alDeleteSources(1, &slot.al);
    if (AudioSource* s = slot.owner.Get()) s->backendId = 0;
  }
  sources_.clear();
  for (auto& [id, slot] : buffers_) {
    alDeleteBuffers(1, &slot.al);
    if (auto c = slot.clip.lock()) c->backendId = 0;
  }
  buffers_.clear();
  // A context has to be released as current before it is destroyed, and the device can close only
  // after its context is gone.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(Ctx(context_));
  context_ = nullptr;
  alcCloseDevice(Dev(device_));
  device_ = nullptr;
}

uint32_t OpenAlAudioBackend::BufferFor(const AudioClipRef& clip) {
  // The first play of a deferred clip does its synthesis here, inside the call to Play.
  if (clip) clip->Realize();
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return 0;
  auto it = buffers_.find(clip->backendId);
  // A matching id is not enough: the buffer is reused only if its slot still refers to this very
  // clip.
  if (it != buffers_.end() && it->second.clip.lock() == clip) return it->second.al;
  std::vector<int16_t> pcm(clip->samples.size());
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(Clamp(clip->samples[i], -1.0f, 1.0f) * 32767.0f);
  BufferSlot slot;
  alGenBuffers(1, &slot.al);
  // OpenAL copies the data, so pcm may go out of scope afterwards.
  alBufferData(slot.al, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
               clip->sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &slot.al);
    Log::Warning(Log::Format("audio: cannot make a buffer for clip %s", clip->name.c_str()));
    // The clip's id is left alone, so the next Play tries again.
    return 0;
  }
  // Held weakly, so the buffer table does not keep a dropped clip alive; Tick looks for expired
  // ones.
  slot.clip = clip;
  clip->backendId = NextId();
  buffers_[clip->backendId] = slot;
  return slot.al;
}

// Returns the source's slot; with create false, one that has no slot gets null and no AL source is
// made.
OpenAlAudioBackend::SourceSlot* OpenAlAudioBackend::SlotFor(AudioSource& s, bool create) {
  auto it = sources_.find(s.backendId);
  if (it != sources_.end() && it->second.owner.Get() == &s) return &it->second;
  if (!create) return nullptr;
  SourceSlot slot;
  alGenSources(1, &slot.al);
  if (alGetError() != AL_NO_ERROR) return nullptr;
  alSourcei(slot.al, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(slot.al, AL_REFERENCE_DISTANCE, kReferenceDistance);
  slot.owner = &s;
  s.backendId = NextId();
  return &(sources_[s.backendId] = slot);
}

// Positions are given relative to the listener and pulled toward it as the spatial blend falls,
// which fades smoothly from flat (blend 0, at the listener) to fully positional (blend 1).
void OpenAlAudioBackend::Apply(const AudioSource& s, uint32_t al) const {
  // Mute only sets the gain to zero, so playback runs on and the sound returns at its current
  // place.
  alSourcef(al, AL_GAIN, s.mute ? 0.0f : std::max(0.0f, s.volume));
  // OpenAL needs a pitch above zero; the lower bound matches the one in AudioSource::isPlaying.
  alSourcef(al, AL_PITCH, Clamp(s.pitch, 0.01f, 4.0f));
  alSourcei(al, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
  Vec3 rel;
  float blend = Clamp01(s.spatialBlend);
  if (blend > 0 && s.node()) {
    // Turned into the listener's frame, then shortened. A source 12 units ahead plays at half
    // volume with blend 1 (6 / 12), but at full volume with blend 0.5, which puts it at 6.
    Vec3 local = listenerRot_.Inverse() * (s.node()->position() - listenerPos_);
    rel = local * blend;
  }
  // OpenAL's default listener looks along -z, so z is flipped to put what is ahead at +z in front.
  alSource3f(al, AL_POSITION, rel.x, rel.y, -rel.z);
}

void OpenAlAudioBackend::Play(AudioSource& s) {
  if (!context_) return;
  uint32_t buffer = BufferFor(s.clip);
  if (!buffer) return;
  SourceSlot* slot = SlotFor(s, true);
  if (!slot) return;
  // OpenAL rejects a new buffer on a playing source, so it is stopped first; this also restarts a
  // source that was already playing.
  alSourceStop(slot->al);
  alSourcei(slot->al, AL_BUFFER, static_cast<ALint>(buffer));
  Apply(s, slot->al);
  alSourcePlay(slot->al);
}

void OpenAlAudioBackend::Stop(AudioSource& s) {
  if (SourceSlot* slot = context_ ? SlotFor(s, false) : nullptr) alSourceStop(slot->al);
}

void OpenAlAudioBackend::Update(AudioSource& s) {
  if (SourceSlot* slot = context_ ? SlotFor(s, false) : nullptr) Apply(s, slot->al);
}

bool OpenAlAudioBackend::IsPlaying(const AudioSource& s) const {
  if (!context_) return false;
  auto it = sources_.find(s.backendId);
  if (it == sources_.end() || it->second.owner.Get() != &s) return false;
  ALint state = 0;
  alGetSourcei(it->second.al, AL_SOURCE_STATE, &state);
  // A paused source counts as playing, because it has not finished.
  return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenAlAudioBackend::Forget(AudioSource& s) {
  auto it = sources_.find(s.backendId);
  if (it == sources_.end()) return;
  if (context_) {
    alSourceStop(it->second.al);
    alDeleteSources(1, &it->second.al);
  }
  sources_.erase(it);
  s.backendId = 0;
}

// Only stores the pose; sources pick it up at their next Apply, from Tick, Update or Play.
void OpenAlAudioBackend::SetListener(Vec3 position, Quat rotation) {
  listenerPos_ = position;
  listenerRot_ = rotation;
}

void OpenAlAudioBackend::Tick() {
  if (!context_) return;
  for (auto it = sources_.begin(); it != sources_.end();) {
    AudioSource* s = it->second.owner.Get();
    if (!s) {
      // The component went away without telling us (its scene was torn down).
      alSourceStop(it->second.al);
      alDeleteSources(1, &it->second.al);
      it = sources_.erase(it);
      continue;
    }
    // Flat sources do not depend on the listener, so they are skipped; their volume and pitch
    // changes arrive through Update.
    if (s->spatialBlend > 0) {
      ALint state = 0;
      alGetSourcei(it->second.al, AL_SOURCE_STATE, &state);
      if (state == AL_PLAYING) Apply(*s, it->second.al);
    }
    ++it;
  }
  // Clips are few; a sweep every couple of seconds keeps buffers of dropped clips from piling up.
  if (++ticks_ % 120 != 0) return;
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (it->second.clip.expired()) {
      // Detach the buffer from any source still pointing at it before deleting it.
      for (auto& [id, slot] : sources_) {
        ALint b = 0;
        alGetSourcei(slot.al, AL_BUFFER, &b);
        if (static_cast<uint32_t>(b) == it->second.al) {
          // A source must be stopped before its buffer can be detached, and a buffer still
          // attached cannot be deleted.
          alSourceStop(slot.al);
          alSourcei(slot.al, AL_BUFFER, 0);
        }
      }
      alDeleteBuffers(1, &it->second.al);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace morvane
