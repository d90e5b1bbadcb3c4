// The file reader: scene and template files parsed into node trees with their components attached
// (their fields wait for the field readers) and placeholders where a template is copied.
#pragma once

#include <memory>
#include <string>

#include "engine/scene_data/LoadState.h"

namespace morvane::scene_data {

/// The whole file as text; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& out);

/// Parses a scene or template file and builds its trees into the load (errors go to st).
void AddFile(LoadState& st, const std::string& text, const std::string& source, bool isTemplate);

/// A node and its subtree from JSON; a copy of a template becomes a placeholder of f.
std::unique_ptr<Node> BuildNode(LoadState& st, const json& j, LoadFile& f);
/// Sets the node properties j has: name, tag, layer, position, rotation, scale, active.
void ApplyNodeProps(LoadState& st, Node* n, const json& j, LoadFile& f);
/// Attaches the components j lists (their fields are read later).
void AddComponents(LoadState& st, Node* n, const json& j, LoadFile& f);
/// Builds the children j lists below n.
void AddChildren(LoadState& st, Node* n, const json& j, LoadFile& f);
/// Reports a node property that the file sets to something it cannot be.
void BadProp(LoadState& st, const Node* n, LoadFile& f, const char* key, const char* what);

}  // namespace morvane::scene_data
