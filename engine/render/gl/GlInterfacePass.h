// The interface over every camera: the frame's draw list in one stream buffer, drawn with one
// call per group of batches that share a texture, a sampler and a clip rectangle. A batch joins an
// earlier group of its kind when nothing drawn between them overlaps it (box by box, not by a
// group's whole extent), so that a button's image and label, then the next button's, make two
// groups rather than one call per element. The glyph atlas's pages are the layers of one array
// texture, each vertex with its layer, so text of every page and plain quads (drawn with the
// atlas's white block) are of one kind. What lies wholly off the screen is left out.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/UiMesh.h"
#include "engine/render/gl/GlApi.h"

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

 private:
  // Neighbouring batches of one kind, with the screen box of their triangles. kind is the texture,
  // or the glyph pages' list for a glyph page (texture is then the first page of the run).
  struct Run {
    const Texture* texture;
    const void* kind;
    bool clipped, repeat;
    RectF clip, box;
    uint32_t first, count;
    uint32_t group;
    uint32_t next;  // the group's next run, or UINT32_MAX
  };
  // box is the union of its runs' boxes: when it overlaps a box, the runs' own boxes decide, so
  // that rows of a list filled out of order still share groups.
  struct Group {
    const Texture* texture;
    const void* kind;
    bool clipped, repeat;
    RectF clip, box;
    uint32_t firstRun, lastRun;
    uint32_t first = 0, count = 0;  // in indices_
  };
  bool Covers(const Group& g, const RectF& box) const;
  /// screen: runs wholly outside it are left out, and the rest are boxed within it.
  void BuildGroups(const UiDrawList& list, const RectF* screen);
  void Upload(const UiDrawList& list);

  GlResources& resources_;
  GlPrograms& programs_;
  RenderStats& stats_;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, layerVbo_ = 0;
  // Kept between frames: the groups' storage, and what the buffers hold (an unchanged interface
  // is not uploaded again).
  std::vector<Run> runs_;
  std::vector<Group> groups_;
  std::vector<uint32_t> indices_;
  std::vector<float> layers_;  // each vertex's glyph page (0 for others)
  std::vector<UiVertex> uploadedVertices_;
  std::vector<float> uploadedLayers_;
  std::vector<uint32_t> uploadedIndices_;
};

}  // namespace morvane
