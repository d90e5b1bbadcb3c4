#include "engine/input/Input.h"

namespace morvane {

void Input::InjectPointerDown(int button, Vec2 p) { queue_.push_back({Event::Down, button, p, Key::None}); }
void Input::InjectPointerMove(Vec2 p) { queue_.push_back({Event::Move, 0, p, Key::None}); }
void Input::InjectPointerUp(int button, Vec2 p) { queue_.push_back({Event::Up, button, p, Key::None}); }
void Input::InjectKeyDown(Key k) { queue_.push_back({Event::KeyDown, 0, {}, k}); }
void Input::InjectKeyUp(Key k) { queue_.push_back({Event::KeyUp, 0, {}, k}); }

void Input::BeginFrame() {
  for (int b = 0; b < 2; ++b) down_[b] = up_[b] = false;
  keysDown_.clear();
  for (const Event& e : queue_) {
    switch (e.kind) {
      case Event::Down:
        if (e.button < 0 || e.button > 1) break;
        down_[e.button] = true;
        held_[e.button] = true;
        if (e.button == kPrimary) position_ = e.pos;
        break;
      case Event::Move: position_ = e.pos; break;
      case Event::Up:
        if (e.button < 0 || e.button > 1) break;
        up_[e.button] = true;
        held_[e.button] = false;
        if (e.button == kPrimary) position_ = e.pos;
        break;
      case Event::KeyDown:
        keysDown_.insert(e.key);
        keysHeld_.insert(e.key);
        break;
      case Event::KeyUp: keysHeld_.erase(e.key); break;
    }
  }
  queue_.clear();
  stick_ = pendingStick_;
  inputString_.swap(pendingText_);
  pendingText_.clear();
}

}  // namespace morvane
