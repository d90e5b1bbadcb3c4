#include <gtest/gtest.h>

#include "engine/core/Reflect.h"
#include "engine/input/Input.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/scene_data/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui_fixture.h"

namespace morvane {
namespace {

// Records what bound calls and frame hooks saw.
class Recorder : public Component {
  MORVANE_COMPONENT(Recorder)
 public:
  std::vector<std::string> calls;
  int clicksSeenInFrame = -1;
  int* clickCounter = nullptr;
  void Note(const std::string& s) { calls.push_back(s); }
  void OnFrame() override {
    if (clickCounter) clicksSeenInFrame = *clickCounter;
  }
};
MORVANE_REGISTER_COMPONENT(Recorder);
const bool kRecorderMethods = [] {
  ComponentRegistry::Get().AddMethod<Recorder>("Note", &Recorder::Note);
  return true;
}();

class EventsTest : public UiFixture {
 protected:
  // A button with an image of that size at a centre-relative position; counts its clicks.
  Button* MakeButton(const char* name, Vec2 pos, Vec2 size, Node* parent = nullptr) {
    Node* n = Box(name, parent, pos, size);
    n->AddComponent<Image>();
    auto* b = n->AddComponent<Button>();
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  // Screen point of a centre-relative position (the canvas is 540 x 960 at scale 1).
  static Vec2 At(Vec2 p) { return {270 + p.x, 480 + p.y}; }
  std::vector<std::string> clicks;
};

TEST_F(EventsTest, ClickNeedsPressAndReleaseOverTheSameButton) {
  Button* a = MakeButton("A", {0, 0}, {100, 50});
  MakeButton("B", {0, 200}, {100, 50});
  Tap(At({10, 10}));
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});
  EXPECT_EQ(events->currentSelectedGameObject(), a->node());
  // Released over another button or over nothing: no click.
  clicks.clear();
  Down(At({0, 0}));
  Move(At({0, 200}));
  Up(At({0, 200}));
  Down(At({0, 200}));
  Up(At({200, -300}));
  Down(At({200, -300}));
  Up(At({0, 0}));
  EXPECT_TRUE(clicks.empty());
  // A press on empty space clears the selection.
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
  // A press and release within one frame still clicks.
  scene.input().InjectPointerDown(Input::kPrimary, At({0, 200}));
  scene.input().InjectPointerUp(Input::kPrimary, At({0, 200}));
  scene.Frame(kDt);
  EXPECT_EQ(clicks, std::vector<std::string>{"B"});
}

TEST_F(EventsTest, TheTopmostGraphicTakesThePress) {
  MakeButton("Under", {0, 0}, {200, 200});
  Button* over = MakeButton("Over", {0, 0}, {100, 100});
  Tap(At({0, 0}));
  Tap(At({80, 80}));  // outside the later sibling: the one below
  EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Under"}));

  // A canvas with a higher sorting order is on top even when it comes first in the hierarchy.
  clicks.clear();
  Node* popupRoot = scene.CreateNode("Popup");
  popupRoot->AddComponent<RectTransform>();
  popupRoot->AddComponent<Canvas>()->SetSortingOrder(5);
  popupRoot->SetSiblingIndex(0);
  MakeButton("Popup", {0, 0}, {50, 50}, popupRoot);
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, std::vector<std::string>{"Popup"});

  // Graphics that are not raycast targets let the press through.
  clicks.clear();
  popupRoot->SetActive(false);
  over->node()->GetComponent<Image>()->SetRaycastTarget(false);
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, std::vector<std::string>{"Under"});
}

TEST_F(EventsTest, InactiveButtonsAreSkippedAndNonInteractableOnesNeitherClickNorSelect) {
  Button* under = MakeButton("Under", {0, 0}, {200, 200});
  Button* over = MakeButton("Over", {0, 0}, {100, 100});
  over->node()->SetActive(false);
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, std::vector<std::string>{"Under"});
  EXPECT_EQ(events->currentSelectedGameObject(), under->node());

  clicks.clear();
  over->node()->SetActive(true);
  over->SetInteractable(false);
  Tap(At({0, 0}));
  // The disabled button still covers the one below, as a greyed-out control does on screen.
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
  EXPECT_EQ(over->currentState(), Selectable::State::Disabled);
  EXPECT_EQ(over->node()->GetComponent<Image>()->color(), Rgba::White());  // the tint is apart
  EXPECT_LT(over->node()->GetComponent<Image>()->drawColor().a, 1);

  // A button deactivated between press and release does not click.
  over->SetInteractable(true);
  Down(At({0, 0}));
  over->node()->SetActive(false);
  Up(At({0, 0}));
  EXPECT_TRUE(clicks.empty());
}

TEST_F(EventsTest, ClicksAreHandledBeforeTheFramesOnFrameHooks) {
  int count = 0;
  Button* b = MakeButton("B", {0, 0}, {100, 100});
  b->onClick.AddListener([&count] { ++count; });
  auto* rec = scene.CreateNode("Game")->AddComponent<Recorder>();
  rec->clickCounter = &count;
  Down(At({0, 0}));
  Up(At({0, 0}));
  EXPECT_EQ(rec->clicksSeenInFrame, 1);
}

TEST_F(EventsTest, SceneBoundCallsAndPointerTriggersReachTheirTargets) {
  const char* json = R"({"nodes": [
    {"name": "Target", "components": [{"type": "Recorder"}]},
    {"name": "Root", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
     "children": [{"name": "Button",
       "components": [{"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Image"},
         {"type": "Button", "onClick": {"calls": [{"target": "Target", "method": "Note", "arg": "click"}]}}],
       "children": [{"name": "Background",
         "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           {"type": "Image"},
           {"type": "EventTrigger", "triggers": [
             {"eventID": "PointerDown", "callback": {"calls": [{"target": "Target", "method": "Note", "arg": "down"}]}},
             {"eventID": "PointerUp", "callback": {"calls": [{"target": "Target", "method": "Note", "arg": "up"}]}}]}]}]}]}]})";
  SceneLoader loader(scene);
  loader.AddSceneJson(json, "menu.json");
  ASSERT_TRUE(loader.Finish()) << (loader.errors().empty() ? "" : loader.errors()[0]);
  canvasNode->SetActive(false);
  Tap(At({0, 0}));
  // The trigger on the child takes press and release; the click still goes to the button.
  auto* rec = scene.FindPath("Target")->GetComponent<Recorder>();
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_EQ(events->currentSelectedGameObject(), scene.FindPath("Root/Button"));
  EXPECT_TRUE(events->IsPointerOverUI());
  scene.input().InjectPointerMove({5, 5});
  scene.Frame(kDt);
  EXPECT_FALSE(events->IsPointerOverUI());
}

class ScrollTest : public EventsTest {
 protected:
  ScrollTest() {
    // A 200 x 100 view at the screen centre; the 600 wide content starts at its left edge.
    view = Box("View", nullptr, {0, 0}, {200, 100});
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    scroll = view->AddComponent<ScrollRect>();
    content = Ui("Content", view, {0, 1}, {0, 1}, {0, 1}, {-100, 50}, {600, 100});
    Rt(content)->SetAnchorMin({0, 1});
    scroll->SetContent(Rt(content));
    scroll->SetVertical(false);
    scroll->SetMovementType(MovementType::Clamped);
    // Content anchored at the view's upper-left corner: x 0 is the start.
    Rt(content)->SetAnchoredPosition({0, 0});
    // An item button 10 in from the content's upper-left corner: its centre is At({-50, 0}).
    Node* item = Ui("Item", content, {0, 1}, {0, 1}, {0, 1}, {10, -10}, {80, 80});
    item->AddComponent<Image>();
    item->AddComponent<Button>()->onClick.AddListener([this] { clicks.push_back("Item"); });
  }
  float X() { return Rt(content)->anchoredPosition().x; }
  void Drag(Vec2 from, Vec2 to, int steps) {
    Down(from);
    for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / steps));
  }
  Node* view = nullptr;
  Node* content = nullptr;
  ScrollRect* scroll = nullptr;
};

TEST_F(ScrollTest, DraggingMovesTheContentAndCancelsTheClickOfTheButtonUnderIt) {
  Vec2 start = At({-50, 0});  // over the item button
  Tap(start);
  EXPECT_EQ(clicks, std::vector<std::string>{"Item"});
  clicks.clear();
  Down(start);
  Move(start + Vec2{-20, 0});  // past the drag threshold: the drag begins here
  Move(start + Vec2{-70, 0});
  EXPECT_NEAR(X(), -50, 1e-3f);
  Up(start + Vec2{-70, 0});
  EXPECT_TRUE(clicks.empty());
  // Dragging past the start is held at the edge when clamped.
  Drag(At({0, 0}), At({90, 0}), 3);
  Up(At({90, 0}));
  EXPECT_NEAR(X(), 0, 1e-3f);
  // Items scrolled out of the view cannot be pressed where they would be.
  Rt(content)->SetAnchoredPosition({-30, 0});
  Tap(At({-50, 0}) + Vec2{-30, 0});
  EXPECT_EQ(clicks, std::vector<std::string>{"Item"});
  clicks.clear();
  Rt(content)->SetAnchoredPosition({-150, 0});
  Tap(At({-50, 0}) + Vec2{-150, 0});
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ScrollTest, ReleasedContentGlidesAndSlowsDownUntilStopped) {
  Drag(At({50, 0}), At({-50, 0}), 4);
  Up(At({-50, 0}));
  ASSERT_LT(scroll->velocity().x, -100);
  float x0 = X();
  scene.Frame(kDt);
  float x1 = X();
  scene.Frame(kDt);
  float x2 = X();
  EXPECT_LT(x1, x0);
  EXPECT_LT(x2, x1);
  EXPECT_LT(x1 - x2, x0 - x1 + 1e-4f);  // slowing down
  scroll->StopMovement();
  scene.Frame(kDt);
  EXPECT_EQ(X(), x2);
  EXPECT_EQ(scroll->velocity(), Vec2{});
  // A glide ends at the far edge when clamped.
  scroll->SetVelocity({-50000, 0});
  for (int i = 0; i < 120; ++i) scene.Frame(kDt);
  EXPECT_NEAR(X(), -400, 1e-2f);
}

TEST_F(ScrollTest, ElasticContentStretchesPastTheEdgeAndSpringsBack) {
  scroll->SetMovementType(MovementType::Elastic);
  Drag(At({0, 0}), At({110, 0}), 5);
  float stretched = X();
  EXPECT_GT(stretched, 0);
  EXPECT_LT(stretched, 100);  // less than the pointer moved past the threshold
  Up(At({110, 0}));
  for (int i = 0; i < 120; ++i) scene.Frame(kDt);
  EXPECT_NEAR(X(), 0, 0.5f);
}

class InputFieldTest : public EventsTest {
 protected:
  InputFieldTest() {
    Node* n = Box("InputField", nullptr, {0, 0}, {300, 60});
    n->AddComponent<Image>();
    Node* label = Box("Text", n, {0, 0}, {300, 60});
    shown = label->AddComponent<Text>();
    shown->SetRaycastTarget(false);
    Node* hint = Box("Placeholder", n, {0, 0}, {300, 60});
    auto* hintText = hint->AddComponent<Text>();
    hintText->SetRaycastTarget(false);
    field = n->AddComponent<InputField>();
    field->SetTextComponent(shown);
    field->SetPlaceholder(hintText);
    field->SetCharacterLimit(5);
    rec = scene.CreateNode("Player")->AddComponent<Recorder>();
    field->onEndEdit.calls.push_back({rec->node(), "Recorder", "Note", ""});
    field->onEndEdit.calls.push_back({rec->node(), "Recorder", "Note", "fixed"});
  }
  void Type(const std::string& s) {
    scene.input().InjectText(s);
    scene.Frame(kDt);
  }
  void Press(Key k) {
    scene.input().InjectKeyDown(k);
    scene.input().InjectKeyUp(k);
    scene.Frame(kDt);
  }
  InputField* field = nullptr;
  Text* shown = nullptr;
  Recorder* rec = nullptr;
};

TEST_F(InputFieldTest, TypingIsLimitedAndEndingTheEditPassesTheText) {
  Type("ignored");  // not focused yet
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(field->placeholder()->node()->activeSelf());
  Tap(At({0, 0}));
  ASSERT_TRUE(field->isFocused());
  Type("Bo");
  Type("bbyX!");
  EXPECT_EQ(field->text(), "Bobby");
  EXPECT_EQ(shown->text(), "Bobby");
  EXPECT_FALSE(field->placeholder()->node()->activeSelf());
  Press(Key::Backspace);
  Press(Key::Return);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"Bobb", "fixed"}));
}

TEST_F(InputFieldTest, PressingElsewhereEndsTheEditAndEscapeRestoresTheText) {
  field->SetText("Ann");
  Tap(At({0, 0}));
  Type("a");
  Tap(At({0, 300}));  // empty space: the field loses the selection
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"Anna", "fixed"}));

  rec->calls.clear();
  Tap(At({0, 0}));
  Type("zz");
  Press(Key::Escape);
  EXPECT_EQ(field->text(), "Anna");
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"Anna", "fixed"}));
}

}  // namespace
}  // namespace morvane
