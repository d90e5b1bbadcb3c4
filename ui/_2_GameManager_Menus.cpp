// The menu's small machinery kept by the manager: the player's name, the fold-out option strip with
// the music and vibration switches (both remembered in the player record), the click sound and
// buttons that hide themselves.
#include <algorithm>

#include "core/_2_GameManager.h"
#include "engine/audio/Audio.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "progression/PlayerDataBase.h"
#include "progression/_2_PlayerData.h"
#include "ui/_2_UiController.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace morvane {

namespace {

// The initialiser runs the registration at program start; the value itself carries nothing. The
// casts pick the overloads without arguments, since the names alone would be ambiguous.
const bool kMenusMethods = [] {
  auto& r = ComponentRegistry::Get();
  r.AddMethod<_2_GameManager>("ChangeOptionState", &_2_GameManager::ChangeOptionState);
  r.AddMethod<_2_GameManager>("ChangeVoiceState",
                              static_cast<void (_2_GameManager::*)()>(&_2_GameManager::ChangeVoiceState));
  r.AddMethod<_2_GameManager>("ChangeShakePhone",
                              static_cast<void (_2_GameManager::*)()>(&_2_GameManager::ChangeShakePhone));
  r.AddMethod<_2_GameManager>("PressVoice", &_2_GameManager::PressVoice);
  r.AddMethod<_2_GameManager>("HideSelf", &_2_GameManager::HideSelf);
  // Bound after the record's SetPlayerName on the name field, so a typed name shows at once.
  r.AddMethod<_2_GameManager>("RefreshPlayerName", &_2_GameManager::RefreshPlayerName);
  return true;
}();

// Opening and closing share this action name, so that one slide takes over from the other instead
// of both moving the strip.
constexpr const char* kSlide = "ChangeOpetionStripState";
constexpr float kSlideTime = 0.15f;
constexpr float kFadeTime = 0.2f;

// Null until the controller and its "MenuPanel" entry exist; the helpers below pass that on and
// their callers skip the picture or the strip.
Node* MenuChild(const std::string& name) {
  _2_UiController* ui = _2_UiController::Instance;
  ObjectPack* menu = ui ? ui->uiPanels.Get("MenuPanel") : nullptr;
  return menu ? Public::GetChild(menu->gameObject.Get(), name) : nullptr;
}

RectTransform* Strip() {
  Node* n = MenuChild("OptionStrip_Case");
  return n ? n->GetComponent<RectTransform>() : nullptr;
}

Image* ToggleImage() {
  Node* n = MenuChild("OptionState_Button");
  return n ? n->GetComponent<Image>() : nullptr;
}

// The image that shows a switch's state.
Image* SwitchImage(const char* button) {
  return Public::GetChild<Image>(MenuChild(button), "EventTrigger");
}

// The member pointer picks which switch to store. Assigning a value also marks the optional as
// set, which ApplySavedOptions tells apart from a choice never made.
void SaveOption(std::optional<bool> _2_Data::*member, bool value) {
  _2_Data* record = _2_PlayerData::_Data();
  if (!record) return;
  record->*member = value;
  if (_2_PlayerData::Instance) _2_PlayerData::Instance->Save();
}

}  // namespace

// Copies the record's name to the menu's field, the player's unit data, its node and its name tag.
// Without a player unit just the field changes.
void _2_GameManager::RefreshPlayerName() {
  const std::string name = PlayerDataBase::PlayerName();
  if (_2_UiController::Instance) {
    // The text is set without notifying: this method is itself bound to the name field, and a
    // notice would set off the field's handlers again.
    if (ObjectPack* menu = _2_UiController::Instance->uiPanels.Get("MenuPanel"))
      if (auto* field = Public::GetChild<InputField>(menu->gameObject.Get(), "InputField", "UserName_Case"))
        field->SetTextWithoutNotify(name);
  }
  _2_UnitController* player =
      _2_PlayerController::Instance ? _2_PlayerController::Instance->Unit.Get() : nullptr;
  if (!player) return;
  if (auto* data = player->node()->GetComponent<_2_UnitUiData>()) {
    data->UserName = name;
    player->node()->SetName(name);
    if (Node* tag = data->Ui.Get("Information", "NameData_Case"))
      if (auto* text = tag->GetComponentInChildren<Text>(true)) text->SetText(name);
  }
}

// ---------------------------------------------------------------- option strip

void _2_GameManager::ChangeOptionState() {
  // The step, not the strip's position, says which way to go, so a press in mid-slide reverses the
  // direction.
  if (steper.GetSteper("OptionStrip", 0) == 1) {
    CloseOptionStrip(false);
    steper.AddSteper("OptionStrip", 0, false);
  } else {
    OpenOptionStrip();
    steper.AddSteper("OptionStrip", 1, false);
  }
}

// The strip is open at y = 0 and closed at y = its own height. The height is refreshed first,
// because CloseOptionStrip later uses it as the distance to travel.
void _2_GameManager::OpenOptionStrip() {
  RefreshOptionStrip();
  RectTransform* strip = Strip();
  if (!strip) return;
  if (Image* toggle = ToggleImage()) toggle->SetSprite(sundries.GetSprite("OptionButton", "Option_Off"));
  // From where it is: a press during the slide turns it round without a jump.
  const Vec2 start = strip->anchoredPosition();
  const Vec2 goal{start.x, 0};
  Ref<RectTransform> ref = strip;
  // r is the time left, so r / kSlideTime falls from 1 to 0: from y = 200, half the time brings
  // the strip to y = 100.
  Public::keepTimeDoing(kSlideTime, kSlide, [ref, start, goal](float r) {
    if (RectTransform* rt = ref.Get())
      rt->SetAnchoredPosition(Vec2::Lerp(goal, start, Clamp01(r / kSlideTime)));
  });
}

// With isReal the strip is put away at once and the step reset here; the sliding form leaves the
// step to ChangeOptionState.
void _2_GameManager::CloseOptionStrip(bool isReal) {
  RectTransform* strip = Strip();
  if (!strip) return;
  if (Image* toggle = ToggleImage()) toggle->SetSprite(sundries.GetSprite("OptionButton", "Option_On"));
  const Vec2 start = strip->anchoredPosition();
  const Vec2 goal{start.x, strip->sizeDelta().y};
  if (isReal) {
    // A slide still running would otherwise move the strip again after it has been placed.
    if (Public::Instance) Public::StopIE(kSlide, ToDoType::KeepTimeToDO);
    strip->SetAnchoredPosition(goal);
    steper.AddSteper("OptionStrip", 0, false);
    return;
  }
  Ref<RectTransform> ref = strip;
  Public::keepTimeDoing(kSlideTime, kSlide, [ref, start, goal](float r) {
    if (RectTransform* rt = ref.Get())
      rt->SetAnchoredPosition(Vec2::Lerp(goal, start, Clamp01(r / kSlideTime)));
  });
}

void _2_GameManager::RefreshOptionStrip() {
  // Fits the strip to the options switched on. With cells 100 high, a spacing of 10, paddings of 5
  // and 5 and three active children, the height is 110 * 3 + 10 = 340.
  RectTransform* strip = Strip();
  Node* content = strip ? Public::GetChild(strip->node(), "Content") : nullptr;
  auto* grid = content ? content->GetComponent<GridLayoutGroup>() : nullptr;
  if (!grid) return;
  int shown = 0;
  for (auto& c : content->children()) shown += c->activeSelf() ? 1 : 0;
  const float height = (grid->cellSize().y + grid->spacing().y) * static_cast<float>(shown) +
                       static_cast<float>(grid->padding().top + grid->padding().bottom);
  strip->SetSizeDelta({strip->sizeDelta().x, height});
}

// ---------------------------------------------------------------- music and vibration

void _2_GameManager::ChangeVoiceState() {
  // The switch's own press: flips, applies and saves. The overload taking a bool applies without
  // saving.
  const bool on = !isVoice;
  ChangeVoiceState(on);
  SaveOption(&_2_Data::isVoice, on);
}

void _2_GameManager::ChangeVoiceState(bool isActive) {
  // The flag and the picture change even when there is no music source; the fade alone needs one.
  isVoice = isActive;
  if (Image* state = SwitchImage("Voice_Button"))
    state->SetSprite(sundries.GetSprite("OptionButton", isActive ? "Voice_On" : "Voice_Off"));
  Ref<AudioSource> music = BgmSource;
  if (!music) return;
  // From the volume it has now: switching again mid-fade turns the fade round.
  const float from = music->volume, to = isActive ? musicVolume_ : 0.0f;
  // Switching off from a volume of 0.6 gives 0.3 when half of the fade time is left, and 0 at the
  // end.
  Public::keepTimeDoing(kFadeTime, "ChangeVoiceState", [music, from, to](float r) {
    if (AudioSource* s = music.Get()) s->SetVolume(to + (from - to) * Clamp01(r / kFadeTime));
  });
}

void _2_GameManager::ChangeShakePhone() {
  const bool on = !isShake;
  ChangeShakePhone(on);
  SaveOption(&_2_Data::isShake, on);
}

// Vibration on shows the picture in white, off in grey; nothing is saved here.
void _2_GameManager::ChangeShakePhone(bool isReady) {
  if (Image* state = SwitchImage("PhoneShake_Button"))
    state->SetColor(isReady ? Rgba::White() : Rgba{0.5f, 0.5f, 0.5f, 1});
  isShake = isReady;
}

// Brings the switches in line with the record at once, with no fade and no saving.
void _2_GameManager::ApplySavedOptions() {
  _2_Data* record = _2_PlayerData::_Data();
  // Read before the muting below, since ChangeVoiceState fades back up to this value. Call this
  // while the source has its full volume: after muting it would take 0 as the volume to return to.
  if (AudioSource* music = BgmSource.Get()) musicVolume_ = music->volume;
  // Music is on without a record or with no choice stored; just a stored false turns it off.
  isVoice = !record || !record->isVoice || *record->isVoice;
  if (Image* state = SwitchImage("Voice_Button"))
    state->SetSprite(sundries.GetSprite("OptionButton", isVoice ? "Voice_On" : "Voice_Off"));
  if (!isVoice)
    if (AudioSource* music = BgmSource.Get()) music->SetVolume(0);
  // With no stored choice, isShake and its picture stay as they are.
  if (record && record->isShake) ChangeShakePhone(*record->isShake);
}

// ---------------------------------------------------------------- buttons

void _2_GameManager::PressVoice() {
  // Without a "PressButton" entry or a clip in it, the press is silent.
  const VoicePack* click = sundries.voiceGroup.Get("PressButton");
  if (click && click->voice) Public::PlayVoice(click->voice, click->volume, click->pitch, Vec3::Zero());
}

void _2_GameManager::HideSelf() {
  // The handler is given no argument, so the button to hide is the one the event system has
  // selected at that moment; with none selected nothing happens.
  EventSystem* es = EventSystem::current();
  if (Node* pressed = es ? es->currentSelectedGameObject() : nullptr) pressed->SetActive(false);
}

}  // namespace morvane
