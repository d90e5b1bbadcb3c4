/*
 * Checks when delayed actions run, how their keys replace and stop one another, and how the named
 * counters and timers behave. ActionTest tags each callback with the number of the frame it ran
 * in, so a single list of strings shows both order and timing. An action takes its first step
 * inside the call that starts it, tagged 0 right after Begin, and later steps come one per frame.
 * Begin therefore has to come before anything is started, since that first step already uses the
 * scene's frame time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "framework/Steper.h"
#include "framework/Timer.h"
#include "hub_fixture.h"

namespace morvane {
namespace {

using test::HubTest;

// Keeps a record of what ran, tagged with the frame it ran in (0 = before the first counted frame).
class ActionTest : public HubTest {
 public:
  /// Sets the frame time by running one frame, then counts frames from 0.
  void Begin(float dt) {
    dt_ = dt;
    // A starting action subtracts the scene's current frame time at once, so one frame must have
    // run with this dt before any action is started.
    scene.Frame(dt);
    frame = 0;
  }
  void Next(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // Counted before the frame runs, so callbacks inside it carry its own number.
      ++frame;
      scene.Frame(dt_);
    }
  }
  void Mark(const std::string& what) { log.push_back(std::to_string(frame) + ":" + what); }
  void MarkValue(const std::string& what, float v) {
    char buf[64];
    // Three fixed decimals make float results comparable as text, despite rounding in the repeated
    // subtraction.
    std::snprintf(buf, sizeof buf, "%d:%s(%.3f)", frame, what.c_str(), v);
    log.push_back(buf);
  }
  /// The frame at which f first ran, running up to limit frames; -1 when never.
  int FrameOfCall(const std::function<void(VoidEvent)>& start, int limit = 200) {
    int at = -1;
    start([&] {
      // Only the first call counts. If it comes inside start, the loop below runs no frame and the
      // result is the current frame, 0 after Begin.
      if (at < 0) at = frame;
    });
    while (at < 0 && frame < limit) Next();
    return at;
  }

  int frame = 0;
  float dt_ = 0.02f;
  std::vector<std::string> log;
};

struct WaitCase {
  float time;
  float dt;
  int firesAtFrame;  // 0: inside the starting call
};

TEST_F(ActionTest, WaitRunsWhenTheSubtractedFrameTimesHaveUsedUpTheTime) {
  // 0.05 at 0.02 takes three subtractions (0.03, 0.01, -0.01), so it fires at frame 3; 0.99 takes
  // 50. A time that is used up exactly, 0.02 at 0.02, needs just one. Zero and negative times have
  // nothing to wait for and fire inside the call.
  const WaitCase cases[] = {
      {0, 0.02f, 0},     {-1, 0.02f, 0},       {0.01f, 1 / 60.f, 1}, {0.02f, 0.02f, 1},
      {0.05f, 0.02f, 3}, {0.11f, 1 / 60.f, 7}, {0.99f, 0.02f, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "time " << c.time << " dt " << c.dt);
    Begin(c.dt);
    EXPECT_EQ(FrameOfCall([&](VoidEvent f) { Public::WaitTimeToDo(c.time, "W", f); }), c.firesAtFrame);
  }
}

struct KeepCase {
  float time;
  float dt;
  std::vector<std::string> want;
};

TEST_F(ActionTest, KeepTimeCallsWithTheRemainingTimeThenEndsAFrameLater) {
  // The step gets the time left after the subtraction, so its last value can be below zero. 0.05
  // leaves 0.03 in the starting call, then 0.01 and -0.01; the next frame finds the time used up
  // and calls the end instead. A time of 0 goes straight to the end without a step.
  const KeepCase cases[] = {
      {0.05f, 0.02f, {"0:h(0.030)", "1:h(0.010)", "2:h(-0.010)", "3:e"}},
      {0.04f, 1 / 60.f, {"0:h(0.023)", "1:h(0.007)", "2:h(-0.010)", "3:e"}},
      {0.02f, 0.02f, {"0:h(0.000)", "1:e"}},
      {0, 0.02f, {"0:e"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "time " << c.time << " dt " << c.dt);
    Begin(c.dt);
    log.clear();
    Public::keepTimeDoing(
        c.time, "", [&](float r) { MarkValue("h", r); }, [&] { Mark("e"); });
    // More frames than the longest row needs, so a surplus step or a second end would show up in
    // the log.
    Next(6);
    EXPECT_EQ(log, c.want);
  }
}

TEST_F(ActionTest, KeepTrueRunsTheConditionAtOnceAndEndsWhenItIsFalse) {
  Begin(0.02f);
  int left = 0;
  auto cond = [&] {
    Mark("c");
    // Tests before it decrements: with left = 0 the first check already fails, with left = 2 it
    // holds in frames 0 and 1 and fails in frame 2. The end runs in the same frame as the failed
    // check.
    return left-- > 0;
  };
  Public::keepTrueDoing("T", cond, [&] { Mark("e"); });
  EXPECT_EQ(log, (std::vector<std::string>{"0:c", "0:e"}));

  log.clear();
  left = 2;
  Public::keepTrueDoing("T", cond, [&] { Mark("e"); });
  Next(4);
  EXPECT_EQ(log, (std::vector<std::string>{"0:c", "1:c", "2:c", "2:e"}));
}

// Marks its frame hooks; on the first counted frame it starts an action from OnFrame.
class FrameOrderProbe : public Component {
  MORVANE_COMPONENT(FrameOrderProbe)
 public:
  ActionTest* t = nullptr;
  void OnFrame() override {
    t->Mark("frame");
    // Started once only; the condition stays true, so the same action supplies the step mark in
    // each later frame.
    if (t->frame == 1)
      Public::keepTrueDoing("", [this] {
        t->Mark("step");
        return true;
      });
  }
  void OnAfterFrame() override { t->Mark("after"); }
};

TEST_F(ActionTest, StepsRunAfterEveryOnFrameAndBeforeOnAfterFrame) {
  // An action started inside OnFrame also waits for the next frame for its second step.
  Begin(0.02f);
  // The probe marks through this pointer, so it has to be set before the next frame runs.
  scene.CreateNode("H")->AddComponent<FrameOrderProbe>()->t = this;
  Next(3);
  EXPECT_EQ(log, (std::vector<std::string>{"1:frame", "1:step", "1:after", "2:frame", "2:step", "2:after",
                                           "3:frame", "3:step", "3:after"}));
}

TEST_F(ActionTest, StartingUnderARunningKeyReplacesItWithoutItsEnd) {
  Begin(0.02f);
  Public::keepTimeDoing(
      1, "X", [&](float) { Mark("h1"); }, [&] { Mark("e1"); });
  Next(2);
  log.clear();
  Public::keepTimeDoing(
      0.03f, "X", [&](float) { Mark("h2"); }, [&] { Mark("e2"); });
  // Far beyond the roughly 50 frames the replaced action would have lasted, so a surviving e1
  // would appear.
  Next(60);
  // 0.03 leaves 0.01 in frame 2 and -0.01 in frame 3, and the end follows in frame 4.
  EXPECT_EQ(log, (std::vector<std::string>{"2:h2", "3:h2", "4:e2"}));

  // Waits: only the second runs, timed from the second call.
  log.clear();
  Public::WaitTimeToDo(0.99f, "X", [&] { Mark("f"); });
  Next(10);
  int second = frame;
  Public::WaitTimeToDo(0.99f, "X", [&] { Mark("g"); });
  Next(60);
  // 0.99 s takes 50 frames counted from the second call; the 10 frames the first wait had already
  // used do not count.
  EXPECT_EQ(log, (std::vector<std::string>{std::to_string(second + 50) + ":g"}));
}

// The pool key is the name followed by a suffix for the kind, so three actions named "X" run side
// by side. The suffix for KeepTimeToDO is spelled KeepTimeToDo, unlike the enumerator, so code
// that looks up IEPool directly must use the key's spelling.
TEST_F(ActionTest, KindsFormDifferentKeysAndStopIEOnlyStopsItsOwnKind) {
  struct StopCase {
    ToDoType type;
    std::vector<std::string> stillRunning;
  };
  // None stands for the name without a suffix. No action here was started under plain "X", so that
  // row stops nothing.
  const StopCase cases[] = {
      {ToDoType::None, {"wait", "keep", "true"}},
      {ToDoType::WaitTimeToDo, {"keep", "true"}},
      {ToDoType::KeepTimeToDO, {"wait", "true"}},
      {ToDoType::KeepTrueToDo, {"wait", "keep"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(EnumName(c.type));
    Begin(0.02f);
    std::vector<std::string> ran;
    Public::WaitTimeToDo(1, "X", [&] { ran.push_back("wait"); });
    // The step callback may be left empty; the time still runs down and the end is still called.
    Public::keepTimeDoing(1, "X", {}, [&] { ran.push_back("keep"); });
    int trueSteps = 0;
    Public::keepTrueDoing(
        "X", [&] { return ++trueSteps <= 10; }, [&] { ran.push_back("true"); });
    EXPECT_EQ(hub->IEPool.count("XWaitTimeToDo"), 1u);
    EXPECT_EQ(hub->IEPool.count("XKeepTimeToDo"), 1u);
    EXPECT_EQ(hub->IEPool.count("XKeepTrueToDo"), 1u);
    Public::StopIE("X", c.type);
    // One second is about 50 frames, so the actions not stopped all finish here, before the locals
    // their callbacks refer to go out of scope.
    Next(60);
    // The kinds finish at different times; only which ones finished matters, not their order.
    std::sort(ran.begin(), ran.end());
    std::vector<std::string> want = c.stillRunning;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ran, want);
  }
}

TEST_F(ActionTest, StartIEUsesThePlainKeyAndStopIEWithNoneStopsIt) {
  Begin(0.02f);
  int steps = 0;
  // The step gets the frame time and returns whether to go on. Unlike the other starters, StartIE
  // adds no kind suffix to the key.
  auto a = Public::StartIE("ShakeCamera", [&](float dt) {
    EXPECT_FLOAT_EQ(dt, 0.02f);
    return ++steps < 100;
  });
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(hub->IEPool["ShakeCamera"], a);
  Next(2);
  Public::StopIE("ShakeCamera", ToDoType::WaitTimeToDo);  // wrong kind: another key
  Next(1);
  // One step in the starting call, two frames, and one more after the stop that named another
  // kind.
  EXPECT_EQ(steps, 4);
  Public::StopIE("ShakeCamera");
  Next(3);
  EXPECT_EQ(steps, 4);
  EXPECT_FALSE(a->running());
  EXPECT_EQ(hub->IEPool.count("ShakeCamera"), 1u);  // entries stay
  Public::StopIE("NeverStarted");
  Public::StopIE("ShakeCamera");  // already stopped: nothing changes
  // The pool keeps the stopped entry, but the system no longer counts it as running.
  EXPECT_EQ(scene.System<DelayedActionSystem>().runningCount(), 0u);
}

TEST_F(ActionTest, ActionsStartedFromAStepRunTheirFirstStepAtOnce) {
  Begin(0.02f);
  Public::keepTimeDoing(0.03f, "Outer", [&](float r) {
    Mark("outer");
    if (frame == 1) {
      Public::WaitTimeToDo(0, "", [&] { Mark("wait0"); });
      Public::keepTimeDoing(0.03f, "Inner", [&](float) { Mark("inner"); });
    }
    (void)r;
  });
  Next(4);
  // The outer action has 0.01 left after frame 0 and makes its last step in frame 1. Both actions
  // started there take their first step nested in it, and the inner one is not stepped a second
  // time in that frame although it joined the list while the list was being advanced.
  EXPECT_EQ(log, (std::vector<std::string>{"0:outer", "1:outer", "1:wait0", "1:inner", "2:inner"}));
}

// Actions step in the order they were started, which decides the outcome here: a stop from "Self"
// comes too late for "Early" in frame 1 but still prevents the step of "Late". Stopping skips the
// end callback, and returning true after being stopped or replaced does not bring an action back.
TEST_F(ActionTest, AStepMayStopOrReplaceItselfAndOthersWhileTheListIsAdvanced) {
  Begin(0.02f);
  Public::keepTrueDoing("Early", [&] {
    Mark("early");
    return true;
  });
  Public::keepTrueDoing(
      "Self",
      [&] {
        Mark("self");
        if (frame == 1) {
          Public::StopIE("Self", ToDoType::KeepTrueToDo);
          Public::StopIE("Early", ToDoType::KeepTrueToDo);  // already stepped this frame
          Public::StopIE("Late", ToDoType::KeepTrueToDo);   // not yet stepped this frame
        }
        return true;
      },
      [&] { Mark("self-end"); });
  Public::keepTrueDoing(
      "Late",
      [&] {
        Mark("late");
        return true;
      },
      [&] { Mark("late-end"); });
  Public::StartIE("Phoenix", [&](float) {
    Mark("old");
    if (frame == 1) {
      // Replacing itself: the new one's first step runs nested, the old one steps no more.
      Public::StartIE("Phoenix", [&](float) {
        Mark("new");
        // True in frame 1, where it starts, and false in frame 2, so the replacement makes two
        // steps.
        return frame < 2;
      });
    }
    return true;
  });
  // Drops the marks of frame 0, where each action took its first step as it was started.
  log.clear();
  Next(3);
  EXPECT_EQ(log, (std::vector<std::string>{"1:early", "1:self", "1:old", "1:new", "2:new"}));
  EXPECT_EQ(scene.System<DelayedActionSystem>().runningCount(), 0u);
}

// Finished actions are reused: a reused one must start clean (nothing of its last kind, time or
// callbacks left), let go of its captures when it finishes, and one a caller or a key still holds
// must never be handed out again.
TEST_F(ActionTest, AFinishedActionIsReusedCleanAndAHeldOneNever) {
  Begin(0.02f);
  // Serves as a probe: the count falls back to 1 only when the action has released its copy of the
  // callback.
  auto captured = std::make_shared<int>(0);
  // A raw pointer, so the test itself does not keep the action from being reused; it is only
  // compared later.
  DelayedAction* first = Public::keepTimeDoing(
                             0.02f, "", [&, captured](float) { Mark("keep"); }, [&] { Mark("keep-end"); })
                             .get();
  std::shared_ptr<DelayedAction> held = Public::keepTrueDoing("", [&] { return frame < 1; });
  // Not held by the test, but the pool entry under its key still refers to it, which must be
  // enough to prevent reuse.
  DelayedAction* keyed = Public::WaitTimeToDo(0.02f, "Keyed", [&] { Mark("keyed"); }).get();
  // All three finish in frame 1; the further frames leave them idle.
  Next(3);
  EXPECT_EQ(captured.use_count(), 1) << "a finished action still holds its captures";
  EXPECT_FALSE(held->running());
  log.clear();
  // Three new ones: the finished, unheld one comes back; the held and the keyed one do not.
  std::vector<DelayedAction*> made;
  made.push_back(Public::WaitTimeToDo(0.04f, "", [&] { Mark("wait"); }).get());
  made.push_back(Public::keepTrueDoing("", [&] {
                   Mark("true");
                   return frame < 5;
                 }).get());
  made.push_back(Public::StartIE("Step", [&](float) {
                   Mark("step");
                   return false;
                 }).get());
  // Which of the three gets the old object is left open; one of them must.
  EXPECT_NE(std::find(made.begin(), made.end(), first), made.end());
  for (DelayedAction* a : made) {
    EXPECT_NE(a, held.get());
    EXPECT_NE(a, keyed);
  }
  Next(3);
  // Started in frame 3, the wait needs two subtractions of 0.02 and fires in frame 5. The
  // condition marks itself before it returns false in frame 5, so it appears there too.
  EXPECT_EQ(log, (std::vector<std::string>{"3:true", "3:step", "4:true", "5:wait", "5:true"}));
  EXPECT_FALSE(held->running());
}

// A wait of 0 normally calls back inside the starting call; without a hub even that must not
// happen, and the caller gets a null pointer it has to expect.
TEST(DelayedActionsWithoutHub, LogAnErrorAndRunNothing) {
  Scene scene;
  LogCapture capture;
  bool ran = false;
  EXPECT_EQ(Public::WaitTimeToDo(0, "", [&] { ran = true; }), nullptr);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(capture.Contains("no hub"));
}

// --- steppers and timers ---

TEST(SteperTest, CountersFlagsAndRemoval) {
  Steper s;
  EXPECT_EQ(s.GetSteper("Round", 0), 0);
  EXPECT_TRUE(s.FindSteper("Round"));
  EXPECT_EQ(s.GetSteper("ShowAdsNow", -1), -1);
  // Reading with 0 leaves the existing -1 alone.
  EXPECT_EQ(s.GetSteper("ShowAdsNow", 0), -1);

  s.AddSteper("Round", 4, false);
  // With true the amount is added to the present value, 4 + 1 = 5; a missing entry counts from 0,
  // so "Fresh" becomes 3.
  s.AddSteper("Round", 1, true);
  EXPECT_EQ(s.GetSteper("Round"), 5);
  s.AddSteper("Fresh", 3, true);
  EXPECT_EQ(s.GetSteper("Fresh"), 3);

  // The stored flag is inverted: true reads back as 0 and false as 1.
  s.SetSteperState("Flag", true);
  EXPECT_EQ(s.GetSteper("Flag"), 0);
  s.SetSteperState("Flag", false);
  EXPECT_EQ(s.GetSteper("Flag"), 1);

  // Removal returns the value the counter had, or 0 when there is none.
  EXPECT_EQ(s.RemoveSteper("Round"), 5);
  EXPECT_FALSE(s.FindSteper("Round"));
  EXPECT_EQ(s.RemoveSteper("Round"), 0);
  NumberPack* fresh = s.steper.Get("Fresh");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(s.RemoveSteper(*fresh), 3);
  EXPECT_FALSE(s.FindSteper("Fresh"));
  // Counters are not kept in floatNumber: "ShowAdsNow" still stands at -1 while its floatNumber is
  // 0.
  for (auto& p : s.steper.numberPacks) EXPECT_EQ(p.floatNumber, 0.0f) << p.Name;
}

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    timer = scene.CreateNode("Timer")->AddComponent<Timer>();
    // The static instance is expected as soon as the component is added, before any frame has run.
    ASSERT_EQ(Timer::Instance, timer);
    scene.Frame(0.02f);  // the component's first frame
  }
  Scene scene;
  Timer* timer = nullptr;
};

TEST_F(TimerTest, RunningEntriesCountDownAndMayEndJustBelowZero) {
  timer->AddTimer("T", 0.05f);
  // 0.05 - 3 x 0.02 = -0.01. An entry is counted down only while it is above zero, so the fourth
  // frame leaves it there.
  for (int i = 0; i < 3; ++i) scene.Frame(0.02f);
  EXPECT_NEAR(timer->GetTimer("T"), -0.01f, 1e-5f);
  scene.Frame(0.02f);
  EXPECT_NEAR(timer->GetTimer("T"), -0.01f, 1e-5f);  // not clamped, no longer counted
}

TEST_F(TimerTest, PausedEntriesFreezeAndAddTimerRestartsThem) {
  timer->AddTimer("T", 1);
  scene.Frame(0.02f);
  timer->SetTimerState("T", false);
  float frozen = timer->GetTimer("T");
  scene.Frame(0.02f);
  EXPECT_EQ(timer->GetTimer("T"), frozen);
  // GetTimer with a time sets it without resuming.
  EXPECT_EQ(timer->GetTimer("T", 3), 3);
  scene.Frame(0.02f);
  EXPECT_EQ(timer->GetTimer("T"), 3);
  timer->AddTimer("T", 2);
  // An intNumber of 0 means running and 1 means paused, so AddTimer has both set the time and
  // resumed the entry.
  EXPECT_EQ(timer->timer.Get("T")->intNumber, 0);
  scene.Frame(0.02f);
  EXPECT_NEAR(timer->GetTimer("T"), 1.98f, 1e-5f);
}

TEST_F(TimerTest, MissingEntriesAreCreatedOrReportZero) {
  // Removing a missing entry creates nothing, whereas GetTimer and SetTimerState below add the
  // entry they are asked about.
  EXPECT_EQ(timer->RemoveTimer("Nope"), 0);
  EXPECT_TRUE(timer->timer.numberPacks.empty());
  EXPECT_EQ(timer->GetTimer("New"), 0);
  ASSERT_TRUE(timer->timer.Find("New"));
  EXPECT_EQ(timer->timer.Get("New")->intNumber, 0);
  timer->SetTimerState("Paused", false);
  EXPECT_EQ(timer->timer.Get("Paused")->intNumber, 1);
  timer->AddTimer("Roll", 0.5f);
  // Returns the time that was left; no frame has run since AddTimer, so it is exactly 0.5.
  EXPECT_EQ(timer->RemoveTimer("Roll"), 0.5f);
  EXPECT_FALSE(timer->timer.Find("Roll"));
  EXPECT_EQ(timer->RemoveTimer(*timer->timer.Get("New")), 0);
  EXPECT_FALSE(timer->timer.Find("New"));
}

}  // namespace
}  // namespace morvane
