// The names given to computer opponents.
#pragma once

#include <string>
#include <vector>

namespace morvane {

class FileDataBase {
 public:
  /// Opponent names, in the order of the list file.
  static std::vector<std::string> UserNames;
  /// "UserName\UserName_CN" when interface texts are Chinese, else "UserName\UserName_EN".
  static std::string UserNamePath();
  /// Refills UserNames from the JSON array at UserNamePath.
  static void LoadUserNames();
};

}  // namespace morvane
