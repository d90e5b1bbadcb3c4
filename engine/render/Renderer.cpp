/*
 * Turns a renderer's mesh and materials into draw items, and keeps renderers listed with the
 * render system while enabled. The collector appends to one camera view, stamping each draw with
 * the depth and shadow flags set beforehand for the current renderer. Bone palettes join the
 * view's shared array, and temporary meshes come from pools whose counters belong to the caller.
 * Material access either shares an asset or swaps in a copy owned by this renderer.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"

namespace morvane {

void RenderCollector::AddMesh(const Mesh& mesh, const Mat4& model, const std::vector<MaterialRef>& materials,
                              int sortingOrder, const DrawOptions& o) {
  // Stops at the shorter list: 3 submeshes with 2 materials can draw only submeshes 0 and 1.
  for (size_t i = 0; i < mesh.submeshes.size() && i < materials.size(); ++i) {
    const Material* mat = materials[i].get();
    if (!mat || mesh.submeshes[i].empty()) continue;
    DrawItem d;
    d.mesh = &mesh;
    d.submesh = static_cast<uint32_t>(i);
    d.material = mat;
    d.model = model;
    d.boneOffset = o.boneOffset;
    d.boneCount = o.boneCount;
    d.tint = o.tint;
    d.mainTexture = o.mainTexture;
    d.queue = mat->renderQueue();
    d.sortingOrder = sortingOrder;
    d.depth = depth_;
    d.castShadows = castShadows_;
    d.receiveShadows = receiveShadows_;
    view_.items.push_back(d);
  }
}

// The offset is the array's size before appending: after a first palette of 20 bones at 0, the
// next starts at 20.
uint32_t RenderCollector::AddBones(const std::vector<Mat4>& palette) {
  uint32_t offset = static_cast<uint32_t>(view_.bones.size());
  view_.bones.insert(view_.bones.end(), palette.begin(), palette.end());
  return offset;
}

namespace {
// Grows the pool only when every mesh in it is taken. Meshes live on the heap, so references
// handed out earlier survive the vector's growth.
Mesh& NextScratch(std::vector<MeshRef>& scratch, size_t& used) {
  if (used == scratch.size()) {
    scratch.push_back(std::make_shared<Mesh>());
    scratch.back()->dynamic = true;
    scratch.back()->name = "Scratch";
  }
  return *scratch[used++];
}
}  // namespace

Mesh& RenderCollector::ScratchOfSize(size_t vertexCount, size_t indexCount) {
  // A pool of its own: a slot that only ever serves sized meshes keeps its sizes, so resizing it
  // fills only what grows (the caller overwrites the rest).
  Mesh& m = NextScratch(sized_, sizedUsed_);
  m.vertices.resize(vertexCount);
  m.normals.resize(vertexCount);
  m.uv.resize(vertexCount);
  m.colors.resize(vertexCount);
  m.submeshes.resize(1);
  m.submeshes[0].resize(indexCount);
  m.Touch();
  return m;
}

Mesh& RenderCollector::Scratch() {
  Mesh& m = NextScratch(scratch_, scratchUsed_);
  m.vertices.clear();
  m.normals.clear();
  m.uv.clear();
  m.colors.clear();
  // One empty triangle list, keeping the one there was: its storage serves the next frame.
  m.submeshes.resize(1);
  m.submeshes[0].clear();
  m.Touch();
  return m;
}

void Renderer::SetSharedMaterial(MaterialRef m) {
  if (sharedMaterials.empty())
    sharedMaterials.push_back(std::move(m));
  else
    sharedMaterials[0] = std::move(m);
}

// The clone replaces the shared entry in its slot, so later calls find their own ID as owner and
// return the same instance. The slot must exist; an empty one yields null.
MaterialRef Renderer::Instance(size_t slot) {
  MaterialRef& m = sharedMaterials[slot];
  if (!m) return nullptr;
  // A copy of a renderer (template instance) still points at the original's instance: copy again.
  if (m->instanceOwner != GetInstanceID()) {
    m = m->Clone();
    m->instanceOwner = GetInstanceID();
  }
  return m;
}

MaterialRef Renderer::material() {
  if (sharedMaterials.empty()) return nullptr;
  return Instance(0);
}

std::vector<MaterialRef> Renderer::materials() {
  std::vector<MaterialRef> out;
  // Null entries are kept so that positions still match the submeshes.
  for (size_t i = 0; i < sharedMaterials.size(); ++i) out.push_back(Instance(i));
  return out;
}

void Renderer::OnEnabled() {
  scene().System<RenderSystem>().Register(this);
}
void Renderer::OnDisabled() {
  // The system may be absent here, in which case there is no list to leave.
  if (auto* s = scene().FindSystem<RenderSystem>()) s->Unregister(this);
}

void Renderer::Reflect(Reflector& r) {
  r.Field("materials", sharedMaterials);
  r.Field("castShadows", castShadows);
  r.Field("receiveShadows", receiveShadows);
  r.Field("sortingOrder", sortingOrder);
}

}  // namespace morvane
