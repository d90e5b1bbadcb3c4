/*
 * Uploads a view's streams, instances and bones, then walks its commands, changing program and
 * state only where a command differs from the one before. Upload has to precede the draws that
 * read its buffers, and BeginView precedes Draw, since it renews the stamp by which programs know
 * their view uniforms are stale. Textured sheets take a detour: their rows are split into bands,
 * measured by intersecting pixel rays with the sheet's plane, and the sheet is submitted once per
 * band under a scissor. Each path ends in Submit, which issues the GL call and counts it.
 */
#include "engine/render/gl/GlGeometryPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlBatcher.h"
#include "engine/render/gl/GlPrograms.h"
#include "engine/render/gl/GlResources.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/render/gl/GlSkyPass.h"
#include "engine/render/gl/GlState.h"
#include "engine/render/gl/GlVertexFormat.h"

namespace morvane {

namespace {

// A little under the sqrt(2) (a level of detail of one half) up to which the mipmapped filter
// reads the base level: the rasteriser's per-quad estimate is allowed its rounding.
constexpr double kBaseLevelRho = 1.25;
// Rows between the samples of the texture's scale on screen: coarse, then fine near the limit.
constexpr int kCoarseRows = 32, kFineRows = 4;

// Doubles, because Rho subtracts texel positions one pixel apart, where float rounding could rival
// the difference itself.
struct DVec3 {
  double x, y, z;
  DVec3 operator-(const DVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  DVec3 operator+(const DVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  DVec3 operator*(double s) const { return {x * s, y * s, z * s}; }
};

double Dot(const DVec3& a, const DVec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

DVec3 Cross(const DVec3& a, const DVec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

DVec3 D(Vec3 v) {
  return {v.x, v.y, v.z};
}

// Where a window position's ray meets the sheet's plane, in texels; false when it does not
// between the near and far planes.
struct SheetTexels {
  // The inverse view-projection by columns: elements 12 to 14 hold the translation.
  double inv[16];
  DVec3 origin, e1, e3, normal;
  // Dot products of the two edges that leave corner 0, and their determinant. With them At can
  // solve for a position along edges that need not be perpendicular.
  double g11, g13, g33, det;
  // Texel coordinates at corner 0 and how much they change along the whole of each edge, the
  // material's scale included.
  double u0, v0, du1, dv1, du3, dv3;
  GlPixelRect rect;

  DVec3 Unproject(double nx, double ny, double nz) const {
    const double x = inv[0] * nx + inv[4] * ny + inv[8] * nz + inv[12];
    const double y = inv[1] * nx + inv[5] * ny + inv[9] * nz + inv[13];
    const double z = inv[2] * nx + inv[6] * ny + inv[10] * nz + inv[14];
    const double w = inv[3] * nx + inv[7] * ny + inv[11] * nz + inv[15];
    return {x / w, y / w, z / w};
  }

  // Takes the points of the pixel's ray on the near and far planes and cuts the segment between
  // them with the sheet's plane. The hit may lie outside the sheet's rectangle: its texture
  // coordinates are then extrapolated.
  bool At(double wx, double wy, double& u, double& v) const {
    const double nx = (wx - rect.x) / rect.w * 2 - 1, ny = (wy - rect.y) / rect.h * 2 - 1;
    const DVec3 a = Unproject(nx, ny, -1), b = Unproject(nx, ny, 1);
    const double den = Dot(normal, b - a);
    // Written as a negation so that NaN fails too, as does a ray parallel to the plane.
    if (!(std::fabs(den) > 1e-12)) return false;
    const double t = Dot(normal, origin - a) / den;
    if (!(t >= 0 && t <= 1)) return false;
    const DVec3 r = a + (b - a) * t - origin;
    const double r1 = Dot(r, e1), r3 = Dot(r, e3);
    // Solves for the fractions along e1 and e3. With perpendicular edges g13 is 0 and s is r1 /
    // g11: for an edge 10 long, a point halfway along gives 50 / 100 = 0.5.
    const double s = (r1 * g33 - r3 * g13) / det, q = (r3 * g11 - r1 * g13) / det;
    u = u0 + s * du1 + q * du3;
    v = v0 + s * dv1 + q * dv3;
    return true;
  }

  // The texels a pixel's step across and up spans there, the longer of the two.
  bool Rho(double wx, double wy, double& rho) const {
    // The neighbours' rays must hit as well, so a pixel next to the horizon fails rather than
    // giving a false scale.
    double u, v, ux, vx, uy, vy;
    if (!At(wx, wy, u, v) || !At(wx + 1, wy, ux, vx) || !At(wx, wy + 1, uy, vy)) return false;
    rho = std::max(std::hypot(ux - u, vx - v), std::hypot(uy - u, vy - v));
    return std::isfinite(rho);
  }
};

}  // namespace

// Returning rect.y stands for an empty band, which is also the answer to input that cannot be
// measured.
int MagnifiedRows(const CameraView& v, const GlSheet& sh, GlPixelRect rect) {
  if (!sh.texture || sh.texture->width <= 0 || sh.texture->height <= 0 || rect.w <= 0 || rect.h <= 0)
    return rect.y;
  SheetTexels t;
  const Mat4 inv = v.viewProjection.Inverse();
  for (int i = 0; i < 16; ++i) t.inv[i] = inv.m[i];
  t.rect = rect;
  t.origin = D(sh.corner[0]);
  t.e1 = D(sh.corner[1]) - t.origin;
  t.e3 = D(sh.corner[3]) - t.origin;
  t.normal = Cross(t.e1, t.e3);
  t.g11 = Dot(t.e1, t.e1);
  t.g13 = Dot(t.e1, t.e3);
  t.g33 = Dot(t.e3, t.e3);
  t.det = t.g11 * t.g33 - t.g13 * t.g13;
  // Zero when the edges are parallel or one has no length; At divides by it.
  if (!(t.det > 0)) return rect.y;
  // The material's offset is not needed: it shifts neighbouring pixels alike and cancels in Rho.
  const double tw = double(sh.texture->width) * sh.uvScale.x, th = double(sh.texture->height) * sh.uvScale.y;
  t.u0 = sh.uv[0].x * tw;
  t.v0 = sh.uv[0].y * th;
  t.du1 = (sh.uv[1].x - sh.uv[0].x) * tw;
  t.dv1 = (sh.uv[1].y - sh.uv[0].y) * th;
  t.du3 = (sh.uv[3].x - sh.uv[0].x) * tw;
  t.dv3 = (sh.uv[3].y - sh.uv[0].y) * th;
  // Up from the bottom row in coarse steps while every sample of a row passes, then in fine steps
  // from the last row that passed; the rows up to the last one that did are the band.
  auto passes = [&](int y) {
    // Held to the top row, whose centre is the last one sampled.
    const double wy = std::min(y, rect.y + rect.h - 1) + 0.5;
    for (int k = 0; k <= 4; ++k) {
      // Five columns, the last one pixel short of the right edge because Rho also looks at wx + 1.
      // For a width of 102 they lie 0.5, 25.5, 50.5, 75.5 and 100.5 from the left.
      const double wx = rect.x + 0.5 + (rect.w - 2.0) * k / 4;
      double rho = 0;
      if (!t.Rho(wx, wy, rho) || rho > kBaseLevelRho) return false;
    }
    return true;
  };
  const int top = rect.y + rect.h - 1;
  if (!passes(rect.y)) return rect.y;
  int last = rect.y;
  // For 100 rows from 0, if 64 passes and 96 fails, the fine steps go on from 64; if 72 then
  // passes and 76 fails, the result is 73, exclusive.
  for (int step : {kCoarseRows, kFineRows}) {
    while (last < top && passes(std::min(last + step, top))) last = std::min(last + step, top);
    if (last == top) return rect.y + rect.h;
  }
  return last + 1;
}

void GlGeometryPass::Init() {
  glGenBuffers(1, &streamVbo_);
  glGenBuffers(1, &streamIbo_);
  glGenBuffers(1, &instVbo_);
  glGenVertexArrays(1, &streamVao_);
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  SetupVertexAttribs();
  // The index buffer binding is stored in the bound vertex array, so this has to come before the
  // vertex array is unbound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
  glBindVertexArray(0);
  glGenTextures(1, &boneTex_);
  glBindTexture(GL_TEXTURE_2D, boneTex_);
  // Texels hold matrix elements, so filtering between neighbours would mix unrelated values.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // With one level declared as the last, the texture is complete without mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, glsl::kBoneTextureWidth, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
  boneRows_ = 1;
}

void GlGeometryPass::Shutdown() {
  if (streamVao_) glDeleteVertexArrays(1, &streamVao_);
  GLuint bufs[] = {streamVbo_, streamIbo_, instVbo_};
  glDeleteBuffers(3, bufs);
  if (boneTex_) glDeleteTextures(1, &boneTex_);
  streamVao_ = streamVbo_ = streamIbo_ = instVbo_ = boneTex_ = 0;
  boneRows_ = 0;
}

void GlGeometryPass::Upload(const GlBatcher& batch, const std::vector<Mat4>& bones) {
  const std::vector<GlVertex>& verts = batch.streamVertices();
  const std::vector<uint32_t>& idx = batch.streamIndices();
  const std::vector<GlInstance>& instances = batch.instances();
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(GlVertex)),
               verts.empty() ? nullptr : verts.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, instVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(GlInstance)),
               instances.data(), GL_STREAM_DRAW);
  // Unbound first, or the index buffer would be attached to whichever vertex array was last in
  // use.
  glBindVertexArray(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
               idx.empty() ? nullptr : idx.data(), GL_STREAM_DRAW);
  if (!batch.UsesBones() || bones.empty()) return;
  const size_t texels = bones.size() * 4;
  // A matrix takes four RGBA texels, and the rows are rounded up. Were the width 256, 70 bones
  // would need 280 texels and so two rows.
  const int rows = static_cast<int>((texels + glsl::kBoneTextureWidth - 1) / glsl::kBoneTextureWidth);
  // Padded to full rows, since the upload below reads whole rows from it.
  std::vector<float> data(static_cast<size_t>(rows) * glsl::kBoneTextureWidth * 4, 0.0f);
  for (size_t b = 0; b < bones.size(); ++b) std::memcpy(&data[b * 16], bones[b].m, sizeof(float) * 16);
  glActiveTexture(GL_TEXTURE0 + kUnitBones);
  glBindTexture(GL_TEXTURE_2D, boneTex_);
  // The texture only grows; a smaller palette overwrites the first rows and leaves the rest stale.
  if (rows > boneRows_) {
    boneRows_ = rows;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, glsl::kBoneTextureWidth, rows, 0, GL_RGBA, GL_FLOAT,
                 data.data());
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, glsl::kBoneTextureWidth, rows, GL_RGBA, GL_FLOAT, data.data());
  }
  glActiveTexture(GL_TEXTURE0);
}

// The lighting is copied, but its sky pointer is not followed until drawing, so the sky must
// outlive the view's draws.
void GlGeometryPass::BeginView(const GlViewLighting& lighting, GLuint shadowMap) {
  lighting_ = lighting;
  // Makes each program's stored stamp out of date, so its view uniforms are sent again on first
  // use.
  ++viewStamp_;
  glActiveTexture(GL_TEXTURE0 + kUnitShadow);
  glBindTexture(GL_TEXTURE_2D, shadowMap);
  glActiveTexture(GL_TEXTURE0 + kUnitBones);
  glBindTexture(GL_TEXTURE_2D, boneTex_);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  ForgetState();
}

// Draw resolves a command's sheet index in this list, so it must belong to the same batch as the
// commands. BeginView does not clear these pointers.
void GlGeometryPass::SetSheets(const CameraView* view, const std::vector<GlSheet>* sheets, GlPixelRect rect) {
  view_ = view;
  sheets_ = sheets;
  rect_ = rect;
}

void GlGeometryPass::ForgetState() {
  program_ = nullptr;
  state_ = nullptr;
}

// The depth mask matters beyond drawing: after a transparent draw had turned it off, a later depth
// clear would do nothing.
void GlGeometryPass::EndView() {
  glBindSampler(0, 0);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

// A cutoff of 0 still selects the cutout variant; only negative values leave it out. Shadows need
// a lit state as well as a receiving command, because unlit colours do not depend on the sun.
int GlGeometryPass::KeyFor(const GlDrawCommand& c) const {
  const GlDrawState& st = c.state;
  int key = st.texture ? kVariantTextured : 0;
  if (lighting_.shadows && c.receive && st.lit) key |= kVariantShadows;
  if (st.cutoff >= 0) key |= kVariantCutout;
  if (lighting_.sky && lighting_.sky->fog && st.fog) key |= kVariantFog;
  if (c.flat) key |= kVariantFlat;
  return key;
}

// Uniform values belong to a program, so these are sent again when the program changes even if the
// state does not.
void GlGeometryPass::SetDrawUniforms(GlMeshProgram& p, const GlDrawCommand& c) {
  const GlDrawState& st = c.state;
  glUniform4f(p.mainST, st.scale.x, st.scale.y, st.offset.x, st.offset.y);
  glUniform1f(p.lit, st.lit ? 1.0f : 0.0f);
  glUniform1f(p.cutoff, st.cutoff);
  glUniform1f(p.sky.fogOpaque, st.blend == BlendMode::Opaque ? 1.0f : 0.0f);
}

void GlGeometryPass::SetViewUniforms(GlMeshProgram& p) {
  if (p.viewStamp == viewStamp_) return;
  p.viewStamp = viewStamp_;
  const GlViewLighting& l = lighting_;
  SetMatrixUniform(p.viewProj, l.viewProjection);
  SetMatrixUniform(p.shadowMatrix, l.shadowMatrix);
  glUniform3f(p.sunDir, l.sunDirection.x, l.sunDirection.y, l.sunDirection.z);
  glUniform3f(p.sunColor, l.sunColor.r, l.sunColor.g, l.sunColor.b);
  glUniform3f(p.ambient, l.ambient.r, l.ambient.g, l.ambient.b);
  // A location of -1 means the linked program does not use the uniform, so variants without the
  // sky's inputs skip the work.
  if (l.sky && p.sky.eye >= 0) SetSkyUniforms(p.sky, *l.sky);
  // Material colours are baked into instances and streamed vertices.
  glUniform4f(p.color, 1, 1, 1, 1);
}

void GlGeometryPass::Draw(const GlDrawCommand* first, const GlDrawCommand* last) {
  for (const GlDrawCommand* it = first; it != last; ++it) {
    const GlDrawCommand& c = *it;
    const GlDrawState& st = c.state;
    GlMeshProgram& p = programs_.Mesh(KeyFor(c));
    const bool newProgram = &p != program_;
    if (newProgram) {
      glUseProgram(p.id);
      program_ = &p;
      SetViewUniforms(p);
    }
    // Compared by value, so commands from different materials with equal settings count as one
    // state.
    const bool newState = !state_ || !(st == *state_);
    if (newState) {
      ApplyBlend(st.blend);
      ApplyCull(st.cull);
      glDepthMask(st.zWrite ? GL_TRUE : GL_FALSE);
      if (!state_ || st.texture != state_->texture) resources_.BindTexture3D(st.texture);
    }
    if (newState || newProgram) SetDrawUniforms(p, c);
    // Points into the caller's command, which must stay alive and unmoved until the next Draw has
    // compared against it or ForgetState has run.
    state_ = &st;
    // Sent for each draw because it is not part of the state. Streamed vertices are already
    // transformed, so they never ask for skinning.
    glUniform1f(p.skinned, c.instanced && c.skinned ? 1.0f : 0.0f);
    if (c.sheet >= 0)
      SubmitSheet(c, p);
    else
      Submit(c);
  }
}

// A textured sheet, in bands of rows from the bottom of the view: where its texture is only
// magnified, with the sampler without mipmaps; where the fog has not begun, with the program
// without fog. The mipmapped sampler and the command's own program are left bound, as the state
// expects.
void GlGeometryPass::SubmitSheet(const GlDrawCommand& c, GlMeshProgram& p) {
  const Texture* tex = c.state.texture;
  if (!view_ || !sheets_ || size_t(c.sheet) >= sheets_->size() || !tex || tex->pixels.empty() ||
      resources_.TextureFor(*tex).target) {
    Submit(c);
    return;
  }
  const GlSheet& sheet = (*sheets_)[size_t(c.sheet)];
  const GlPixelRect r = rect_;
  const int top = r.y + r.h;
  const int key = KeyFor(c);
  const int magnified = MagnifiedRows(*view_, sheet, r);
  // Without fog in the key this is the bottom row, and no band below can then pass the test for
  // the fog-free program.
  const int clear = (key & kVariantFog) ? FogFreeRows(*view_, *lighting_.sky, sheet, r) : r.y;
  if (magnified <= r.y && clear <= r.y) {
    Submit(c);
    return;
  }
  // For rows 0 to 100 with magnified 40 and clear 60 the cuts are 0, 40, 60, 100: first no mipmaps
  // and no fog, then mipmaps without fog, then both. Since both limits are cuts, no band straddles
  // one, and comparing its upper end is enough.
  int cuts[4] = {r.y, std::clamp(magnified, r.y, top), std::clamp(clear, r.y, top), top};
  std::sort(cuts, cuts + 4);
  GlMeshProgram* bound = &p;
  for (int i = 0; i < 3; ++i) {
    const int y0 = cuts[i], y1 = cuts[i + 1];
    if (y0 >= y1) continue;
    GlMeshProgram& use = y1 <= clear ? programs_.Mesh(key & ~kVariantFog) : p;
    if (&use != bound) {
      glUseProgram(use.id);
      SetViewUniforms(use);
      SetDrawUniforms(use, c);
      glUniform1f(use.skinned, c.instanced && c.skinned ? 1.0f : 0.0f);
      bound = &use;
    }
    glBindSampler(0, y1 <= magnified ? resources_.samplerRepeat() : resources_.samplerMip());
    // Works only while the scissor test is enabled. The whole sheet is submitted for every band,
    // so the statistics count its triangles each time.
    glScissor(r.x, y0, r.w, y1 - y0);
    Submit(c);
  }
  // program_ still names the command's own program, so leaving another bound would mislead the
  // next Draw.
  if (bound != &p) glUseProgram(p.id);
  glBindSampler(0, resources_.samplerMip());
  glScissor(r.x, r.y, r.w, r.h);
}

// Leaves program, textures and blending alone, which lets another pass reuse it with its own
// program.
void GlGeometryPass::Submit(const GlDrawCommand& c) {
  if (c.count == 0) return;
  if (c.instanced) {
    GlMesh& o = resources_.MeshFor(*c.mesh);
    if (c.submesh >= o.count.size() || o.count[c.submesh] == 0) return;
    glBindVertexArray(o.vao);
    // The first instance is chosen by moving the attribute pointers, so the draw call itself
    // starts from instance 0.
    PointInstanceAttribs(instVbo_, c.first);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(o.count[c.submesh]), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<size_t>(o.first[c.submesh]) * 4),
                            static_cast<GLsizei>(c.count));
    // A submesh of 36 indices drawn for 10 instances adds 120 triangles but one draw call.
    stats_.triangles += static_cast<size_t>(o.count[c.submesh] / 3) * c.count;
  } else {
    glBindVertexArray(streamVao_);
    // Points back at the identity instance, as an instanced draw may have used another start.
    PointInstanceAttribs(instVbo_, 0);
    // The offset is in bytes, four per index: a first of 300 starts at byte 1200.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(c.first) * 4));
    stats_.triangles += c.count / 3;
  }
  ++stats_.drawCalls;
}

}  // namespace morvane
