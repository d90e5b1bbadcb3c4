// The preference store reading a file of any bytes. Besides not crashing, it keeps what it read:
// what it takes is written back with every entry, and a file it refuses or repairs is kept aside
// whole.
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

  std::map<std::string, std::string> first;
  {
    PrefsStore store;
    if (!store.Open(path)) {
      // Refused or repaired: either way the file as it was is kept aside before anything is written.
      MORVANE_FUZZ_CHECK(!store.lastCorruptCopy().empty(), "a file that was not taken as it is is kept aside");
      MORVANE_FUZZ_CHECK(fuzz::ReadBytes(store.lastCorruptCopy()) == bytes, "the copy kept aside is the file");
    }
    store.SetString("fuzz-probe", "written");  // makes the store write what it holds
    first = store.entries();
    MORVANE_FUZZ_CHECK(store.saved(), "what the store holds can be written back");
  }  // the folder's lock goes with the store
  PrefsStore again;
  MORVANE_FUZZ_CHECK(again.Open(path), "the store reads back what it wrote");
  MORVANE_FUZZ_CHECK(again.entries() == first, "every entry survives a save");
  return 0;
}
