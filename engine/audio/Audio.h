// Audio: clips, sources and the listener. The game talks to these only; a backend (OpenAL with a
// window, null headless) plays them. Headless, a source "plays" for its clip's length in scaled time.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace morvane {

/// A sound clip: mono float samples.
class AudioClip : public Asset {
 public:
  static constexpr const char* kKind = "AudioClip";
  const char* Kind() const override { return kKind; }
  int sampleRate = 44100;
  /// The samples; empty for a deferred clip until Realize.
  std::vector<float> samples;
  /// Length in seconds (known before a deferred clip's samples are made).
  float length() const { return sampleRate > 0 ? static_cast<float>(sampleCount()) / sampleRate : 0.0f; }
  size_t sampleCount() const { return make_ ? deferredCount_ : samples.size(); }
  /// The samples will be count of what make gives, made by the first Realize (a clip loaded from a
  /// recipe is synthesised when first played: headless runs never play one).
  void Defer(size_t count, std::function<void(std::vector<float>&)> make);
  /// Makes a deferred clip's samples now; does nothing otherwise.
  void Realize();
  /// Backend data (a buffer id), owned by the backend.
  uint32_t backendId = 0;

 private:
  std::function<void(std::vector<float>&)> make_;
  size_t deferredCount_ = 0;
};
using AudioClipRef = std::shared_ptr<AudioClip>;

class AudioSource;

/// What a backend implements; the null backend does nothing.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Play(AudioSource& s) = 0;
  virtual void Stop(AudioSource& s) = 0;
  /// Volume, pitch, position or spatial blend changed while playing.
  virtual void Update(AudioSource& s) = 0;
  /// False once the backend finished playing the source (non-looping).
  virtual bool IsPlaying(const AudioSource& s) const = 0;
  virtual void Forget(AudioSource& s) = 0;
  virtual void SetListener(Vec3 position, Quat rotation) = 0;
};

/// The scene's audio: the active backend and the clock of headless playback.
class AudioSystem : public SceneSystem {
 public:
  explicit AudioSystem(Scene& s) : scene_(s) {}
  void SetBackend(AudioBackend* b) { backend_ = b; }
  AudioBackend* backend() const { return backend_; }
  Scene& scene() { return scene_; }

 private:
  Scene& scene_;
  AudioBackend* backend_ = nullptr;
};

/// A sound source on a node.
class AudioSource : public Component {
  MORVANE_COMPONENT(AudioSource)
 public:
  ~AudioSource() override;
  AudioClipRef clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  /// 0: flat, 1: fully positional.
  float spatialBlend = 0.0f;
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;

  void Play();
  void Stop();
  bool isPlaying() const;
  void SetVolume(float v);
  void SetPitch(float p);

  void OnCreated() override;
  void OnDisabled() override;
  void Reflect(Reflector& r) override;

  uint32_t backendId = 0;  ///< owned by the backend

 private:
  bool playing_ = false;
  float startTime_ = 0;
};

}  // namespace morvane
