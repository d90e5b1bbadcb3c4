// The layering table (tools/layers.txt) and the check of a source tree against it: which module may
// include which, read from a text file so that the rules sit in one place a newcomer can read.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace morvane::layers {

/// One module of the table: the files it holds and the modules they may include.
struct Module {
  std::string name;
  /// Folder prefixes ("engine/render") or file globs ("*/_2_GameManager_*.cpp"); a module without
  /// patterns of its own is the folder of its name.
  std::vector<std::string> patterns;
  /// What its files may include besides their own module.
  std::set<std::string> deps;
  /// Allowed for now only: edges being removed elsewhere, each with the table line that allows it.
  std::map<std::string, int> temporary;
  int line = 0;
};

/// The whole table, as read from its file.
struct Table {
  std::string file;  ///< the table's own path, for messages about its lines
  std::vector<Module> modules;
  /// The top folders whose .h and .cpp files are checked.
  std::set<std::string> roots;

  const Module* Find(const std::string& name) const;
  /// The module that holds a tree-relative path (the longest matching pattern), or null.
  const Module* ModuleOf(const std::string& path) const;
};

/// Reads the table's text; each problem goes to errors as "file:line: why", and nothing is
/// returned usable unless errors stays empty.
Table ReadTable(const std::string& text, const std::string& file, std::vector<std::string>& errors);

/// Every include in the tree under root that the table forbids, as "path:line: why" in path
/// order, then every temporary allowance that nothing uses any more.
std::vector<std::string> CheckTree(const std::string& root, const Table& table);

}  // namespace morvane::layers
