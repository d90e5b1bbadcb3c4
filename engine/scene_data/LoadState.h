// What a load in progress holds: the files read so far, the templates they define, the errors.
// Shared by the file reader, the field readers and the template expansion; not for game code.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Node.h"

namespace morvane {

class Component;
class Scene;

namespace scene_data {

using json = nlohmann::ordered_json;

/// A component whose fields wait until every file is read (a path may lead into a later one).
struct PendingComponent {
  Component* component;
  const json* data;
  bool resolved = false;
};

/// A node that stands for a copy of a template until the template is ready.
struct PendingInstance {
  Node* placeholder;
  const json* data;
  bool expanded = false;
};

/// One scene or template file: its document and the trees built from it.
struct LoadFile {
  enum class State { Built, Resolving, Done };
  std::string source;
  bool isTemplate = false;
  json doc;
  std::vector<std::unique_ptr<Node>> roots;  // detached until the load finishes
  std::vector<Node*> rootPtrs;
  std::vector<PendingComponent> components;
  std::vector<PendingInstance> instances;
  State state = State::Built;
};

/// One load: the scene it fills, its files and templates, and where its errors go.
struct LoadState {
  LoadState(Scene& s, std::vector<std::string>& e) : scene(s), errors(e) {}

  Scene& scene;
  std::vector<std::string>& errors;
  std::vector<std::unique_ptr<LoadFile>> files;
  std::map<std::string, std::pair<LoadFile*, Node*>> templates;  // by name
  std::vector<const Node*> expanding;  // roots whose copies are being expanded, innermost last
  std::set<const Node*> doneRoots;     // template roots resolved ahead of the rest of their file

  void Error(const std::string& e) { errors.push_back(e); }
};

/// The root of the tree a node is in.
inline Node* RootOf(Node* n) {
  while (n->parent()) n = n->parent();
  return n;
}

}  // namespace scene_data
}  // namespace morvane
