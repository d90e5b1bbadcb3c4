// Turns the scene's screen-space interface into the render overlay: each graphic's triangles in
// screen pixels with its texture, and texts as glyph quads from the font atlas, rasterised at the
// size they appear on screen. World-space canvases are not drawn.
#pragma once

#include <vector>

#include "engine/render/RenderTypes.h"
#include "engine/render/UiMesh.h"
#include "engine/render/gl/FontLibrary.h"
#include "engine/ui/UiSystem.h"

namespace morvane {

class Scene;
class Text;

class UiOverlay {
 public:
  /// The fonts must outlive the overlay.
  explicit UiOverlay(FontLibrary& fonts) : fonts_(fonts) {}
  /// Appends the interface of a scene, bottom first.
  void Build(Scene& scene, UiDrawList& out);
  /// Registers Build as the scene's render overlay; Detach removes it.
  void Attach(Scene& scene);
  void Detach(Scene& scene);

 private:
  void AddGraphic(const UiDrawItem& item, UiDrawList& out);
  void AddText(const Text& text, const UiDrawItem& item, UiDrawList& out);
  // Appends triangles whose positions are already in screen pixels.
  void Append(UiDrawList& out, const Texture* texture, const UiDrawItem& item);

  FontLibrary& fonts_;
  int overlayId_ = 0;
  Scene* attached_ = nullptr;
  std::vector<UiDrawItem> items_;
  UiMesh mesh_;
};

}  // namespace morvane
