// A screen-space canvas with an event system, and helpers to build interface nodes and to press.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace morvane {

// Gives interface tests a 540 x 960 screen with a canvas and an event system, plus helpers to
// build nodes and act as the pointer. Tests derive from the fixture, place nodes with Ui or Box,
// then call Down, Move, Up or Tap; each of these injects input and runs the frames that handle it,
// so results can be checked straight after the call. The vector checks allow a small tolerance.
inline void ExpectVec(Vec2 got, Vec2 want, float eps = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
}
// Compares x and y only; z is ignored.
inline void ExpectVec(Vec3 got, Vec2 want, float eps = 1e-3f) {
  ExpectVec(Vec2{got.x, got.y}, want, eps);
}

class UiFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 1 / 60.0f;

  UiFixture() {
    scene.screen().width = 540;
    scene.screen().height = 960;
    canvasNode = scene.CreateNode("Canvas");
    canvasNode->AddComponent<RectTransform>();
    scaler = canvasNode->AddComponent<CanvasScaler>();
    canvas = canvasNode->AddComponent<Canvas>();
    Node* es = scene.CreateNode("EventSystem");
    events = es->AddComponent<EventSystem>();
  }

  /// An interface node with a rectangle.
  Node* Ui(const char* name, Node* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    // Without a parent the node goes directly under the canvas.
    Node* n = scene.CreateNode(name, parent ? parent : canvasNode);
    auto* rt = n->AddComponent<RectTransform>();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return n;
  }
  /// A centred box: its rectangle spans pos +- size / 2 in the parent's centre-relative units.
  Node* Box(const char* name, Node* parent, Vec2 pos, Vec2 size) {
    // With both anchors on one point, the size delta is the size itself. Position {0, 200} with
    // size {100, 50} spans x -50 to 50 and y 175 to 225.
    return Ui(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
  }
  static RectTransform* Rt(Node* n) { return n->GetComponent<RectTransform>(); }

  void Down(Vec2 p) {
    scene.input().InjectPointerDown(Input::kPrimary, p);
    scene.Frame(kDt);
  }
  void Move(Vec2 p) {
    scene.input().InjectPointerMove(p);
    scene.Frame(kDt);
  }
  void Up(Vec2 p) {
    scene.input().InjectPointerUp(Input::kPrimary, p);
    scene.Frame(kDt);
  }
  // Press and release fall in two separate frames.
  void Tap(Vec2 p) {
    Down(p);
    Up(p);
  }

  Scene scene;
  Node* canvasNode = nullptr;
  Canvas* canvas = nullptr;
  CanvasScaler* scaler = nullptr;
  EventSystem* events = nullptr;
};

}  // namespace morvane
