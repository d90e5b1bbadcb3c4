// The interface over every camera: the frame's draw list in one stream buffer, drawn with one
// call per group of batches that share a texture, a sampler and a clip rectangle. A batch joins an
// earlier group of its kind when nothing drawn between them overlaps it, so that a button's image
// and label, then the next button's, make two groups rather than one call per element.
#pragma once

#include "engine/render/gl/GlApi.h"

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/UiMesh.h"

namespace morvane {

class GlPrograms;
class GlResources;
class Texture;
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

  /// Draw calls of the list as Draw would make them (for tests; builds the groups only).
  size_t CountDraws(const UiDrawList& list);

 private:
  // Neighbouring batches of one kind, with the screen box of their triangles.
  struct Run {
    const Texture* texture;
    bool clipped, repeat;
    RectF clip, box;
    uint32_t first, count;
    uint32_t group;
  };
  struct Group {
    const Texture* texture;
    bool clipped, repeat;
    RectF clip, box;
    uint32_t first = 0, count = 0;  // in indices_
  };
  void BuildGroups(const UiDrawList& list);
  void Upload(const UiDrawList& list);

  GlResources& resources_;
  GlPrograms& programs_;
  RenderStats& stats_;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  // Kept between frames: the groups' storage, and what the buffers hold (an unchanged interface
  // is not uploaded again).
  std::vector<Run> runs_;
  std::vector<Group> groups_;
  std::vector<uint32_t> indices_;
  std::vector<UiVertex> uploadedVertices_;
  std::vector<uint32_t> uploadedIndices_;
};

}  // namespace morvane
