// The page's navigator behind the web host: language, vibrate, share.
#pragma once

#include "engine/web/WebHost.h"

namespace morvane {

class PageServices : public BrowserServices {
 public:
  std::string Language() override;
  bool Vibrate(int ms) override;
  bool Share(const std::string& text, const std::string& picturePath) override;
};

}  // namespace morvane
