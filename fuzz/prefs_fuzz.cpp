// The preference store reading a file of any bytes. Besides not crashing, it keeps what it read:
// a file it accepts is written back with every entry, and a file it refuses is kept aside whole.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "engine/io/PrefsStore.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  fuzz::ClearScratch();
  const std::string path = fuzz::ScratchDir() + "/prefs.json";
  fuzz::WriteBytes(path, data, size);
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  PrefsStore store;
  if (!store.Open(path)) {
    MORVANE_FUZZ_CHECK(store.entries().empty(), "a refused file leaves the store empty");
    MORVANE_FUZZ_CHECK(!store.lastCorruptCopy().empty(), "a refused file is moved aside");
    MORVANE_FUZZ_CHECK(fuzz::ReadBytes(store.lastCorruptCopy()) == bytes, "the copy kept aside is the file");
    return 0;
  }
  const std::map<std::string, std::string> first = store.entries();
  MORVANE_FUZZ_CHECK(store.Save(), "an accepted file can be written back");
  PrefsStore again;
  MORVANE_FUZZ_CHECK(again.Open(path), "the store reads back what it wrote");
  MORVANE_FUZZ_CHECK(again.entries() == first, "every entry survives a save");
  return 0;
}
