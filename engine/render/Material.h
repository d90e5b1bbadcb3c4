// Materials: a shader name and its properties (colours, floats, textures with tiling and offset).
// Shared assets by default; a renderer's material() makes a per-renderer instance on first write.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/render/Texture.h"

namespace morvane {

/// How a material's colour meets what is already drawn.
enum class BlendMode { Opaque, Alpha, Additive };
MORVANE_ENUM_NAMES(BlendMode, "Opaque", "Alpha", "Additive")

/// Which faces a material hides.
enum class CullMode { Back, Front, Off };
MORVANE_ENUM_NAMES(CullMode, "Back", "Front", "Off")

/// Render queues: lower draws first; from kQueueTransparent on, back to front.
constexpr int kQueueBackground = 1000;
constexpr int kQueueGeometry = 2000;
constexpr int kQueueAlphaTest = 2450;
constexpr int kQueueTransparent = 3000;
constexpr int kQueueFirstTransparent = 2501;

class Material : public Asset {
 public:
  static constexpr const char* kKind = "Material";
  const char* Kind() const override { return kKind; }

  struct FloatProperty {
    std::string name;
    float value = 0;
  };
  struct ColorProperty {
    std::string name;
    Rgba value;
  };
  struct TextureProperty {
    std::string name;
    TextureRef texture;
    Vec2 scale{1, 1};
    Vec2 offset;
  };

  Material() = default;
  /// A material of that shader with the shader's default blend and queue.
  explicit Material(const std::string& shaderName);
  /// A shared default material per shader name (what renderers without a material draw with).
  static std::shared_ptr<Material> Default(const std::string& shaderName);

  const std::string& shader() const { return shader_; }
  /// Changes the shader; blend, culling and queue follow the shader unless set explicitly.
  void SetShader(const std::string& shaderName);

  /// The main colour ("_Color").
  Rgba color() const { return GetColor("_Color"); }
  void SetColor(Rgba c) { SetColor("_Color", c); }
  Rgba GetColor(const std::string& name) const;
  void SetColor(const std::string& name, Rgba c);
  bool HasColor(const std::string& name) const;

  /// A float property; 0 when the material has none of that name.
  float GetFloat(const std::string& name) const;
  void SetFloat(const std::string& name, float v);
  bool HasFloat(const std::string& name) const;

  /// A texture property; null when unset.
  TextureRef GetTexture(const std::string& name) const;
  void SetTexture(const std::string& name, TextureRef tex);
  /// Tiling of a texture property; (1, 1) when the material has none of that name.
  Vec2 GetTextureScale(const std::string& name) const;
  void SetTextureScale(const std::string& name, Vec2 s);
  Vec2 GetTextureOffset(const std::string& name) const;
  void SetTextureOffset(const std::string& name, Vec2 o);
  bool HasTexture(const std::string& name) const;
  /// The main texture ("_MainTex") and its tiling and offset.
  TextureRef mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(TextureRef t) { SetTexture("_MainTex", std::move(t)); }
  Vec2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
  void SetMainTextureScale(Vec2 s) { SetTextureScale("_MainTex", s); }
  Vec2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureOffset(Vec2 o) { SetTextureOffset("_MainTex", o); }

  /// Any property (colour, float or texture) of that name.
  bool HasProperty(const std::string& name) const;

  /// The render queue: set explicitly, or the shader's default.
  int renderQueue() const;
  void SetRenderQueue(int q);
  BlendMode blend() const { return blend_; }
  void SetBlend(BlendMode b);
  CullMode cull() const { return cull_; }
  void SetCull(CullMode c);
  bool zWrite() const { return zWrite_; }
  void SetZWrite(bool z);
  /// Drawn back to front after the opaque queue.
  bool transparent() const { return renderQueue() >= kQueueFirstTransparent; }

  /// Bumped on every change, so backends refresh their copy of the properties.
  uint32_t version() const { return version_; }
  /// A copy with its own properties, named "<name> (Instance)".
  std::shared_ptr<Material> Clone() const;

  /// The renderer instance number this material was made for by material(); 0 for shared assets.
  int32_t instanceOwner = 0;
  uint32_t backendId = 0;  ///< owned by the backend

  const std::vector<FloatProperty>& floats() const { return floats_; }
  const std::vector<ColorProperty>& colors() const { return colors_; }
  const std::vector<TextureProperty>& textures() const { return textures_; }

  /// The shader's default queue and blend.
  static int ShaderQueue(const std::string& shaderName);
  static BlendMode ShaderBlend(const std::string& shaderName);
  static CullMode ShaderCull(const std::string& shaderName);

 private:
  TextureProperty* FindTexture(const std::string& name);
  const TextureProperty* FindTexture(const std::string& name) const;
  TextureProperty& TextureSlot(const std::string& name);

  std::string shader_ = "Standard";
  std::vector<FloatProperty> floats_;
  std::vector<ColorProperty> colors_;
  std::vector<TextureProperty> textures_;
  int renderQueue_ = -1;  // -1: the shader's
  // The shader's queue, kept with the name: every draw of every frame asks for it.
  int shaderQueue_ = kQueueGeometry;
  BlendMode blend_ = BlendMode::Opaque;
  bool blendSet_ = false;
  CullMode cull_ = CullMode::Back;
  bool cullSet_ = false;
  bool zWrite_ = true;
  uint32_t version_ = 1;
};
using MaterialRef = std::shared_ptr<Material>;

}  // namespace morvane
