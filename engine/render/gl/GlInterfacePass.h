// The interface over every camera: the frame's draw list in one stream buffer, drawn with one
// call per run of batches that share a texture and a clip rectangle.
#pragma once

#include "engine/render/gl/GlApi.h"

namespace morvane {

class GlPrograms;
class GlResources;
struct GlScreen;
struct RenderStats;
struct UiDrawList;

class GlInterfacePass {
 public:
  GlInterfacePass(GlResources& resources, GlPrograms& programs, RenderStats& stats)
      : resources_(resources), programs_(programs), stats_(stats) {}
  void Init();
  void Shutdown();
  /// Draws the list over the whole screen, alpha-blended, without depth.
  void Draw(const UiDrawList& list, const GlScreen& screen);

 private:
  GlResources& resources_;
  GlPrograms& programs_;
  RenderStats& stats_;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
};

}  // namespace morvane
