// The loader in three passes: the file reader builds every file's trees (SceneFileReader), the
// template expansion fills in the copies and the field readers set the components' fields
// (TemplateExpansion, FieldReader), and Finish hands templates and roots to the scene.
#include "engine/scene_data/SceneLoader.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene_data/LoadState.h"
#include "engine/scene_data/SceneFileReader.h"
#include "engine/scene_data/TemplateExpansion.h"

namespace morvane {

using scene_data::AddFile;
using scene_data::ReadTextFile;

struct SceneLoader::Impl {
  Impl(Scene& scene, std::vector<std::string>& errors) : state(scene, errors) {}
  scene_data::LoadState state;
};

SceneLoader::SceneLoader(Scene& scene) : impl_(std::make_unique<Impl>(scene, errors_)) {}
// Defaulted here because unique_ptr can delete only a complete Impl, which the header lacks.
SceneLoader::~SceneLoader() = default;

void SceneLoader::AddTemplateFile(const std::string& path) {
  std::string text;
  if (!ReadTextFile(path, text)) {
    errors_.push_back("cannot read " + path);
    return;
  }
  AddFile(impl_->state, text, path, true);
}

void SceneLoader::AddTemplateDir(const std::string& dir) {
  std::error_code ec;
  std::vector<std::string> paths;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json") paths.push_back(it->path().string());
  // Files found before the failure are still loaded, but the recorded error makes Finish return
  // false.
  if (ec) errors_.push_back("cannot list " + dir);
  std::sort(paths.begin(), paths.end());  // the same order on every machine
  for (auto& p : paths) AddTemplateFile(p);
}

void SceneLoader::AddTemplateJson(const std::string& text, const std::string& sourceName) {
  AddFile(impl_->state, text, sourceName, true);
}

void SceneLoader::AddSceneFile(const std::string& path) {
  std::string text;
  if (!ReadTextFile(path, text)) {
    errors_.push_back("cannot read " + path);
    return;
  }
  AddFile(impl_->state, text, path, false);
}

void SceneLoader::AddSceneJson(const std::string& text, const std::string& sourceName) {
  AddFile(impl_->state, text, sourceName, false);
}

bool SceneLoader::Finish() {
  scene_data::LoadState& st = impl_->state;
  // A copy may already have pulled its template's file forward; ResolveFile returns at once for a
  // file no longer in the Built state, so none is expanded twice.
  for (auto& f : st.files)
    if (f->isTemplate) scene_data::ResolveFile(st, *f);
  for (auto& f : st.files)
    if (!f->isTemplate) scene_data::ResolveFile(st, *f);
  // Handed over only when every file is resolved, and before the roots, whose component callbacks
  // run on entering the scene and may look templates up there.
  for (auto& f : st.files)
    if (f->isTemplate)
      for (auto& r : f->roots) {
        // Taken before the move, since the order in which a call's arguments are evaluated is not
        // fixed.
        std::string name = r->name();
        st.scene.AddTemplate(name, std::move(r));
      }
  for (auto& f : st.files)
    if (!f->isTemplate)
      for (auto& r : f->roots) st.scene.AddRoot(std::move(r));
  // The trees now belong to the scene, so the emptied files and the lookups into them go;
  // EnsureTemplateDone falls back to the scene for these names.
  st.files.clear();
  st.templates.clear();
  st.doneRoots.clear();
  // Errors do not hold back the load: what was built has been handed over by now, and the result
  // only reports them.
  const bool ok = errors_.empty();
  for (auto& e : errors_) Log::Error(e);
  return ok;
}

}  // namespace morvane
