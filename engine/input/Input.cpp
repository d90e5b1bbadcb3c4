/*
 * Collects injected events between frames and turns them into the input state of one frame.
 * Pointer and key events wait in a queue, while the stick and typed text sit in pending fields;
 * BeginFrame applies them all, and the pointer, key, stick and text readers then see the same
 * state until its next call. A recorder, if set, gets the list of changes as the last step of
 * BeginFrame.
 */
#include "engine/input/Input.h"

namespace morvane {

namespace {
InputEvent Pointer(InputEvent::Kind k, int button, Vec2 p) {
  InputEvent e;
  e.kind = k;
  e.button = button;
  e.pos = p;
  return e;
}
InputEvent KeyEvent(InputEvent::Kind k, Key key) {
  InputEvent e;
  e.kind = k;
  e.key = key;
  return e;
}
}  // namespace

void Input::InjectPointerDown(int button, Vec2 p) {
  queue_.push_back(Pointer(InputEvent::Kind::PointerDown, button, p));
}
void Input::InjectPointerMove(Vec2 p) {
  queue_.push_back(Pointer(InputEvent::Kind::PointerMove, 0, p));
}
void Input::InjectPointerUp(int button, Vec2 p) {
  queue_.push_back(Pointer(InputEvent::Kind::PointerUp, button, p));
}
void Input::InjectKeyDown(Key k) {
  queue_.push_back(KeyEvent(InputEvent::Kind::KeyDown, k));
}
void Input::InjectKeyUp(Key k) {
  queue_.push_back(KeyEvent(InputEvent::Kind::KeyUp, k));
}

void Input::Inject(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::PointerDown:
    case InputEvent::Kind::PointerMove:
    case InputEvent::Kind::PointerUp:
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp:
      queue_.push_back(e);
      break;
    case InputEvent::Kind::Stick:
      InjectStick(e.pos);
      break;
    case InputEvent::Kind::Text:
      InjectText(e.text);
      break;
    case InputEvent::Kind::Keyboard:
      SetHasKeyboard(e.on);
      break;
    case InputEvent::Kind::Pause:
      break;
  }
}

void Input::SetRecorder(Recorder r) {
  recorder_ = std::move(r);
  // Events noted for the former recorder must not reach the new one. The keyboard's present state
  // counts as already heard, so only a later change is reported.
  heard_.clear();
  keyboardHeard_ = hasKeyboard_;
}

void Input::NotePause(bool paused) {
  if (!recorder_) return;
  InputEvent e;
  e.kind = InputEvent::Kind::Pause;
  e.on = paused;
  heard_.push_back(e);
}

void Input::BeginFrame() {
  const bool hear = static_cast<bool>(recorder_);
  if (hear && hasKeyboard_ != keyboardHeard_) {
    InputEvent e;
    e.kind = InputEvent::Kind::Keyboard;
    e.on = hasKeyboard_;
    heard_.push_back(e);
    keyboardHeard_ = hasKeyboard_;
  }
  // The down and up marks last one frame, while the held state carries over. A press and a release
  // queued for the same frame leave down and up both true and held false.
  for (int b = 0; b < 2; ++b) down_[b] = up_[b] = false;
  keysDown_.clear();
  for (const InputEvent& e : queue_) {
    switch (e.kind) {
      case InputEvent::Kind::PointerDown:
        // The button indexes arrays of two. The continue moves on to the next event, past the push
        // into heard_, so a button such as 2 is neither applied nor recorded.
        if (e.button < 0 || e.button > 1) continue;
        down_[e.button] = true;
        held_[e.button] = true;
        if (e.button == kPrimary) position_ = e.pos;
        break;
      case InputEvent::Kind::PointerMove:
        if (e.pos == position_) continue;  // changes nothing, so a recorder need not hear it
        position_ = e.pos;
        break;
      case InputEvent::Kind::PointerUp:
        if (e.button < 0 || e.button > 1) continue;
        up_[e.button] = true;
        held_[e.button] = false;
        if (e.button == kPrimary) position_ = e.pos;
        break;
      case InputEvent::Kind::KeyDown:
        keysDown_.insert(e.key);
        keysHeld_.insert(e.key);
        break;
      case InputEvent::Kind::KeyUp:
        keysHeld_.erase(e.key);
        break;
      default:
        continue;
    }
    if (hear) heard_.push_back(e);
  }
  queue_.clear();
  // Only the last direction set before the frame counts. It stays pending afterwards, so a stick
  // held still needs no new injection and is not reported again.
  if (hear && !(pendingStick_ == stick_)) {
    InputEvent e;
    e.kind = InputEvent::Kind::Stick;
    e.pos = pendingStick_;
    heard_.push_back(e);
  }
  stick_ = pendingStick_;
  if (hear && !pendingText_.empty()) {
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.text = pendingText_;
    heard_.push_back(e);
  }
  // The swap hands over the newly typed text and puts last frame's text into pendingText_, which
  // the clear then drops.
  inputString_.swap(pendingText_);
  pendingText_.clear();
  if (hear) {
    recorder_(heard_);
    heard_.clear();
  }
}

}  // namespace morvane
