/*
 * Stores a material's shader name, draw state and named properties. The shader name supplies
 * defaults for queue, blend and culling, and values set explicitly take precedence over them.
 * Properties sit in small lists searched by name, and every setter raises version_ so that a
 * backend can tell its copy is stale.
 */
#include "engine/render/Material.h"

#include <map>

namespace morvane {

namespace {
// Queue, blend and culling defaults all derive from this list, so adding a name changes all three.
// The match is exact and case-sensitive.
bool IsTransparentShader(const std::string& s) {
  return s == "Particle" || s == "Sprite" || s == "UI" || s == "Transparent" || s == "Trail";
}
}  // namespace

Material::Material(const std::string& shaderName) {
  SetShader(shaderName);
}

std::shared_ptr<Material> Material::Default(const std::string& shaderName) {
  static std::map<std::string, std::shared_ptr<Material>> defaults;
  // The reference points into the map, so filling it stores the new material for later calls.
  // Everyone asking for the same name shares one object, and a change to it shows for all of them.
  auto& m = defaults[shaderName];
  if (!m) {
    m = std::make_shared<Material>(shaderName);
    m->name = "Default-" + shaderName;
    m->SetColor(Rgba::White());
  }
  return m;
}

int Material::ShaderQueue(const std::string& s) {
  if (s == "Sky") return kQueueBackground;
  // Cutout's 2450 lies below kQueueFirstTransparent, so such a material does not count as
  // transparent().
  if (s == "Cutout") return kQueueAlphaTest;
  if (IsTransparentShader(s)) return kQueueTransparent;
  return kQueueGeometry;
}

BlendMode Material::ShaderBlend(const std::string& s) {
  return IsTransparentShader(s) ? BlendMode::Alpha : BlendMode::Opaque;
}

// Flat effects (sprites, particles, trails, interface) are seen from both sides.
CullMode Material::ShaderCull(const std::string& s) {
  return IsTransparentShader(s) ? CullMode::Off : CullMode::Back;
}

// Blend and culling follow the shader only while their flags are unset: after SetBlend(Additive),
// switching to "Sprite" keeps Additive but turns culling off. The shader's queue is always
// refreshed, as an explicit one is held separately in renderQueue_.
void Material::SetShader(const std::string& shaderName) {
  shader_ = shaderName;
  shaderQueue_ = ShaderQueue(shaderName);
  if (!blendSet_) blend_ = ShaderBlend(shaderName);
  if (!cullSet_) cull_ = ShaderCull(shaderName);
  ++version_;
}

Rgba Material::GetColor(const std::string& name) const {
  for (auto& c : colors_)
    if (c.name == name) return c.value;
  // An unset main colour reads as white, although HasColor still reports false.
  return name == "_Color" ? Rgba::White() : Rgba{};
}

// Overwrites in place when the name exists, so a name occurs at most once in the list. The version
// rises even if the value is the same.
void Material::SetColor(const std::string& name, Rgba c) {
  ++version_;
  for (auto& p : colors_)
    if (p.name == name) {
      p.value = c;
      return;
    }
  colors_.push_back({name, c});
}

bool Material::HasColor(const std::string& name) const {
  for (auto& c : colors_)
    if (c.name == name) return true;
  return false;
}

float Material::GetFloat(const std::string& name) const {
  for (auto& f : floats_)
    if (f.name == name) return f.value;
  return 0;
}

void Material::SetFloat(const std::string& name, float v) {
  ++version_;
  for (auto& p : floats_)
    if (p.name == name) {
      p.value = v;
      return;
    }
  floats_.push_back({name, v});
}

bool Material::HasFloat(const std::string& name) const {
  for (auto& f : floats_)
    if (f.name == name) return true;
  return false;
}

Material::TextureProperty* Material::FindTexture(const std::string& name) {
  for (auto& t : textures_)
    if (t.name == name) return &t;
  return nullptr;
}

const Material::TextureProperty* Material::FindTexture(const std::string& name) const {
  for (auto& t : textures_)
    if (t.name == name) return &t;
  return nullptr;
}

// Finds or creates the entry for the texture setters, which is why it raises the version itself.
// The reference lasts only until another entry is added, so write through it at once. Setting just
// a scale also creates an entry, with a null texture.
Material::TextureProperty& Material::TextureSlot(const std::string& name) {
  ++version_;
  if (auto* t = FindTexture(name)) return *t;
  textures_.push_back({name, nullptr, {1, 1}, {}});
  return textures_.back();
}

TextureRef Material::GetTexture(const std::string& name) const {
  auto* t = FindTexture(name);
  return t ? t->texture : nullptr;
}
void Material::SetTexture(const std::string& name, TextureRef tex) {
  TextureSlot(name).texture = std::move(tex);
}
Vec2 Material::GetTextureScale(const std::string& name) const {
  auto* t = FindTexture(name);
  return t ? t->scale : Vec2{1, 1};
}
void Material::SetTextureScale(const std::string& name, Vec2 s) {
  TextureSlot(name).scale = s;
}
Vec2 Material::GetTextureOffset(const std::string& name) const {
  auto* t = FindTexture(name);
  return t ? t->offset : Vec2{};
}
void Material::SetTextureOffset(const std::string& name, Vec2 o) {
  TextureSlot(name).offset = o;
}
bool Material::HasTexture(const std::string& name) const {
  // Tells whether an entry exists; its texture may still be null.
  return FindTexture(name) != nullptr;
}

bool Material::HasProperty(const std::string& name) const {
  return HasColor(name) || HasFloat(name) || HasTexture(name);
}

int Material::renderQueue() const {
  // Any negative value means "use the shader's", so SetRenderQueue(-1) undoes an explicit queue.
  return renderQueue_ >= 0 ? renderQueue_ : shaderQueue_;
}
void Material::SetRenderQueue(int q) {
  renderQueue_ = q;
  ++version_;
}
void Material::SetBlend(BlendMode b) {
  blend_ = b;
  blendSet_ = true;
  ++version_;
}
void Material::SetCull(CullMode c) {
  cull_ = c;
  cullSet_ = true;
  ++version_;
}
void Material::SetZWrite(bool z) {
  zWrite_ = z;
  ++version_;
}

// The copy keeps the properties and the explicit-setting flags. The backend id is cleared because
// it belongs to the original, and the owner is left at 0 for the caller to fill in.
std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(*this);
  m->name = name + " (Instance)";
  m->instanceOwner = 0;
  m->backendId = 0;
  m->version_ = 1;
  return m;
}

}  // namespace morvane
