// What the slicer's fuzz target found, replayed: each input describes a shape and a run of cuts
// that once left a hull open. The target's own code builds and judges them.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "fuzz/mesh_slicer_fuzz.cpp"

namespace morvane {
namespace {

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

TEST(MeshSlicerFuzzFinds, CutsThatOnceLeftAHullOpenClose) {
  // Tubes cut through a corner of the hole, or along one of its faces: the hole touching its
  // outline at a loop's first point, points in a row on the cap, a plane along a fold.
  const char* inputs[] = {
      "ccfce4a7c1d49005ffffff0d963e0dff05ff96963e3e3e0d963e963e0d963e",
      "400c8ae38ea1a735a78e39a78ea1ffa7a78ea1a735a78ea1ffa7a78ea1a735",
      "ff060000ffffff3f0100010000000000003d7d973f010000000000003d7d97",
      "b9bfae6f01ea50232a2a2a09000000508d2a2a232a2a232a2ad5de508db22a",
      "fc7c5424b44a9595714eab0600000066e1c9de9e9bbe249651016695c9de95",
      "78ce7e36deae7a0200bcae010000007e7a0200deaeffffff00000000017ade",
      "c7395eb0ceff01c2578092bc7c033f7c9ef69044ffffffff16027c020109f6",
      "d89696e11f87dada79b17b76dada79b10101dadada79b17bdada79b10101da",
      "c08bdbc03e76e48915e8665f0462862de8665f0462862d2d665f0462862d15e8665f046286",
      "ba002ae987a5ade0e88ee918ceb500eee0e8f641000000005302008ee918ce",
  };
  // Overlapping parts of a combined mesh cut down until they share faces: a flat patch once ran
  // from one part's face into the other's, and points a hair apart took ids a finer welding
  // would not have given them.
  const char* combined =
      "1ac5150ec08e589d76225db8bd5d653409f51cf15b886d9323ddf299e8f8e766a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7"
      "a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7"
      "a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a74e9dd62bb4734d6af376eb10a4c47625bb85ed8e49ba5b"
      "0200105726a3505571d0c4ec099bbf421ed3";
  std::vector<const char*> all(std::begin(inputs), std::end(inputs));
  all.push_back(combined);
  for (const char* hex : all) {
    SCOPED_TRACE(hex);
    const std::vector<uint8_t> bytes = FromHex(hex);
    const char* fault = fuzz::MeshSlicerFault(bytes.data(), bytes.size());
    EXPECT_EQ(fault, nullptr) << fault;
  }
}

}  // namespace
}  // namespace morvane
