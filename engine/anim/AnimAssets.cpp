/*
 * Hooks animation curves, clips and controllers into the asset library as JSON loaders, registered
 * during static initialisation. A load builds a path under the shared root, parses the text and
 * hands it to the type's own FromJson; a failure at any of these steps is logged and gives null.
 * The root is read afresh at each load, so a new one affects only the loads that come after it.
 */
#include "engine/anim/AnimAssets.h"

#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/io/Resources.h"
#include "engine/io/JsonParse.h"

namespace morvane {
namespace {

// A function-local static is built on the first call, so it is ready even for code that runs
// during static initialisation.
std::string& Root() {
  static std::string root = Resources::BuiltInRoot();
  return root;
}

// Reads <root>/anim/<folder>/<name>.json and builds the asset with parse; null (and a logged
// error) when the file is missing or malformed.
template <class A>
std::shared_ptr<Asset> LoadJsonAsset(
    const char* folder, const std::string& name,
    const std::function<std::shared_ptr<A>(const nlohmann::json&, std::string*)>& parse) {
  // With the root "assets", the clip "Run" is read from assets/anim/clips/Run.json.
  std::string path = Root() + "/anim/" + folder + "/" + name + ".json";
  std::ifstream in(path);
  if (!in) {
    Log::Error(Log::Format("%s \"%s\": cannot read %s", A::kKind, name.c_str(), path.c_str()));
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string why;
  nlohmann::json j = ParseJson(text.str(), &why);
  if (j.is_discarded()) {
    Log::Error(Log::Format("%s: %s", path.c_str(), why.c_str()));
    return nullptr;
  }
  std::string error;
  std::shared_ptr<A> a = parse(j, &error);
  if (!a) {
    Log::Error(Log::Format("%s: %s", path.c_str(), error.c_str()));
    return nullptr;
  }
  // The name comes from the request, not from the JSON.
  a->name = name;
  return a;
}

const bool kLoadersRegistered = [] {
  auto& lib = AssetLibrary::Get();
  lib.SetLoader(AnimationCurve::kKind, [](const std::string& name) {
    return LoadJsonAsset<AnimationCurve>("curves", name, &AnimationCurve::FromJson);
  });
  lib.SetLoader(AnimationClip::kKind, [](const std::string& name) {
    return LoadJsonAsset<AnimationClip>("clips", name, &AnimationClip::FromJson);
  });
  lib.SetLoader(AnimatorController::kKind, [](const std::string& name) {
    return LoadJsonAsset<AnimatorController>("controllers", name, &AnimatorController::FromJson);
  });
  return true;
}();

}  // namespace

const std::string& AnimAssetRoot() {
  return Root();
}
void SetAnimAssetRoot(const std::string& root) {
  Root() = root;
}

}  // namespace morvane
