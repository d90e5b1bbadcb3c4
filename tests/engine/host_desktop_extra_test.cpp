/*
 * Checks two native calls on a DesktopHost: the vibrate message "30" reaches the installed handler
 * as the integer 30, and a share message's JSON gives up its imgPath, which can be read back from
 * the host.
 */
#include <gtest/gtest.h>

#include "engine/host/DesktopHost.h"
#include "engine/host/Host.h"

namespace morvane {
namespace {

TEST(DesktopHostPolish, VibrationGoesToTheHandlerAndSharesSayWhereThePictureIs) {
  DesktopHost host;
  int got = -1;
  host.SetVibrateHandler([&](int ms) { got = ms; });
  host.InvokeNative(HostCode::kNativeVibrate, "30");
  EXPECT_EQ(got, 30);
  host.InvokeNative(HostCode::kNativeShare, R"({    "text": "hi ",    "imgPath": "/tmp/x/share.png"})");
  EXPECT_EQ(host.lastSharedPicture(), "/tmp/x/share.png");
  host.InvokeNative(HostCode::kNativeShare, "not json");  // a bad message keeps the last path
  EXPECT_EQ(host.lastSharedPicture(), "/tmp/x/share.png");
}

}  // namespace
}  // namespace morvane
