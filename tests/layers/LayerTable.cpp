/*
 * Reads the layering table's text into modules with path patterns and allowed dependencies, then
 * walks a source tree and reports quoted includes that cross into a module the table does not
 * open. ReadTable parses the lines, collects modules and groups, checks the patterns and last
 * resolves the dependency names, and gathers problems instead of stopping at the first. CheckTree
 * takes the finished Table and asks ModuleOf for the owner of a file and of what it includes.
 * Errors must be looked at between the two calls, because a table with problems still comes back
 * filled.
 */
#include "layers/LayerTable.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace morvane::layers {

namespace fs = std::filesystem;

namespace {

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool HasWildcard(const std::string& s) {
  return s.find_first_of("*?[") != std::string::npos;
}

std::string FirstSegment(const std::string& path) {
  return path.substr(0, path.find('/'));
}

bool Matches(const std::string& pattern, const std::string& path) {
  if (HasWildcard(pattern)) return fnmatch(pattern.c_str(), path.c_str(), FNM_PATHNAME) == 0;
  return path == pattern || path.rfind(pattern + "/", 0) == 0;
}

// A pattern must name something inside the tree.
std::string PatternProblem(const std::string& p) {
  if (p.empty() || p.front() == '/' || p.back() == '/')
    return "a path is relative, without a leading or trailing /";
  // The slashes put around the path let one search find a part at the start, middle or end: "../a"
  // becomes "/../a/". A name such as "a..b" passes.
  for (const std::string& part : {std::string("/../"), std::string("/./")})
    if (("/" + p + "/").find(part) != std::string::npos) return "a path has no . or .. parts";
  return "";
}

struct Line {
  int number = 0;
  std::string kind;  // "", "group" or "temporary"
  std::string name;
  std::vector<std::string> patterns;
  std::vector<std::string> deps;
};

// "[group|temporary] name [= patterns]: deps  # why"; false with the reason otherwise.
bool ParseLine(const std::string& raw, Line& out, std::string& why) {
  // The first # ends the table's part of the line, so no name or path can hold one.
  const size_t hash = raw.find('#');
  if (hash == std::string::npos || Trim(raw.substr(hash + 1)).empty()) {
    why = "says no why: end the line with a # comment";
    return false;
  }
  const std::string body = raw.substr(0, hash);
  const size_t colon = body.find(':');
  if (colon == std::string::npos) {
    why = "has no ':' between the module and what it may include";
    return false;
  }
  std::string head = body.substr(0, colon);
  out.deps = Words(body.substr(colon + 1));
  const size_t eq = head.find('=');
  if (eq != std::string::npos) {
    out.patterns = Words(head.substr(eq + 1));
    head = head.substr(0, eq);
    if (out.patterns.empty()) {
      why = "has '=' but no paths after it";
      return false;
    }
  }
  std::vector<std::string> names = Words(head);
  // The word is a keyword just when a name follows it: "group: a" defines a module called group.
  if (names.size() == 2 && (names[0] == "group" || names[0] == "temporary")) {
    out.kind = names[0];
    names.erase(names.begin());
  }
  if (names.size() != 1) {
    why = "needs one module name before the ':'";
    return false;
  }
  out.name = names[0];
  if (!out.kind.empty() && !out.patterns.empty()) {
    why = "a " + out.kind + " line takes no paths";
    return false;
  }
  if (out.kind == "group" && out.deps.empty()) {
    why = "a group needs members";
    return false;
  }
  if (out.kind == "temporary" && out.deps.empty()) {
    why = "a temporary line needs the modules it allows";
    return false;
  }
  return true;
}

}  // namespace

const Module* Table::Find(const std::string& name) const {
  for (const Module& m : modules)
    if (m.name == name) return &m;
  return nullptr;
}

// The longest pattern text wins: engine/ui/Canvas.h goes to "engine/ui" (9 characters) before
// "engine" (6). On a tie the module defined first keeps the path, as the comparison is strict.
const Module* Table::ModuleOf(const std::string& path) const {
  const Module* best = nullptr;
  size_t bestLength = 0;
  for (const Module& m : modules)
    for (const std::string& p : m.patterns)
      if (p.size() > bestLength && Matches(p, path)) {
        best = &m;
        bestLength = p.size();
      }
  return best;
}

Table ReadTable(const std::string& text, const std::string& file, std::vector<std::string>& errors) {
  Table table;
  table.file = file;
  auto fail = [&](int line, const std::string& why) {
    errors.push_back(file + ":" + std::to_string(line) + ": " + why);
  };

  std::vector<Line> lines;
  std::istringstream in(text);
  int number = 0;
  for (std::string raw; std::getline(in, raw);) {
    // Counted before blank and comment lines are skipped, so messages carry the line numbers an
    // editor shows.
    ++number;
    const std::string t = Trim(raw);
    if (t.empty() || t.front() == '#') continue;
    Line l;
    l.number = number;
    std::string why;
    if (ParseLine(raw, l, why))
      lines.push_back(l);
    else
      fail(number, why);
  }

  // Modules first, so that any line may name a module defined further down.
  std::map<std::string, std::vector<std::string>> groups;
  // Modules and groups share this map, so a group cannot take a module's name. Temporary lines
  // stay out, since they refer to a module instead of defining one.
  std::map<std::string, int> definedAt;
  for (const Line& l : lines) {
    if (l.kind == "temporary") continue;
    if (definedAt.count(l.name)) {
      fail(l.number, "'" + l.name + "' is already defined on line " + std::to_string(definedAt[l.name]));
      continue;
    }
    definedAt[l.name] = l.number;
    if (l.kind == "group") {
      groups[l.name] = l.deps;
      continue;
    }
    Module m;
    m.name = l.name;
    m.line = l.number;
    m.patterns = l.patterns.empty() ? std::vector<std::string>{l.name} : l.patterns;
    table.modules.push_back(m);
  }
  // Silent after a line error, which already explains why no module came of it.
  if (table.modules.empty() && errors.empty()) errors.push_back(file + ": defines no module");

  // Compares pattern text only. Overlapping patterns such as "a" and "a/b" may belong to two
  // modules, since ModuleOf picks the longer one.
  std::map<std::string, std::string> patternOwner;
  for (const Module& m : table.modules)
    for (const std::string& p : m.patterns) {
      if (std::string why = PatternProblem(p); !why.empty()) fail(m.line, "'" + p + "': " + why);
      if (patternOwner.count(p)) fail(m.line, "'" + p + "' already belongs to " + patternOwner[p]);
      patternOwner[p] = m.name;
      // A glob that begins with a wildcard names no folder to walk, so its files are found only
      // under roots that other patterns supply.
      if (!HasWildcard(FirstSegment(p))) table.roots.insert(FirstSegment(p));
    }

  // A dependency is a module or a group of modules.
  auto expand = [&](const Line& l, const std::string& dep, std::set<std::string>& into) {
    if (dep == l.name) {
      fail(l.number, "'" + l.name + "' lists itself (its own files are always allowed)");
    } else if (auto g = groups.find(dep); g != groups.end() && l.kind != "group") {
      // A group may hold the module that lists it; that member is dropped without an error. Groups
      // open one level deep, because a group's own line does not reach this branch.
      for (const std::string& member : g->second)
        if (member != l.name) into.insert(member);
    } else if (table.Find(dep)) {
      into.insert(dep);
    } else {
      fail(l.number, "'" + dep + "' is no module" + (l.kind == "group" ? "" : " or group"));
    }
  };
  for (const Line& l : lines) {
    if (l.kind == "group") {
      // Expanded just for the errors: the set is thrown away, and the members were stored in
      // groups above.
      std::set<std::string> members;
      for (const std::string& d : l.deps) expand(l, d, members);
      continue;
    }
    auto it = std::find_if(table.modules.begin(), table.modules.end(),
                           [&](const Module& m) { return m.name == l.name; });
    if (it == table.modules.end()) {
      fail(l.number, "temporary allowance for '" + l.name + "', which is no module");
      continue;
    }
    if (l.kind.empty()) {
      for (const std::string& d : l.deps) expand(l, d, it->deps);
      continue;
    }
    std::set<std::string> allowed;
    for (const std::string& d : l.deps) expand(l, d, allowed);
    // Each edge keeps its own line number for the stale check; a later temporary line for the same
    // edge replaces it.
    for (const std::string& d : allowed) it->temporary[d] = l.number;
  }
  // Has to wait until the loop above is done, because a temporary line may stand before the line
  // that gives its module the same dependency.
  for (Module& m : table.modules)
    for (auto& [dep, line] : m.temporary)
      if (m.deps.count(dep)) fail(line, "'" + m.name + "' may include '" + dep + "' anyway");
  return table;
}

namespace {

bool IsSource(const fs::path& p) {
  static const std::set<std::string> kExtensions = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp"};
  return kExtensions.count(p.extension().string()) > 0;
}

// The quoted name of an #include line, or "".
std::string IncludedName(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  // Blanks may stand between # and include. Angle-bracket names end in "" below and so go
  // unchecked.
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || line[i] != '"') return "";
  const size_t end = line.find('"', i + 1);
  return end == std::string::npos ? "" : line.substr(i + 1, end - i - 1);
}

}  // namespace

std::vector<std::string> CheckTree(const std::string& root, const Table& table) {
  std::vector<std::string> found;
  std::vector<std::string> files;
  for (const std::string& top : table.roots) {
    const fs::path dir = fs::path(root) / top;
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file() && IsSource(e.path()))
        files.push_back(fs::relative(e.path(), root).generic_string());
  }
  // Directory iteration has no set order, so sorting makes the messages come out the same on each
  // run.
  std::sort(files.begin(), files.end());
  // A path that names nothing is a slip of the table (a renamed folder, a typo).
  for (const Module& m : table.modules)
    for (const std::string& p : m.patterns) {
      // A glob must match one of the collected source files, while a plain path needs only to
      // exist, even as a folder without sources.
      const bool there = HasWildcard(p) ? std::any_of(files.begin(), files.end(),
                                                      [&](const std::string& f) { return Matches(p, f); })
                                        : fs::exists(fs::path(root) / p);
      if (!there)
        found.push_back(table.file + ":" + std::to_string(m.line) + ": " + p + " is not in the tree");
    }

  std::map<std::pair<std::string, std::string>, bool> temporaryUsed;
  // Starts the allowed edges as unused; the include loop marks those it meets and the last loop
  // reports the rest.
  for (const Module& m : table.modules)
    for (const auto& [dep, line] : m.temporary) temporaryUsed[{m.name, dep}] = false;

  for (const std::string& path : files) {
    const Module* own = table.ModuleOf(path);
    if (!own) {
      found.push_back(path + ":1: belongs to no module of " + table.file);
      continue;
    }
    std::ifstream in(fs::path(root) / path);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      std::string target = IncludedName(line);
      if (target.empty()) continue;
      // Includes name paths from the tree's root; a bare name is a neighbour of the file.
      if (target.find('/') == std::string::npos)
        target = fs::path(path).parent_path().append(target).generic_string();
      const Module* to = table.ModuleOf(target);
      if (!to) {
        if (table.roots.count(FirstSegment(target)))
          found.push_back(path + ":" + std::to_string(number) + ": includes " + target +
                          ", which belongs to no module");
        continue;  // outside the checked folders
      }
      if (to == own || own->deps.count(to->name)) continue;
      if (own->temporary.count(to->name)) {
        temporaryUsed[{own->name, to->name}] = true;
        continue;
      }
      found.push_back(path + ":" + std::to_string(number) + ": " + own->name + " may not include " +
                      to->name + " (" + target + ")");
    }
  }
  for (const Module& m : table.modules)
    for (const auto& [dep, line] : m.temporary)
      if (!temporaryUsed[{m.name, dep}])
        found.push_back(table.file + ":" + std::to_string(line) + ": nothing in " + m.name + " includes " +
                        dep + " any more: delete it from the temporary line");
  return found;
}

}  // namespace morvane::layers
