// A bot that plays the player's rider through the same input a finger gives: it holds the primary
// pointer down on the stick and drags toward where it wants to go. It heads for the nearest rival or
// prop, and backs off from a rider much bigger than itself.
#pragma once

#include "engine/core/Math.h"

namespace morvane {

class Scene;
class Node;
class _2_UnitController;

class PlayerBot {
 public:
  /// Injects this frame's pointer events into the scene's input (call before the frame).
  void Steer(Scene& scene);
  /// Lets the pointer go (when the round ends or the bot stops).
  void Release(Scene& scene);
  /// The control to tap on the dialog the menu shows, or null when none is up: a reward offered
  /// for nothing (the day's sign-in) is claimed, any other offer is closed or declined.
  static Node* DialogControl();

 private:
  /// The world direction (x, z) the bot wants to walk, or zero to stand.
  Vec2 Choose(Scene& scene, _2_UnitController& me);
  bool held_ = false;
  Vec2 origin_;
  int retargetFrames_ = 0;
  Vec2 wish_;
};

}  // namespace morvane
