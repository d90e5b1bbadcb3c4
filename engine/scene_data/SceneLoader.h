// Loads scenes and templates from JSON through the component registry.
//
// A node:  {"name": "X", "active": true, "tag": "Wall", "layer": "UI", "position": [x,y,z],
//           "rotation": [ex,ey,ez], "scale": [x,y,z],
//           "components": [{"type": "Image", "color": [1,1,1,1], ...}], "children": [ ... ]}
// A copy of a template in place of a node: {"template": "Name", "name": ..., placement ...,
//           "set": {"Child/Path": {"Text": {"text": "Hi"}, "children": [extra nodes]}},
//           "components": [extra ones], "children": [extra nodes below the copy's root]}
// References: "a/b/c" (from the file's roots; in a template file from the template root, "." the
// root itself), "@Template" or "@Template/a/b" (inside a template), "#Name" (the first node of that
// name in the same file), "" or null (none). Assets are referenced by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace morvane {

class Scene;
class Node;

class SceneLoader {
 public:
  explicit SceneLoader(Scene& scene);
  ~SceneLoader();

  /// A file holding one template tree, or {"templates": [tree, ...]}.
  void AddTemplateFile(const std::string& path);
  /// Every *.json file below a folder, as template files.
  void AddTemplateDir(const std::string& dir);
  void AddTemplateJson(const std::string& text, const std::string& sourceName);
  /// A scene file: {"layers": {"8": "Name"}, "nodes": [tree, ...]}.
  void AddSceneFile(const std::string& path);
  void AddSceneJson(const std::string& text, const std::string& sourceName);
  /// Resolves every field, expands template copies, registers the templates and puts the scene's
  /// nodes into the scene (their components' OnCreated and OnEnabled run then). False on errors.
  bool Finish();

  const std::vector<std::string>& errors() const { return errors_; }
  const std::vector<std::string>& warnings() const { return warnings_; }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::vector<std::string> errors_, warnings_;
};

}  // namespace morvane
