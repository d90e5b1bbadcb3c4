// Applying a map: its ground, dressing and round mode.
#include "core/_2_GameManager.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "framework/Public.h"
#include "world/ModeBase.h"

namespace morvane {

void _2_GameManager::ChangeMap(const std::string& Name) {
  if (MapData* m = Map.GetMapData(Name)) {
    // Works on a copy, so applying the map does not depend on the entry in Maps staying in place.
    MapData chosen = *m;
    ChangeMap(chosen);
  }
}

void _2_GameManager::ChangeMap(const MapData& mapData) {
  // Has to run while MainMap still holds the outgoing mode; otherwise that mode would go on
  // receiving events beside the new one.
  if (Map.mode() && Public::Instance) Public::Instance->event_UnitAndUnit.Unsubscribe(modeToken_);
  modeToken_ = 0;
  // The old dressing and things are hidden before SetMapData overwrites the only references used
  // here to reach them.
  if (Node* old = Map.MainMap.Scene.Get()) old->SetActive(false);
  for (auto& n : Map.MainMap.ActiveThing)
    if (Node* t = n.Get()) t->SetActive(false);
  Map.SetMapData(mapData);
  if (ModeBase* mode = Map.mode()) mode->Init(this);
  if (Node* panel = Map.MapPanel.Get()) {
    panel->SetLocalScale({Map.MainMap.Width, Map.MainMap.Height, 1});
    if (auto* r = panel->GetComponent<MeshRenderer>()) {
      r->SetSharedMaterial(Map.MainMap.material);
      // Width 30 gives a tiling of 9.99, about one repeat per 3 units. It is set on the shared
      // material, so the dressing, given the same one below, shows it too.
      if (auto m = r->sharedMaterial())
        m->SetTextureScale("_MainTex", {Map.WidthTiling(), Map.HeightTiling()});
      // The world fades into the sky before the ground ends, so its edge is never seen.
      if (Material* sky = scene().System<RenderSystem>().skyMaterial.get()) {
        // Read after the panel is scaled, as the bounds depend on it; extents are half sizes.
        const Vec3 half = r->bounds().extents;
        sky->SetFloat("_EdgeX", half.x);
        sky->SetFloat("_EdgeZ", half.z);
      }
    }
  }
  for (auto& n : Map.MainMap.ActiveThing)
    if (Node* t = n.Get()) t->SetActive(true);
  if (ModeBase* mode = Map.mode(); mode && Public::Instance) {
    // The subscription may outlast the mode; an event arriving then is dropped.
    Ref<ModeBase> ref = mode;
    modeToken_ = Public::Instance->event_UnitAndUnit.Subscribe(
        [ref](const std::string& name, UnitBase* t, UnitBase* s, BoxedValue v) {
          if (ModeBase* m = ref.Get()) m->Event(name, t, s, v);
        });
  }
  if (Node* dressing = Map.MainMap.Scene.Get()) {
    dressing->SetActive(true);
    std::vector<MeshRenderer*> renderers;
    dressing->GetComponentsInChildren<MeshRenderer>(renderers, true);
    for (MeshRenderer* r : renderers) r->SetSharedMaterial(Map.MainMap.material);
  }
}

}  // namespace morvane
