// The player's floating stick: touch reading, steering, the stick's display and the small menu
// button components.
#include <gtest/gtest.h>

#include <vector>

#include "arena.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "units/ButtonContrroller.h"
#include "units/VirtualButton.h"
#include "units/VirtualHandleBase.h"
#include "units/_2_PlayerController.h"

namespace morvane {
namespace {

using test::Arena;

// Adds to the arena a rider, the player that steers it and a stick on a canvas. Tests drive the
// stick through injected pointer events and read the outcome from the rider, the player's touch
// points and the two stick rects.
class PlayerTest : public Arena {
 protected:
  void SetUp() override {
    Arena::SetUp();
    unit = Rider({0, 0, 0});
    Node* pc = scene.CreateNode("Player");
    player = pc->AddComponent<_2_PlayerController>();
    player->Unit = unit;

    // The stick fills the canvas and both ring anchors sit on its lower left corner, so the ring's
    // anchoredPosition can be compared directly with pointer coordinates.
    Node* canvas = scene.CreateNode("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    Node* stick = scene.CreateNode("Stick", canvas);
    auto* stickRect = stick->AddComponent<RectTransform>();
    stickRect->SetAnchorMin({0, 0});
    stickRect->SetAnchorMax({1, 1});
    stickRect->SetSizeDelta({0, 0});
    Node* ring = scene.CreateNode("HandleBase", stick);
    ringRect = ring->AddComponent<RectTransform>();
    ringRect->SetAnchorMin({0, 0});
    ringRect->SetAnchorMax({0, 0});
    // Half of this width, 100, is the farthest the knob may sit from the ring's centre.
    ringRect->SetSizeDelta({200, 200});
    Node* knob = scene.CreateNode("Handle", ring);
    knobRect = knob->AddComponent<RectTransform>();
    knobRect->SetSizeDelta({80, 80});
    // Added once the ring and knob exist. Nothing here assigns its player, ring or knob: it has
    // found them itself by the end of the frame below, which the asserts confirm.
    handle = stick->AddComponent<VirtualHandleBase>();
    Frames(1);
    ASSERT_EQ(_2_PlayerController::Instance, player);
    ASSERT_EQ(PlayerControllerBase::Instance, player);
    ASSERT_EQ(handle->Player.Get(), player);
    ASSERT_EQ(handle->HandleBase.Get(), ringRect);
    ASSERT_EQ(handle->Handle.Get(), knobRect);
    // Drops whatever the set-up recorded, so a test's counts start from zero.
    events.clear();
  }

  void Down(Vec2 p) {
    scene.input().InjectPointerDown(Input::kPrimary, p);
    Frames(1);
  }
  // Repeating the last position keeps the finger down for one more frame.
  void Drag(Vec2 p) {
    scene.input().InjectPointerMove(p);
    Frames(1);
  }
  void Up(Vec2 p) {
    scene.input().InjectPointerUp(Input::kPrimary, p);
    Frames(1);
  }

  _2_UnitController* unit = nullptr;
  _2_PlayerController* player = nullptr;
  VirtualHandleBase* handle = nullptr;
  RectTransform* ringRect = nullptr;
  RectTransform* knobRect = nullptr;
};

TEST_F(PlayerTest, ATapInOneFrameSendsNoMoveAndStops) {
  // The rider is already walking, so the test shows that the tap stops it, not merely that it
  // starts nothing.
  unit->Move({1, 0, 0}, 0, false);
  ASSERT_TRUE(unit->isMove);
  const Vec3 p = unit->node()->position();
  const Vec3 heading = unit->Direction;
  // Both events go in before a single frame, so press and release are read together; Down and Up
  // would spread them over two.
  scene.input().InjectPointerDown(Input::kPrimary, {200, 300});
  scene.input().InjectPointerUp(Input::kPrimary, {200, 300});
  Frames(1);
  EXPECT_EQ(player->StartTouchPosition, Vec3::Zero());
  EXPECT_EQ(player->KeepTouchPosition, Vec3::Zero());
  EXPECT_FALSE(unit->isMove);
  EXPECT_EQ(unit->Direction, heading);
  EXPECT_EQ(unit->node()->position(), p);
}

// Start and current point coincide, so there is no direction to walk in, though the touch itself
// is held.
TEST_F(PlayerTest, HoldingStillSendsNoMove) {
  Down({200, 300});
  Drag({200, 300});
  EXPECT_EQ(player->StartTouchPosition, Vec3(200, 300, 0));
  EXPECT_FALSE(unit->isMove);
}

TEST_F(PlayerTest, TheDragGivesTheDirectionAndNeverTheSpeed) {
  Down({200, 300});
  Drag({230, 300});
  EXPECT_TRUE(unit->isMove);
  EXPECT_EQ(unit->Direction, Vec3(1, 0, 0));
  // Measured from the second dragging frame, when the rider is already moving, to give one full
  // step for a 30 pixel drag.
  float x = unit->node()->position().x;
  Drag({230, 300});
  const float shortStep = unit->node()->position().x - x;
  EXPECT_GT(shortStep, 0);

  // Far beyond the ring: the knob sits on the ring's edge in the drag direction.
  Drag({900, 300});
  EXPECT_EQ(ringRect->anchoredPosition(), Vec2(200, 300));
  EXPECT_NEAR(knobRect->anchoredPosition().x, 100, 1e-3f);
  EXPECT_NEAR(knobRect->anchoredPosition().y, 0, 1e-3f);
  // The pointer is now 700 pixels from the start, yet one frame must cover the same distance as at
  // 30.
  x = unit->node()->position().x;
  Drag({900, 300});
  EXPECT_NEAR(unit->node()->position().x - x, shortStep, 1e-5f);

  // A drag inside the ring shows as it is; up (screen +y) walks toward world +z.
  Drag({200, 340});
  EXPECT_NEAR(knobRect->anchoredPosition().y, 40, 1e-3f);
  EXPECT_EQ(unit->Direction, Vec3(0, 0, 1));

  // Release puts ring and knob at the world origin, hence the check on node positions instead of
  // anchored ones.
  Up({200, 340});
  EXPECT_FALSE(unit->isMove);
  EXPECT_EQ(ringRect->node()->position(), Vec3::Zero());
  EXPECT_EQ(knobRect->node()->position(), Vec3::Zero());
}

TEST_F(PlayerTest, ClearingControlHidesTheStickAndStopsSteering) {
  Down({200, 300});
  Drag({260, 300});
  ASSERT_TRUE(unit->isMove);
  player->canControll = false;
  Drag({260, 300});
  EXPECT_EQ(ringRect->node()->position(), Vec3::Zero());
  // Taken after a frame without control; the finger is still down and moves on, and the rider must
  // stay here.
  const Vec3 p = unit->node()->position();
  Drag({300, 300});
  EXPECT_EQ(unit->node()->position(), p);
  EXPECT_EQ(player->KeepTouchPosition, Vec3::Zero());
}

TEST_F(PlayerTest, TheSecondaryButtonSwings) {
  scene.input().InjectPointerDown(Input::kSecondary, {10, 10});
  Frames(1);
  EXPECT_EQ(Count("Attack"), 1);
}

TEST_F(PlayerTest, APressBlendsTheButtonToItsSizeAndANewPressTakesOver) {
  Node* a = scene.CreateNode("A");
  Node* b = scene.CreateNode("B");
  auto* ba = a->AddComponent<ButtonContrroller>();
  auto* bb = b->AddComponent<ButtonContrroller>();
  ba->ButtonSize(0.8f);
  // No frame has run yet: the call itself makes the first step from 1 toward 0.8.
  const float first = a->localScale().x;
  EXPECT_LT(first, 1.0f);
  EXPECT_GT(first, 0.8f);
  Frames(2);
  bb->ButtonSize(0.5f);
  const float left = a->localScale().x;
  // Twelve frames are 0.2 seconds, enough for the second button to land exactly on 0.5.
  Frames(12);
  EXPECT_EQ(a->localScale().x, left);  // abandoned where it was
  EXPECT_EQ(b->localScale(), Vec3(0.5f, 0.5f, 0.5f));

  // An inactive button ignores the request and keeps its 0.5.
  bb->isActive = false;
  bb->ButtonSize(2);
  Frames(12);
  EXPECT_EQ(b->localScale(), Vec3(0.5f, 0.5f, 0.5f));
}

TEST_F(PlayerTest, AVirtualButtonRunsItsCallbacksInOrder) {
  auto* button = scene.CreateNode("Button")->AddComponent<VirtualButton>();
  std::vector<int> calls;
  button->OnClick.AddListener([&] { calls.push_back(1); });
  button->OnClick.AddListener([&] { calls.push_back(2); });
  button->_OnClick();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace morvane
