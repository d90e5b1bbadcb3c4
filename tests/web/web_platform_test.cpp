// The parts of the browser's platform layer that need no browser: the touches turned into the
// engine's pointers, the web host with the page's settings, and the written-out MD5.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "engine/host/Host.h"
#include "engine/input/Input.h"
#include "engine/io/Md5.h"
#include "engine/web/TouchRouter.h"
#include "engine/web/WebHost.h"

namespace morvane {
namespace {

// What the input hears at the next frame, as short lines: "down0 30,780", "move 60,700".
std::vector<std::string> Heard(Input& in) {
  std::vector<std::string> out;
  // The recorder holds a reference to the local out, so it is only good inside this call.
  in.SetRecorder([&out](const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) {
      const char* kind = e.kind == InputEvent::Kind::PointerDown ? "down"
                         : e.kind == InputEvent::Kind::PointerUp ? "up"
                                                                 : "move";
      std::string b = e.kind == InputEvent::Kind::PointerMove ? "" : std::to_string(e.button);
      out.push_back(std::string(kind) + b + " " + std::to_string(static_cast<int>(e.pos.x)) + "," +
                    std::to_string(static_cast<int>(e.pos.y)));
    }
  });
  // Starting the frame hands the queued events to the recorder. Taking the recorder off straight
  // after keeps later events from reaching a vector that is gone.
  in.BeginFrame();
  in.SetRecorder(nullptr);
  return out;
}

TEST(WebTouches, FirstFingerIsThePrimaryASecondThePrimarysSecondaryOthersNothing) {
  Input in;
  TouchRouter r;
  r.SetCanvas(390, 844, 780, 1688);  // two pixels per CSS pixel, y from the bottom
  // The x doubles and the y doubles and flips: 15,10 becomes 30 and 1688 - 20, so "down0 30,1668".
  r.TouchStart(in, 7, 15, 10);
  r.TouchMove(in, 7, 30, 100);
  r.TouchStart(in, 9, 300, 500);   // second finger: a press where the primary is
  r.TouchStart(in, 11, 100, 100);  // third: ignored
  r.TouchMove(in, 9, 310, 510);    // the second finger does not move the pointer
  r.TouchMove(in, 11, 110, 110);
  // The lift carries 310,510 but is heard at 60,1488, the primary's place, since this finger only
  // works button 1.
  r.TouchEnd(in, 9, 310, 510);
  r.TouchEnd(in, 11, 110, 110);
  r.TouchEnd(in, 7, 30, 100);
  EXPECT_EQ(Heard(in), (std::vector<std::string>{"down0 30,1668", "move 60,1488", "down1 60,1488",
                                                 "up1 60,1488", "up0 60,1488"}));
  // Once the first finger lifted, the next one down is the primary.
  r.TouchStart(in, 11, 195, 422);
  // The canvas middle stays the middle when flipped: 195 * 2 is 390 and 1688 - 844 is 844. Finger
  // 11, ignored above, now gets button 0.
  r.TouchEnd(in, 11, 195, 422);
  EXPECT_EQ(Heard(in), (std::vector<std::string>{"down0 390,844", "up0 390,844"}));
}

TEST(WebTouches, TheMouseWaitsForFingersAndHiddenPagesLetGo) {
  Input in;
  TouchRouter r;
  // One pixel per CSS pixel, so only the flip shows: y 20 on a canvas 200 high is 180.
  r.SetCanvas(100, 200, 100, 200);
  r.MouseDown(in, 0, 10, 20);
  r.MouseMove(in, 12, 22);
  r.MouseDown(in, 1, 12, 22);  // the middle button is no pointer
  // The browser numbers the right button 2; the input hears it as button 1.
  r.MouseDown(in, 2, 12, 22);
  r.MouseUp(in, 2, 12, 22);
  r.MouseMove(in, 40, 60);
  // No position is passed, so the release lands on the last move, 40,60, heard as 40,140.
  r.MouseUpWhereLastSeen(in, 0);  // let go off the canvas
  r.MouseUp(in, 0, 12, 22);       // a second up without a down is nothing
  EXPECT_EQ(Heard(in), (std::vector<std::string>{"down0 10,180", "move 12,178", "down1 12,178", "up1 12,178",
                                                 "move 40,140", "up0 40,140"}));
  r.TouchStart(in, 1, 50, 50);
  // Finger 1 is down, so neither this press nor the move after it is heard.
  r.MouseDown(in, 0, 90, 90);
  r.MouseMove(in, 91, 91);
  r.TouchStart(in, 2, 60, 60);
  // Both buttons come up at the first finger's place, the primary first, so no press stays held.
  r.ReleaseAll(in);
  r.TouchEnd(in, 1, 50, 50);  // already let go
  EXPECT_EQ(Heard(in),
            (std::vector<std::string>{"down0 50,150", "down1 50,150", "up0 50,150", "up1 50,150"}));
}

class FakeBrowser : public BrowserServices {
 public:
  std::string language = "zh-CN";
  std::vector<int> vibrations;
  std::vector<std::string> shares;
  bool canShare = true;
  std::string Language() override { return language; }
  bool Vibrate(int ms) override {
    vibrations.push_back(ms);
    return true;
  }
  bool Share(const std::string& text, const std::string& picture) override {
    // The bar keeps the two parts apart; a share with neither reads "|".
    shares.push_back(text + "|" + picture);
    return canShare;
  }
};

TEST(WebHost, ARewardedVideoIsReadyUnlessThePageSaysNot) {
  // The brackets balance, so only the depth of 300 can make this text be refused.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  const struct {
    const char* name;
    std::string settings;
    bool ready;
    const char* problem;  // "" for none
  } cases[] = {
      {"no settings", "", true, ""},
      {"not ready", "{\"rewardedVideoReady\": false}", false, ""},
      {"ready", "{\"rewardedVideoReady\": true}", true, ""},
      {"wrong type", "{\"rewardedVideoReady\": \"no\"}", true, "rewardedVideoReady has the wrong type"},
      {"not JSON", "{rewardedVideoReady", true, "not JSON"},
      {"not an object", "[false]", true, "a JSON array, not an object"},
      {"deeply nested", deep, true, "not JSON"},
      {"huge", "{\"shareLink\": \"" + std::string(WebHost::kMaxSettingsBytes, 'x') + "\"}", true,
       "more than the page"},
      {"other fields of the wrong type",
       "{\"remoteConfig\": 3, \"shareLink\": [], \"rewardedVideoReady\": false}", false,
       "remoteConfig has the wrong type; ignored; host setting shareLink"},
  };
  // In the faulty rows the ad still counts as ready, unless a well-typed false stands beside the
  // bad fields, as in the last row. That row's text runs across two messages, so it also checks
  // that both are kept, in order.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBrowser b;
    WebHost h(b, c.settings);
    EXPECT_EQ(h.InvokeAds(HostCode::kAdsIsRewardedReady, ""), c.ready ? "true" : "false");
    // An empty text demands no problem at all; otherwise it need only be part of the message.
    if (*c.problem)
      EXPECT_NE(h.settingsProblem().find(c.problem), std::string::npos) << h.settingsProblem();
    else
      EXPECT_EQ(h.settingsProblem(), "");
  }
  FakeBrowser b;
  WebHost h(b, "{\"remoteConfig\": {\"a\": 1}, \"shareLink\": \"https://example.invalid/m\"}");
  // The object comes back as compact JSON text, without the space it was given with.
  EXPECT_EQ(h.InvokeAds(HostCode::kAdsRemoteConfig, ""), "{\"a\":1}");
  EXPECT_EQ(h.InvokeNative(HostCode::kNativeShareLink, ""), "https://example.invalid/m");
}

TEST(WebHost, LanguageVibrationAndShareGoToTheBrowser) {
  FakeBrowser b;
  WebHost h(b, "");
  EXPECT_EQ(h.InvokeNative(HostCode::kNativeLanguage, ""), "zh_CN");
  b.language = "";
  EXPECT_EQ(h.InvokeNative(HostCode::kNativeLanguage, ""), "en");
  // Only 40 reaches the browser; text, negative, zero, huge and empty durations are dropped.
  for (const char* ms : {"40", "abc", "-5", "0", "999999", ""}) h.InvokeNative(HostCode::kNativeVibrate, ms);
  EXPECT_EQ(b.vibrations, std::vector<int>{40});
  h.InvokeNative(HostCode::kNativeShare, "{\"text\": \"I won\", \"imgPath\": \"/tmp/s.png\"}");
  h.InvokeNative(HostCode::kNativeShare, "not json");
  h.InvokeNative(HostCode::kNativeShare, "{\"text\": 5}");
  // Three calls leave two shares: one malformed payload goes through with both parts empty, the
  // other does not reach the browser.
  EXPECT_EQ(b.shares, (std::vector<std::string>{"I won|/tmp/s.png", "|"}));
  EXPECT_EQ(h.lastSharedPicture(), "");
}

// The game's digest against libcrypto's own, as the settings files written before keep theirs.
std::string LibcryptoMd5(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    // High half first: byte 0x9e gives '9', then 'e'. An MD5 digest has 16 bytes, so 32 digits.
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

TEST(WebMd5, TheGamesDigestIsLibcryptosAtEveryLength) {
  std::string text;
  // MD5 works in 64-byte blocks and ends with an 8-byte length, so the padding spills into another
  // block from 56 bytes on, and again at 120 and 184. These lengths cross each of those steps.
  for (int n = 0; n <= 200; ++n) {
    EXPECT_EQ(Md5Hex(text), LibcryptoMd5(text)) << n << " bytes";
    // Every seventh byte has its top bit set, the first being 0xe1, to catch code that treats char
    // as signed.
    text += static_cast<char>('a' + n % 26 + (n % 7 == 0 ? 0x80 : 0));
  }
  // A megabyte is exactly 16384 blocks, so the padding fills a block of its own.
  const std::string big(1 << 20, '\xa7');
  EXPECT_EQ(Md5Hex(big), LibcryptoMd5(big));
  // A fixed, widely known digest, which does not depend on the helper above being right.
  EXPECT_EQ(Md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
}

}  // namespace
}  // namespace morvane
