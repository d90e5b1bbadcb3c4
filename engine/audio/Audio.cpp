/*
 * Keeps the play state of sound sources and makes the samples of deferred clips. A source finds
 * its backend through its scene's AudioSystem at each call; when there is none, isPlaying is
 * worked out from the scene clock and the clip's length.
 */
#include "engine/audio/Audio.h"

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

void AudioClip::Defer(size_t count, std::function<void(std::vector<float>&)> make) {
  samples.clear();
  deferredCount_ = count;
  make_ = std::move(make);
}

void AudioClip::Realize() {
  if (!make_) return;
  std::function<void(std::vector<float>&)> make = std::move(make_);
  // A moved-from std::function has an unspecified state, so it is cleared explicitly. From here
  // sampleCount reads samples, and a nested Realize does nothing.
  make_ = nullptr;
  make(samples);
  samples.resize(deferredCount_, 0.0f);  // as long as it said it would be, whatever the maker did
}

MORVANE_REGISTER_COMPONENT(AudioSource);

namespace {
AudioBackend* BackendOf(const AudioSource& s) {
  if (!s.node() || !s.node()->scene()) return nullptr;
  auto* sys = s.node()->scene()->FindSystem<AudioSystem>();
  return sys ? sys->backend() : nullptr;
}
}  // namespace

AudioSource::~AudioSource() {
  if (auto* b = BackendOf(*this)) b->Forget(*this);
}

void AudioSource::Play() {
  // playing_ records the request only: it stays true after a clip runs out, and isPlaying finds
  // the end.
  playing_ = clip != nullptr;
  if (!node() || !node()->scene()) return;
  startTime_ = node()->scene()->time().time();
  if (auto* b = BackendOf(*this); b && playing_) b->Play(*this);
}

void AudioSource::Stop() {
  playing_ = false;
  if (auto* b = BackendOf(*this)) b->Stop(*this);
}

bool AudioSource::isPlaying() const {
  if (!playing_ || !clip) return false;
  if (auto* b = BackendOf(*this)) return b->IsPlaying(*this);
  if (loop) return true;
  // Headless: playing until the clip's length has passed in scaled time, at its pitch.
  float elapsed = node() && node()->scene() ? node()->scene()->time().time() - startTime_ : 0.0f;
  // The floor keeps a zero or negative pitch from stopping the clock. At pitch 2 a 3 second clip
  // ends after 1.5 seconds.
  float p = pitch > 0.01f ? pitch : 0.01f;
  return elapsed * p < clip->length();
}

void AudioSource::SetVolume(float v) {
  volume = v;
  if (auto* b = BackendOf(*this); b && playing_) b->Update(*this);
}

void AudioSource::SetPitch(float p) {
  pitch = p;
  if (auto* b = BackendOf(*this); b && playing_) b->Update(*this);
}

void AudioSource::OnCreated() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisabled() {
  Stop();
}

void AudioSource::Reflect(Reflector& r) {
  r.Field("clip", clip);
  r.Field("volume", volume);
  r.Field("pitch", pitch);
  r.Field("spatialBlend", spatialBlend);
  r.Field("loop", loop);
  r.Field("playOnAwake", playOnAwake);
  r.Field("mute", mute);
}

}  // namespace morvane
