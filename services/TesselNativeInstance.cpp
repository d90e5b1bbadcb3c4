/*
 * Delivers host results to listeners and runs the snapshot share as a small state machine. Host
 * messages are filtered by method name, split by the shared BridgeEnd and handed to mCallBack. A
 * share moves from waiting for the capture to waiting for the share and back to idle, driven by
 * frame time; the picture's path is remembered between the two waits.
 */
#include "services/TesselNativeInstance.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/io/Paths.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "framework/Localization.h"
#include "framework/Res.h"
#include "framework/ZorevevBase.h"
#include "framework/utils.h"
#include "services/BridgeEnd.h"
#include "services/TesselAds.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(TesselNativeInstance);

bool TesselNativeInstance::alreadyCreate = false;

namespace {

BridgeEnd& NativeEnd() {
  static BridgeEnd end(TesselNativeInstance::alreadyCreate, "TesselNativeInstance");
  return end;
}

}  // namespace

TesselNativeInstance::CaptureFn& TesselNativeInstance::CaptureHook() {
  // A local static exists from its first use, so the hook can be set even while other statics are
  // still being initialized.
  static CaptureFn hook;
  return hook;
}

void TesselNativeInstance::SetCaptureHook(CaptureFn capture) {
  CaptureHook() = std::move(capture);
}

void TesselNativeInstance::OnCreated() {
  duplicate_ = !NativeEnd().Claim(*this);
}

void TesselNativeInstance::OnDestroyed() {
  NativeEnd().Release(*this);
}

void TesselNativeInstance::OnHostMessage(const std::string& method, const std::string& msg) {
  if (!duplicate_ && method == kCallbackMethod) invokeNativeCallback(msg);
}

void TesselNativeInstance::invokeNativeCallback(const std::string& msg) {
  int type = 0;
  std::string payload;
  if (NativeEnd().Read(msg, type, payload)) NativeCallback(type, payload);
}

void TesselNativeInstance::NativeCallback(int type, const std::string& msg) {
  mCallBack.Invoke(type, msg);
}

std::string TesselNativeInstance::SnapshotFolder() {
  return utils::GetWritablePath("");
}

// A step function of its own (once in the starting call, then once per frame with the frame's
// scaled time), so a share needs no hub.
void TesselNativeInstance::ShareSnapshot() {
  phase_ = Phase::BeforeCapture;
  // With no time waited yet, the step below captures nothing; the earliest capture is in a later
  // OnFrame.
  waited_ = 0;
  StepShare();
}

void TesselNativeInstance::OnFrame() {
  if (phase_ == Phase::Idle) return;
  waited_ += scene().time().deltaTime();
  StepShare();
}

void TesselNativeInstance::StepShare() {
  // One call advances at most one phase, and waited_ restarts at 0, so even a one-second frame
  // cannot capture and share together. With 0.04 s frames the capture comes on the third (0.12 s)
  // and the share 13 frames later (0.52 s).
  if (phase_ == Phase::BeforeCapture && waited_ >= kCaptureDelay) {
    Capture();
    phase_ = Phase::BeforeShare;
    waited_ = 0;
  } else if (phase_ == Phase::BeforeShare && waited_ >= kShareDelay) {
    // Idle is set before the host calls, so that a share started from within them is not wiped out
    // afterwards.
    phase_ = Phase::Idle;
    const std::string text = Localization::getInstance()->getLocalString("txtShareContent", "", -1);
    const std::string link = invokeNative(TN_GETSHARELINK, "");
    invokeNative(TN_SHOWSHARE, ShareMessage(text, link, sharePath_));
  }
}

void TesselNativeInstance::Capture() {
  const std::string folder = SnapshotFolder();
  // The share message needs the full path on each platform, even where the capture itself is given
  // the bare name.
  sharePath_ = folder + "/" + Res::SNAPSHOT_FILE;
  std::string target = sharePath_;
  if (ZorevevBase::RunningOnIPhone() || ZorevevBase::RunningOnAndroid()) {
    target = Res::SNAPSHOT_FILE;  // the phone's capture writes bare names into its writable folder
  } else {
    Paths::EnsureDir(folder);
  }
  // Removes the picture of an earlier share, which would otherwise be sent again if this capture
  // fails.
  std::remove(sharePath_.c_str());
  // Neither failure stops the share: the text and link still go out after the second wait.
  if (!CaptureHook()) {
    Log::Warning("share: no screen capture available; sharing without a picture");
  } else if (!CaptureHook()(target)) {
    Log::Warning("share: screen capture into " + target + " failed");
  }
}

}  // namespace morvane
