// The scene end of the native channel: inbound results and the snapshot share.
#pragma once

#include <functional>
#include <string>

#include "framework/HandlerList.h"
#include "services/TesselNative.h"

namespace morvane {

class TesselNativeInstance : public TesselNative {
  MORVANE_COMPONENT(TesselNativeInstance)
 public:
  /// The method name the host delivers native results to.
  static constexpr const char* kCallbackMethod = "invokeNativeCallback";
  /// Frame time before the capture, and between the capture and the share.
  static constexpr float kCaptureDelay = 0.1f;
  static constexpr float kShareDelay = 0.5f;

  /// A bridge component of this kind exists.
  static bool alreadyCreate;
  /// Listeners of inbound results (type, msg).
  HandlerList<std::function<void(int, const std::string&)>> mCallBack;

  /// Writes the screen into file (a bare name lands in the phone's writable folder); false when
  /// it could not. Supplied by the renderer.
  using CaptureFn = std::function<bool(const std::string& file)>;
  static void SetCaptureHook(CaptureFn capture);

  /// An inbound "kind,payload" message; malformed ones are ignored.
  void invokeNativeCallback(const std::string& msg);
  void NativeCallback(int type, const std::string& msg) override;

  /// Captures the screen into share.png and, half a second later, hands it to the host's share
  /// dialog with the share text. Starting it again while it runs starts it over.
  void ShareSnapshot();
  /// Whether a share is under way.
  bool isSharing() const { return phase_ != Phase::Idle; }
  /// The folder the snapshot goes to.
  static std::string SnapshotFolder();

  void OnCreated() override;
  void OnDestroyed() override;
  void OnFrame() override;
  void OnHostMessage(const std::string& method, const std::string& msg) override;

 private:
  enum class Phase { Idle, BeforeCapture, BeforeShare };
  void StepShare();
  void Capture();
  static CaptureFn& CaptureHook();

  bool duplicate_ = false;  // a second bridge: destroyed at the end of the frame, does nothing
  Phase phase_ = Phase::Idle;
  float waited_ = 0;
  std::string sharePath_;
};

}  // namespace morvane
