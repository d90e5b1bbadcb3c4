// Plays whole rounds through the real flow, as a player would: the start control in the menu, the
// bot on the stick during the round, the continue control when it is offered, and the return
// control on the settlement screen. Call BeforeFrame() before and AfterFrame() after every frame.
// It can also only report: following a replayed bot round (the recording gives the input), or
// watching a person's rounds.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_set>

#include "core/GameState.h"
#include "core/PlayerBot.h"
#include "framework/HandlerList.h"

namespace morvane {

class Scene;
class Node;

/// What one round came to.
struct RoundReport {
  int round = 0;
  std::string map;
  std::string reason;  ///< "GameOver" or "TimeOver"
  int64_t frames = 0;  ///< frames from the start control to the return to the menu
  double seconds = 0;  ///< frame time spent in Gaming
  int playerRank = 0;  ///< 1-based, by weapon size when the round ended
  int field = 0;       ///< riders in the round
  int64_t coins = 0;   ///< the round's payout
  float maxWeapon = 0;
  float playerWeapon = 0;
  int level = 0;      ///< the highest sky level reached
  int fragments = 0;  ///< slice fragments made
  bool continued = false;
  std::map<std::string, int> events;  ///< count per game-event name
  /// One JSON object on one line, keys in a fixed order.
  std::string ToJson() const;
};

class RoundDriver {
 public:
  enum class Role {
    Drive,   ///< plays the rounds
    Follow,  ///< decides as Drive does, frame for frame, but injects nothing (a replayed bot run)
    Watch,   ///< reports the rounds a person plays, by the game's states alone
  };
  explicit RoundDriver(Scene& scene, Role role = Role::Drive);
  ~RoundDriver();
  void BeforeFrame();
  void AfterFrame();
  /// Rounds finished so far; the handler runs as each one finishes.
  int roundsDone() const { return roundsDone_; }
  std::function<void(const RoundReport&)> onRound;
  /// Frames a round may take before the driver gives up on it (a stuck flow is a fault).
  int64_t maxFramesPerRound = 60 * 60 * 8;
  bool stuck() const { return stuck_; }

 private:
  enum class Phase { Menu, Playing, Ending, Settled };
  void Tap(Node* n);
  void Finish();
  void TrackEnd(const std::string& msg);
  void CountFragments();
  void WatchAfterFrame(GameState s);
  Scene& scene_;
  Role role_;
  PlayerBot bot_;
  Phase phase_ = Phase::Menu;
  int wait_ = 0;
  int tapStage_ = 0;
  float tapX_ = 0, tapY_ = 0;
  int roundsDone_ = 0;
  bool stuck_ = false;
  RoundReport cur_;
  std::unordered_set<int> seenFragments_;  // instance numbers of this round's fragments
  std::map<std::string, int> menuEvents_;
  int64_t moneyBefore_ = 0;
  HandlerToken eventToken_ = 0, stateToken_ = 0;
};

}  // namespace morvane
