// OpenAL Soft playback of the scene's audio sources. Each AudioSource gets one AL source; each clip
// one AL buffer made from its samples on first play. The engine is left-handed and OpenAL
// right-handed, so z is flipped on the way in.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Object.h"

namespace morvane {

class OpenAlAudioBackend : public AudioBackend {
 public:
  OpenAlAudioBackend() = default;
  ~OpenAlAudioBackend() override;
  OpenAlAudioBackend(const OpenAlAudioBackend&) = delete;
  OpenAlAudioBackend& operator=(const OpenAlAudioBackend&) = delete;

  /// Opens the default output device (or the named one); false when there is none.
  bool Open(const std::string& deviceName = "", std::string* error = nullptr);
  void Close();
  bool isOpen() const { return context_ != nullptr; }

  void Play(AudioSource& s) override;
  void Stop(AudioSource& s) override;
  void Update(AudioSource& s) override;
  bool IsPlaying(const AudioSource& s) const override;
  void Forget(AudioSource& s) override;
  void SetListener(Vec3 position, Quat rotation) override;

  /// Once per frame: follows moving spatial sources and frees buffers of clips nobody holds.
  void Tick();

  /// Sources and buffers currently held (for tests and the benchmark).
  size_t sourceCount() const { return sources_.size(); }
  size_t bufferCount() const { return buffers_.size(); }

 private:
  struct SourceSlot {
    uint32_t al = 0;
    Ref<AudioSource> owner;
  };
  struct BufferSlot {
    uint32_t al = 0;
    std::weak_ptr<AudioClip> clip;
  };
  uint32_t BufferFor(const AudioClipRef& clip);
  SourceSlot* SlotFor(AudioSource& s, bool create);
  void Apply(const AudioSource& s, uint32_t al) const;

  void* device_ = nullptr;   // ALCdevice
  void* context_ = nullptr;  // ALCcontext
  std::map<uint32_t, SourceSlot> sources_;
  std::map<uint32_t, BufferSlot> buffers_;
  Vec3 listenerPos_;
  Quat listenerRot_;
  int ticks_ = 0;
};

}  // namespace morvane
