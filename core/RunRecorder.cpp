/*
 * Records a running session by placing one object, Impl, on its three outside inputs: host calls,
 * clock reads and input events. Each is passed on or answered as usual and appended to the shared
 * rec_ with the current frame number. The constructor first stores the starting state and then
 * hooks Impl in, so it has to run before the session's first frame; the destructor unhooks it.
 */
#include "core/RunRecorder.h"

#include <cstring>

#include "core/BuildVersion.h"
#include "core/GameSession.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/host/Host.h"
#include "engine/input/Input.h"
#include "engine/io/PrefsStore.h"

namespace morvane {

namespace {

// Comparing bits keeps 0.0 and -0.0 apart and lets a NaN match itself, which == would not do.
bool SameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// Stands between the game and its host, noting every call and its answer.
class RunRecorder::Impl : public Host {
 public:
  Impl(Scene& scene, RoundRecording& rec) : scene_(scene), rec_(rec), inner_(scene.host()) {}

  std::string InvokeAds(int code, const std::string& msg) override { return Call(false, code, msg); }
  std::string InvokeNative(int code, const std::string& msg) override { return Call(true, code, msg); }

  // Serves as the scene clock's override, so asking the scene's own Time here would lead straight
  // back into this method.
  DateTime Read(bool utc) {
    // A fresh clock without an override reads the system's.
    const DateTime now = utc ? Time().UtcNow() : Time().LocalNow();
    if (!full_) rec_.clock.push_back({scene_.time().frameCount(), utc, now.ToUnixSeconds(), now.millisecond});
    return now;
  }

  void Heard(const std::vector<InputEvent>& events) {
    const Time& t = scene_.time();
    const int64_t f = t.frameCount();
    if (f > RoundRecording::kMaxFrames) {
      // The recording keeps the run's first hours, which replay as they were.
      if (!full_)
        Log::Info("recording: the run has outlasted what a recording holds; the rest is not recorded");
      // Read and Call check this flag too: they stop noting but go on answering the game.
      full_ = true;
      return;
    }
    rec_.frames = f;
    const float dt = t.unscaledDeltaTime();
    // Only changes are stored: frames 1 to 3 lasting 0.016, 0.016 and 0.033 leave entries for
    // frames 1 and 3.
    if (rec_.frameTimes.empty() || !SameBits(rec_.frameTimes.back().dt, dt))
      rec_.frameTimes.push_back({f, dt});
    const ScreenInfo& s = scene_.screen();
    const int w = rec_.screens.empty() ? rec_.screenWidth : rec_.screens.back().width;
    const int h = rec_.screens.empty() ? rec_.screenHeight : rec_.screens.back().height;
    if (s.width != w || s.height != h) rec_.screens.push_back({f, s.width, s.height});
    for (const InputEvent& e : events) rec_.input.push_back({f, e});
  }

  Scene& scene_;
  RoundRecording& rec_;
  Host* inner_;
  bool full_ = false;

 private:
  std::string Call(bool native, int code, const std::string& msg) {
    std::string answer;
    if (inner_) answer = native ? inner_->InvokeNative(code, msg) : inner_->InvokeAds(code, msg);
    if (!full_) rec_.host.push_back({scene_.time().frameCount(), native, code, msg, answer});
    return answer;
  }
};

RunRecorder::RunRecorder(GameSession& game, uint64_t seed, bool devKeys, bool bot) {
  Scene& scene = game.scene();
  if (scene.time().frameCount() != 0)
    Log::Error("recording: the session has run frames already; its recording will not replay");
  rec_.build = BuildVersion();
  rec_.seed = seed;
  rec_.devKeys = devKeys;
  rec_.bot = bot;
  rec_.screenWidth = scene.screen().width;
  rec_.screenHeight = scene.screen().height;
  rec_.maxTextureSize = scene.screen().maxTextureSize;
  rec_.keyboard = scene.input().hasKeyboard();
  if (PrefsStore* p = scene.prefs()) rec_.prefs = p->entries();
  // Impl must be built before SetHost, as it takes the scene's current host as inner_; afterwards
  // it would find itself and forward calls to itself.
  impl_ = std::make_unique<Impl>(scene, rec_);
  Impl* impl = impl_.get();
  scene.SetHost(impl);
  scene.time().SetLocalClock([impl] { return impl->Read(false); });
  scene.time().SetUtcClock([impl] { return impl->Read(true); });
  scene.input().SetRecorder([impl](const std::vector<InputEvent>& e) { impl->Heard(e); });
}

// The hooks hold a bare pointer to Impl, so they are cleared before impl_ is freed, and the scene
// must still be alive here. A host that someone else has set since is left in place.
RunRecorder::~RunRecorder() {
  Scene& scene = impl_->scene_;
  if (scene.host() == impl_.get()) scene.SetHost(impl_->inner_);
  scene.time().SetLocalClock(nullptr);
  scene.time().SetUtcClock(nullptr);
  scene.input().SetRecorder(nullptr);
}

}  // namespace morvane
