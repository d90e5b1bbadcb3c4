// Input: the primary pointer (first touch or left mouse button), the secondary pointer
// (right mouse button), touches and keys. Backends and tests inject events; the scene applies
// them at the start of each frame.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace morvane {

// clang-format off
enum class Key {
  None, Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Equals, Minus, Escape, Space, Return, Backspace, Tab, Left, Right, Up, Down,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// clang-format on

/// One event as a backend or a test injects it; what a recorder of the input hears.
struct InputEvent {
  enum class Kind : uint8_t {
    PointerDown,
    PointerMove,
    PointerUp,
    KeyDown,
    KeyUp,
    Stick,
    Text,
    Keyboard,
    Pause
  };
  Kind kind = Kind::PointerMove;
  int button = 0;  ///< PointerDown, PointerUp
  Vec2 pos;        ///< the pointer's screen position, or the stick's direction
  Key key = Key::None;
  bool on = false;   ///< Keyboard: one is present; Pause: the game was paused (false: resumed)
  std::string text;  ///< Text
  bool operator==(const InputEvent&) const = default;
};

class Input {
 public:
  static constexpr int kPrimary = 0;
  static constexpr int kSecondary = 1;

  // --- injection (backends, tests); takes effect at the next BeginFrame ---
  void InjectPointerDown(int button, Vec2 screenPos);
  void InjectPointerMove(Vec2 screenPos);
  void InjectPointerUp(int button, Vec2 screenPos);
  void InjectKeyDown(Key k);
  void InjectKeyUp(Key k);
  /// A stick or pad direction in [-1, 1]^2 (game controllers); zero when released.
  void InjectStick(Vec2 v) { pendingStick_ = v; }
  void SetHasKeyboard(bool k) { hasKeyboard_ = k; }
  /// Typed text (UTF-8, printable characters; Backspace and Return come as keys).
  void InjectText(const std::string& utf8) { pendingText_ += utf8; }
  /// Any of the above as one event (a Pause event is the scene's to apply: ignored here).
  void Inject(const InputEvent& e);

  // --- recording ---
  /// Hears, at every BeginFrame, the events that changed this frame's input, in the order they
  /// were applied (moves that leave the pointer where it is are left out); also when there are
  /// none, so that it can note the frame. Null stops it.
  using Recorder = std::function<void(const std::vector<InputEvent>&)>;
  void SetRecorder(Recorder r);
  /// The platform paused or resumed the game between frames (the scene tells its hooks at once);
  /// the recorder hears it with the next frame's input.
  void NotePause(bool paused);

  // --- reading (game code) ---
  /// The pointer button went down / is held / went up during this frame.
  bool GetPointerDown(int button) const { return down_[button]; }
  bool GetPointer(int button) const { return held_[button]; }
  bool GetPointerUp(int button) const { return up_[button]; }
  /// Screen position in pixels, origin bottom-left.
  Vec2 pointerPosition() const { return position_; }
  bool GetKeyDown(Key k) const { return keysDown_.count(k) > 0; }
  bool GetKey(Key k) const { return keysHeld_.count(k) > 0; }
  bool hasKeyboard() const { return hasKeyboard_; }
  Vec2 stick() const { return stick_; }
  /// The text typed during this frame (UTF-8), for text fields.
  const std::string& inputString() const { return inputString_; }

  /// Applies the injected events as this frame's input.
  void BeginFrame();

 private:
  std::vector<InputEvent> queue_;
  bool down_[2] = {}, held_[2] = {}, up_[2] = {};
  Vec2 position_;
  std::set<Key> keysDown_, keysHeld_;
  bool hasKeyboard_ = false;
  Vec2 stick_, pendingStick_;
  std::string inputString_, pendingText_;
  Recorder recorder_;
  std::vector<InputEvent> heard_;  // this frame's events for the recorder
  bool keyboardHeard_ = false;     // the keyboard's presence as the recorder last heard it
};

}  // namespace morvane
