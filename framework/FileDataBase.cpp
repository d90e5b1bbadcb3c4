/*
 * Fills the shared opponent name list from a JSON array chosen by the current text language.
 */
#include "framework/FileDataBase.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Resources.h"
#include "framework/ZorevevBase.h"
#include "engine/io/JsonParse.h"

namespace morvane {

std::vector<std::string> FileDataBase::UserNames;

std::string FileDataBase::UserNamePath() {
  return ZorevevBase::IsChineseText() ? "UserName\\UserName_CN" : "UserName\\UserName_EN";
}

void FileDataBase::LoadUserNames() {
  // Cleared first, so a missing or malformed file leaves no names at all.
  UserNames.clear();
  const std::string path = UserNamePath();
  std::string text;
  if (!Resources::LoadText(path, text)) {
    Log::Warning("opponent names: missing " + path);
    return;
  }
  nlohmann::json j = ParseJson(text);
  if (j.is_discarded() || !j.is_array()) {
    Log::Warning("opponent names: " + path + " is not a JSON array");
    return;
  }
  // Elements that are not strings are kept as their JSON text, so 42 becomes "42".
  for (auto& e : j) UserNames.push_back(e.is_string() ? e.get<std::string>() : e.dump());
}

}  // namespace morvane
