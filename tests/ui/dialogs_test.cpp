// The menu's dialog queue on the shipped scene: one dialog on screen at a time over the backdrop,
// the others waiting in the order they were asked for, each one's action run as it opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_fixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/Public.h"
#include "progression/PlayerDataBase.h"

namespace morvane {
namespace {

using testing_support::GameFixture;

class Dialogs : public GameFixture {
 protected:
  void SetUp() override {
    StartGame();
    // The start-up may have queued the day's dialog: these tests start from an empty queue.
    gm().DropDialogBoxes();
    panel = Ui("DialogBoxPanel");
    ASSERT_NE(panel, nullptr);
    a = Box("TestA_Case");
    b = Box("TestB_Case");
  }
  void TearDown() override { PlayerDataBase::changeMoney.Clear(); }

  Node* Box(const std::string& name) {
    Node* n = scene().CreateNode(name, panel);
    n->AddComponent<RectTransform>()->SetSizeDelta({400, 300});
    n->AddComponent<Image>();
    n->SetActive(false);
    return n;
  }
  std::function<void()> Log(const std::string& what) {
    return [this, what] { opened.push_back(what); };
  }
  bool Up(Node* n) { return n->activeInHierarchy(); }
  Node* Backdrop() { return Public::GetChild(panel, "Black_Image"); }
  size_t Queued() {
    ObjectGroup* q = gm().WaitingDialogBox();
    return q ? q->objectPacks.size() : 0;
  }

  Node* panel = nullptr;
  Node* a = nullptr;
  Node* b = nullptr;
  std::vector<std::string> opened;
};

TEST_F(Dialogs, TheFirstAskedOpensAfterItsWaitAndTheSecondAppearsWhenItCloses) {
  EXPECT_EQ(gm().OpenDialogBox("TestA_Case", 0.1f, Log("A")), a);
  EXPECT_EQ(gm().OpenDialogBox("TestB_Case", 0.01f, Log("B")), b);
  // The backdrop comes at once; the dialog after its wait.
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(Up(Backdrop()));
  EXPECT_FALSE(Up(a));
  Seconds(0.05f);
  EXPECT_FALSE(Up(a));
  EXPECT_FALSE(Up(b));
  Seconds(0.1f);
  EXPECT_TRUE(Up(a));
  EXPECT_FALSE(Up(b));
  EXPECT_EQ(opened, std::vector<std::string>{"A"});
  Seconds(1);
  EXPECT_EQ(opened, std::vector<std::string>{"A"});  // one open, one action

  gm().CloseDialogBox();
  EXPECT_FALSE(Up(a));
  EXPECT_TRUE(Up(b));
  EXPECT_TRUE(Up(Backdrop()));
  EXPECT_EQ(opened, (std::vector<std::string>{"A", "B"}));

  gm().CloseDialogBox();
  EXPECT_FALSE(Up(b));
  EXPECT_FALSE(Backdrop()->activeSelf());
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(Queued(), 0u);
}

TEST_F(Dialogs, ADialogAskedForWhileAnotherIsUpWaitsInsteadOfHidingIt) {
  gm().OpenDialogBox("TestA_Case", 0.01f, Log("A"));
  Frames(3);
  ASSERT_TRUE(Up(a));
  gm().OpenDialogBox("TestB_Case", 0.01f, Log("B"));
  Seconds(1);
  EXPECT_TRUE(Up(a));
  EXPECT_FALSE(Up(b));
  EXPECT_EQ(opened, std::vector<std::string>{"A"});
  // Asked for again while it is up, it neither re-opens nor queues a second time.
  gm().OpenDialogBox("TestA_Case", 0.01f, Log("A again"));
  Seconds(0.5f);
  EXPECT_EQ(opened, std::vector<std::string>{"A"});
  EXPECT_EQ(Queued(), 2u);
  gm().CloseDialogBox();
  EXPECT_TRUE(Up(b));
  gm().CloseDialogBox();
  EXPECT_EQ(opened, (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(Dialogs, AnActionThatAsksForAnotherDialogQueuesItBehindItself) {
  gm().OpenDialogBox("TestA_Case", 0.01f, [this] {
    opened.push_back("A");
    gm().OpenDialogBox("TestB_Case", 0.01f, Log("B"));
  });
  Seconds(0.5f);
  EXPECT_TRUE(Up(a));
  EXPECT_FALSE(Up(b));
  gm().CloseDialogBox();
  EXPECT_TRUE(Up(b));
  EXPECT_EQ(opened, (std::vector<std::string>{"A", "B"}));
}

TEST_F(Dialogs, ADialogThatDoesNotExistIsRefusedAndChangesNothing) {
  ASSERT_FALSE(panel->activeSelf());
  EXPECT_EQ(gm().OpenDialogBox("NoSuch_Case", 0.01f, Log("none")), nullptr);
  EXPECT_EQ(gm().OpenDialogBox("Black_Image", 0.01f, Log("backdrop")), nullptr);  // not a dialog
  EXPECT_EQ(gm().OpenDialogBox("", 0.01f, Log("empty")), nullptr);
  Seconds(0.5f);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(Queued(), 0u);
  EXPECT_TRUE(opened.empty());
}

TEST_F(Dialogs, ClosingBeforeTheFirstHasOpenedLosesNothing) {
  gm().OpenDialogBox("TestA_Case", 0.2f, Log("A"));
  gm().CloseDialogBox();  // nothing is on screen yet
  Seconds(0.5f);
  EXPECT_TRUE(Up(a));
  EXPECT_EQ(opened, std::vector<std::string>{"A"});
  // With nothing queued, closing only makes sure the panel is gone.
  gm().CloseDialogBox();
  gm().CloseDialogBox();
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(Dialogs, AStateChangeDropsTheQueueAndALaterDialogOpensAsUsual) {
  gm().OpenDialogBox("TestA_Case", 0.01f, Log("A"));
  gm().OpenDialogBox("TestB_Case", 0.01f, Log("B"));
  Frames(3);
  gm().StartGame();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(Up(a));
  EXPECT_EQ(Queued(), 0u);
  Seconds(0.5f);
  EXPECT_FALSE(Up(b));
  gm().TurnToMenu();
  gm().DropDialogBoxes();  // the menu may offer the day's dialog again
  opened.clear();
  gm().OpenDialogBox("TestB_Case", 0.01f, Log("B"));
  Frames(3);
  EXPECT_TRUE(Up(b));
  EXPECT_EQ(opened, std::vector<std::string>{"B"});
}

}  // namespace
}  // namespace morvane
