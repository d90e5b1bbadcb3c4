// Where a frame's time goes: the time of each frame stage, summed while a StageTimes is attached to
// the scene (Scene::SetStageTimes). Benchmarks attach one; without it the frame reads no clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/FrameStages.h"

namespace morvane {

/// The time a stage took and how often it ran.
struct StageTime {
  int64_t nanoseconds = 0;
  int64_t runs = 0;
};

/// Time per frame stage, summed since the last Reset. The FixedSteps row is not timed itself: its
/// steps' rows are.
class StageTimes {
 public:
  static constexpr size_t kStages = static_cast<size_t>(FrameStage::Destruction) + 1;

  const StageTime& operator[](FrameStage s) const { return stages_[static_cast<size_t>(s)]; }
  void Add(FrameStage s, int64_t nanoseconds) {
    StageTime& t = stages_[static_cast<size_t>(s)];
    t.nanoseconds += nanoseconds;
    ++t.runs;
  }
  /// Adds every stage of another sum.
  void Add(const StageTimes& o) {
    for (size_t i = 0; i < kStages; ++i) {
      stages_[i].nanoseconds += o.stages_[i].nanoseconds;
      stages_[i].runs += o.stages_[i].runs;
    }
  }
  int64_t TotalNanoseconds() const {
    int64_t sum = 0;
    for (const StageTime& t : stages_) sum += t.nanoseconds;
    return sum;
  }
  void Reset() { stages_ = {}; }

 private:
  std::array<StageTime, kStages> stages_{};
};

/// The stage's name as the frame table's enumerator spells it ("PhysicsStep").
const char* FrameStageName(FrameStage s);

}  // namespace morvane
