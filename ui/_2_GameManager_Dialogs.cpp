// The dialogs of the menu: one dark backdrop and a queue. A dialog asked for while another is on
// screen waits behind it and appears as soon as that one closes; nothing asked for is hidden or
// lost on the way.
#include "core/_2_GameManager.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "framework/Public.h"
#include "ui/_2_UiController.h"

namespace morvane {

namespace {

constexpr const char* kQueue = "WaitingDialogBox";
constexpr const char* kBackdrop = "Black_Image";
constexpr const char* kWaitOpen = "DialogBoxWaitTimeOpen";

const bool kDialogsMethods = [] {
  auto& r = ComponentRegistry::Get();
  r.AddMethod<_2_GameManager>("CloseDialogBox", &_2_GameManager::CloseDialogBox);
  return true;
}();

Node* DialogPanel() {
  _2_UiController* ui = _2_UiController::Instance;
  ObjectPack* p = ui ? ui->uiPanels.Get("DialogBoxPanel") : nullptr;
  return p ? p->gameObject.Get() : nullptr;
}

// The child of the panel that holds box (box itself when it sits right under the panel).
Node* PanelChildHolding(Node* panel, Node* box) {
  Node* n = box;
  while (n && n->parent() != panel) n = n->parent();
  return n;
}

}  // namespace

ObjectGroup* _2_GameManager::WaitingDialogBox() {
  return sundries.GetObjectGroup(kQueue);
}

Node* _2_GameManager::OpenDialogBox(const std::string& DialogBoxName, float waitTime,
                                    std::function<void()> action) {
  Node* panel = DialogPanel();
  Node* box = panel && DialogBoxName != kBackdrop ? Public::GetChild(panel, DialogBoxName) : nullptr;
  if (!box || box == panel) return nullptr;
  ObjectGroup& queue = sundries.AddObjectGroup(kQueue);
  if (ObjectPack* queued = queue.Get(DialogBoxName)) {
    // Asked again: it keeps its place, and one that has not opened yet opens with the newer action.
    if (dialogOnScreen_ != DialogBoxName) queued->action = std::move(action);
    return box;
  }
  const bool first = queue.objectPacks.empty();
  queue.objectPacks.push_back(ObjectPack{DialogBoxName, box, std::move(action)});
  if (!first) return box;  // it waits for the dialogs before it
  Public::OpenOnlyChilds(panel, {kBackdrop});
  panel->SetActive(true);
  Public::WaitTimeToDo(waitTime, kWaitOpen, [this] { OpenDialogBox(); });
  return box;
}

void _2_GameManager::OpenDialogBox() {
  ObjectGroup* queue = WaitingDialogBox();
  Node* panel = DialogPanel();
  if (!queue || !panel) return;
  while (!queue->objectPacks.empty()) {
    ObjectPack& first = queue->objectPacks.front();
    if (dialogOnScreen_ == first.Name) return;  // already up: its action has run
    Node* box = first.gameObject.Get();
    Node* holder = box ? PanelChildHolding(panel, box) : nullptr;
    if (!holder) {
      // A dialog whose node has gone since it was asked for is passed over.
      queue->objectPacks.erase(queue->objectPacks.begin());
      continue;
    }
    panel->SetActive(true);
    Public::OpenOnlyChilds(panel, {holder->name(), kBackdrop});
    box->SetActive(true);
    dialogOnScreen_ = first.Name;
    // A copy: the action may queue or close dialogs, which moves the queue's entries.
    std::function<void()> action = first.action;
    if (action) action();
    return;
  }
}

void _2_GameManager::CloseDialogBox() {
  ObjectGroup* queue = WaitingDialogBox();
  // Nothing is on screen while the first dialog's wait runs: there is nothing to close yet.
  if (queue && !queue->objectPacks.empty() && dialogOnScreen_.empty()) return;
  if (queue && queue->objectPacks.size() > 1) {
    NodeRef closing = queue->objectPacks.front().gameObject;
    queue->objectPacks.erase(queue->objectPacks.begin());
    dialogOnScreen_.clear();
    if (Node* n = closing.Get()) n->SetActive(false);
    OpenDialogBox();
    return;
  }
  DropDialogBoxes();
}

void _2_GameManager::DropDialogBoxes() {
  if (ObjectGroup* queue = WaitingDialogBox()) {
    std::vector<ObjectPack> dropped;
    dropped.swap(queue->objectPacks);
    for (ObjectPack& p : dropped)
      if (Node* n = p.gameObject.Get()) n->SetActive(false);
  }
  dialogOnScreen_.clear();
  if (Public::Instance) Public::StopIE(kWaitOpen, ToDoType::WaitTimeToDo);
  if (Node* panel = DialogPanel()) {
    if (Node* backdrop = Public::GetChild(panel, kBackdrop)) backdrop->SetActive(false);
    panel->SetActive(false);
  }
}

}  // namespace morvane
