/*
 * Keeps named count-downs in one list of number packs, which OnFrame lowers by the frame time.
 * Other code adds, reads, pauses and removes entries by name, usually reaching the component
 * through the static Instance.
 */
#include "framework/Timer.h"

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(Timer);

Timer* Timer::Instance = nullptr;

void Timer::OnCreated() {
  Instance = this;
}

// A newer Timer may have taken over Instance already; then it must stay.
void Timer::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
}

void Timer::AddTimer(const std::string& name, float time) {
  if (NumberPack* p = timer.Get(name)) {
    p->intNumber = 0;
    p->floatNumber = time;
    return;
  }
  timer.numberPacks.emplace_back(name, 0, time);
}

float Timer::GetTimer(const std::string& name, float time) {
  NumberPack* p = timer.Get(name);
  if (!p) {
    timer.numberPacks.emplace_back(name, 0, 0.0f);
    p = &timer.numberPacks.back();
  }
  // Zero means read only, so setting a timer to 0 takes AddTimer.
  if (time != 0) p->floatNumber = time;
  return p->floatNumber;
}

void Timer::SetTimerState(const std::string& name, bool state) {
  NumberPack* p = timer.Get(name);
  if (!p) {
    timer.numberPacks.emplace_back(name, 0, 0.0f);
    p = &timer.numberPacks.back();
  }
  p->intNumber = state ? 0 : 1;
}

float Timer::RemoveTimer(const std::string& name) {
  NumberPack* p = timer.Get(name);
  if (!p) return 0;
  float v = p->floatNumber;
  timer.Remove(*p);
  return v;
}

float Timer::RemoveTimer(const NumberPack& pack) {
  // The pack may be the list entry itself, so its value is copied before the removal.
  float v = pack.floatNumber;
  timer.Remove(pack);
  return v;
}

void Timer::OnFrame() {
  const float dt = scene().time().deltaTime();
  // With 0.01 left and a frame of 0.016, the entry ends at -0.006 and then stops.
  for (auto& p : timer.numberPacks)
    if (p.intNumber == 0 && p.floatNumber > 0) p.floatNumber -= dt;
}

void Timer::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("timer", timer);
}

}  // namespace morvane
