// The bot steers through the stick like a thumb: where it drags says what it chose.
#include <gtest/gtest.h>

#include "core/PlayerBot.h"
#include "engine/input/Input.h"
#include "framework/ObjectDatas.h"
#include "round_fixture.h"

namespace morvane::test {
namespace {

class PlayerBotTest : public RoundFixture {
 protected:
  void SetUp() override {
    RoundFixture::SetUp();
    if (HasFatalFailure()) return;
    controller->canControll = true;
    things = scene.CreateNode("Things");
    gm->sundries.GetObjectGroup("SceneObject")->Add("Things", things);
  }

  /// The ground direction (x, z) the bot drags towards after deciding once.
  Vec2 Drag() {
    bot.Steer(scene);  // touch down
    Frames(1);
    const Vec2 start = scene.input().pointerPosition();
    bot.Steer(scene);
    Frames(1);
    return (scene.input().pointerPosition() - start).Normalized();
  }

  void Prop(Vec3 at) { scene.CreateNode("Thing", things)->SetPosition(at); }

  PlayerBot bot;
  Node* things = nullptr;
};

TEST_F(PlayerBotTest, BacksOffFromARiderWithAFarLongerBlade) {
  _2_UnitController* big = Opponent({3, 0, 0});
  big->SetWeapon(gm->WeaponDatas->objectDatas[0], 6.0f, false);
  Prop({4, 0, 0});  // scenery behind the big rider does not lure the bot into its reach
  const Vec2 d = Drag();
  EXPECT_LT(d.x, -0.7f) << d.x << ", " << d.y;
}

TEST_F(PlayerBotTest, HeadsWhereTheSceneryStandsThickest) {
  Prop({-1.0f, 0, 0});  // one tuft on the left, nearer
  for (int i = 0; i < 6; ++i) Prop({3.0f, 0, -0.5f + 0.2f * static_cast<float>(i)});  // a clump on the right
  const Vec2 d = Drag();
  EXPECT_GT(d.x, 0.7f) << d.x << ", " << d.y;
}

TEST_F(PlayerBotTest, LetsGoWhenControlIsTaken) {
  Prop({2, 0, 0});
  Drag();
  EXPECT_TRUE(scene.input().GetPointer(Input::kPrimary));
  controller->canControll = false;
  bot.Steer(scene);
  Frames(1);
  EXPECT_FALSE(scene.input().GetPointer(Input::kPrimary));
}

}  // namespace
}  // namespace morvane::test
