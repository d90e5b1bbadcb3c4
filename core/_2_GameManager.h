// The game's manager. One class, declared here once; each subsystem defines its own methods in its
// own folder (state machine in core/, maps and scenery in world/, coins and skins in progression/,
// HUD and menus in ui/), one file per concern.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "engine/audio/Audio.h"
#include "framework/HandlerList.h"
#include "framework/Sundries.h"
#include "framework/ValueBox.h"
#include "progression/AttributeType.h"
#include "progression/GoodsKinds.h"
#include "world/ObjectWithVolume.h"

namespace morvane {

class Mesh;
class _2_UnitController;
class _2_EnemyAiData;
class _2_UnitUiData;
class _2_UnitBase;
class Button;
class RawImage;
struct AdData;
struct Goods;
struct ObjectDatas;
struct Shop;
struct SignInGroup;
struct SignInReward;
struct ThingGroup;
struct ThingTeam;
struct UnitGoods;
struct VoiceTeam;
struct WeaponGoods;

class _2_GameManager : public GameManager {
  MORVANE_COMPONENT(_2_GameManager)
 public:
  // The content records are boxed so that this header needs only their declarations; these are
  // defined in core/_2_GameManager.cpp, where the records are complete.
  _2_GameManager();
  _2_GameManager(const _2_GameManager&);
  ~_2_GameManager() override;

  static _2_GameManager* Instance;
  /// Developer keys (a run switch, off by default).
  static bool devKeysEnabled;

  // --- scene content ---
  ValueBox<ObjectDatas> UnitDatas;
  ValueBox<ObjectDatas> WeaponDatas;
  ValueBox<ThingTeam> thingTeam;
  Ref<AudioSource> BgmSource;
  std::vector<AudioClipRef> Bgms;
  ValueBox<Shop> shop;
  ValueBox<VoiceTeam> VoiceEffects;
  std::vector<SignInGroup> signInGroups;
  ValueBox<AdData> adData;

  // --- round state ---
  int32_t ThingsCount = 0;
  std::vector<Ref<_2_UnitController>> Units;
  std::vector<Ref<_2_EnemyAiData>> Enemys;
  std::vector<Ref<_2_UnitUiData>> Ranks;
  std::vector<float> BonusScores;
  std::vector<NodeRef> BonuseScoreTransforms;
  bool isNewGame = false;
  bool isRealEnd = false;
  int32_t FpsNumber = 0;
  float FpsTime = 0;
  std::function<void()> PerformanceAction = [] {};
  /// Told after every state change (tools and tests watch the flow through it).
  HandlerList<std::function<void(GameState from, GameState to, const std::string& Msg)>> stateChanged;

  // --- state machine ---
  void ChangeGameState(GameState gameState, const std::string& Msg) override;
  void StartGame();
  void TurnToMenu();
  void ReLife();
  void JudgeEndGameState(const std::string& Msg);
  void OpenReLifePanel();
  void SettlementGame(const std::string& Msg);
  void WorkingGameState() override;
  void ChangeGameCommon();
  void ClearScene();
  void SetCameraStand(float Distance);
  /// The scene-object lookup installed on the hub.
  Node* Event(const std::string& Class, const std::string& Name);
  /// The game-event handler (effects of each event).
  void Event(const std::string& EventName, UnitBase* TargetUnit, UnitBase* SourceUnit,
             BoxedValue _Object) override;

  // --- spawning and attachments (core/_2_GameManager_Spawning.cpp, core/_2_GameManager_Attachments.cpp) ---
  /// Spawns a rider of that skin with its reach ring and the attachments the flags ask for.
  _2_UnitController* CreatUnit(const UnitGoods& unitGoods, Vec3 Position, Rgba color, const std::string& Name,
                               bool isAddRankUi, bool isAddDataCircle, bool isAddMark, bool isAddNameCase);
  /// Gives the rider opponent data with fresh behaviour weights and enlists it.
  _2_EnemyAiData* UnitEnemyAiInit(_2_UnitController* Unit);
  /// The rider's interface data, added when missing.
  _2_UnitUiData* UnitAddUiData(_2_UnitController* Unit);
  /// A strip on the rank board; (0, 0, 0, 0) shows it white.
  void UnitAddRankUi(_2_UnitController* Unit, const std::string& Name, Rgba color);
  void UnitAddAttackRangeUi(_2_UnitController* Unit);
  void UnitAddDataCircle(_2_UnitController* Unit, Rgba color);
  void UnitAddMark(_2_UnitController* Unit, Rgba color);
  void UnitAddNameUi(_2_UnitController* Unit, const std::string& Name, Rgba color);
  /// The player takes a new body; without isDestroy (a continue) the old one stays as a dead rider.
  _2_UnitController* ChangePlayerModel(const UnitGoods& unitGoods, bool isDestroy, Vec3 posotion);
  /// Swaps any rider's body in place.
  _2_UnitController* UnitChangeModel(_2_UnitController* old_UnitController, const UnitGoods& unitGoods,
                                     bool isReLife, bool isAddAi, bool isAddRankUi, bool isAddDataCircle,
                                     bool isAddMark, bool isAddNameCase);
  /// Places a rider at place Index of Count on the spawn circle.
  void UnitSetPosition(_2_UnitController* Unit, int Count, int Index);
  /// The player's weapon takes that skin at its current size.
  void ChangePlayerWeaponModel(const WeaponGoods& unitGoods);
  /// Keeps a rider's attachments on it (Gaming and End); the rider's Life() is the caller's.
  void UpdateUnitAttachments(_2_UnitController* Unit);
  /// Keeps the showcase unit's attachments on it (Menu); its Life() is the caller's.
  void UpdateMenuAttachments();

  // --- skins worn (progression/_2_GameManager_Skins.cpp) ---
  /// Puts that unit skin on the player (a fresh body in place); isWriteSelect records it as chosen.
  void SelectPlayerSkin(UnitGoods* unitGoods, UnitGoods* lastGoods, bool isWriteSelect);
  /// Puts that weapon skin on the player's blade at its current size.
  void SelectPlayerWeaponSkin(WeaponGoods* weaponGoods, WeaponGoods* lastGoods, bool isWriteSelect);
  /// Wears the chosen skins again, as pressing their shop buttons does: weapon first, then body.
  void ReapplySelectedSkins();

  // --- the shop: prices, buying, the try-once offer (progression/_2_GameManager_Skins.cpp) and the
  // shop view with its previews (ui/_2_GameManager_Shop.cpp) ---
  /// Works out from the owned lists which skins are shown, locked, wearable or for sale, at what
  /// price, and the price of the next skin of each list ("UnitNextSkinPrice", "WeaponNextSkinPrice").
  /// isReal also ends every try-on.
  void ShopWriteData(bool isReal);
  /// Buys the skin and wears it when the coins cover its price; otherwise changes nothing and says
  /// so on the shop's notice line.
  void BuyPlayerSkin(UnitGoods* unitGoods);
  void BuyPlayerWeaponSkin(WeaponGoods* weaponGoods);
  /// Queues the try-once dialog for the skin.
  void OpenTryOnceSkin(Goods* goods, SkinKind skinType);
  /// The try-once dialog's accept: the skin is worn until the next menu, once per offer.
  void AdsTryOnSkin();
  /// Offers a skin the player does not own to try: a rider or a weapon at random (the other kind
  /// when none of one is left), a random one of them; none when every skin is owned.
  void OfferTryOnceSkin();
  /// The skin to wear: the record's choice when the shop has it and the player may wear it, else the
  /// component's default (the starting skin), else the list's first.
  UnitGoods* ChosenUnitGoods();
  WeaponGoods* ChosenWeaponGoods();

  /// Shows a tab of the shop (rebuilt); nothing when it is open already, unless isReal.
  void OpenShop(SkinKind shopType, bool isReal);
  /// The same by the tab's name ("UnitSkin", "WeaponSkin"): the tab buttons' action.
  void OpenShop(const std::string& shopType);
  /// Rebuilds one tab: its buttons, their dress and the previews in view.
  void RefreshShop(SkinKind shopType, bool isReSetPos);
  /// Dresses the open tab's buttons again (after a coin change or a try-on).
  void RefreshShop();
  /// The button of one skin in the tab's grid, with its preview model and its click action.
  Button* CreatGoods(Node* ShopCase, SkinKind shopType, Goods* goods, int Index);
  /// Dresses a button: rarity colour, lock, price or the Select/Using caption.
  void SetButtonSatePerformance(Button* button, Goods* goods);
  /// Gives the buttons in view a preview slot and parks the rest; isClear parks them all.
  void ButtonsUnitModelPerformance(bool isClear);
  void ButtonsWeaponModelPerformance(bool isClear);
  /// Where a preview stands in front of "Goods_Camera" (Center): a visible slot, or parked.
  static Vec3 ShopModelSetPosition(Vec3 Center, int Index, bool isShow, SkinKind skinType,
                                   GoodsKind goodsType);
  /// The rectangle of the preview texture that shows that slot: the shop row for Default, the
  /// showcase row otherwise.
  static RectF GetUvRectBySkin(int Index, SkinKind skinType, GoodsKind goodsType);
  /// Opens the shop's sheet over the menu on its last tab, scrolled to the skin worn.
  void ShowShopCase();
  void HideShopCase();
  /// Puts every preview away (a round is on: nobody sees them); the next tab rebuild brings them back.
  void HideShopPreviews();
  /// One line on the shop's sheet saying why a press did nothing; it fades after a while.
  void ShowShopNotice(const std::string& key, const std::string& fallback);
  /// Moves the tab's selection frame "Select_Image" to the skin's button once the grid has placed it.
  void SelectImageSetPos(SkinKind skinType, const Goods* goods);
  /// The try-once dialog as it opens: the skin's preview on its picture, the offer remembered.
  void ShowTryOnceSkin(Goods* goods, SkinKind skinType);
  /// Shows a skin's preview on a picture outside the shop (a dialog's): its shop slot while it is
  /// in view there, else the preview moves to slot index of the showcase row of that kind.
  void ShowSkinPreview(RawImage* picture, Goods* goods, SkinKind skinType, int index, GoodsKind row);

  // --- rules helpers (core/_2_GameManager_Events.cpp) ---
  /// SourceUnit (or, stacking, the lowest unit of its stack) rides TargetSlave.
  void GetSlave(_2_UnitController* SourceUnit, _2_UnitController* TargetSlave);
  /// The opponent nearest to the player, or null.
  _2_EnemyAiData* closePlayerEnemy();
  /// Ranked riders still standing.
  int32_t SurviveCount() const;
  /// Plays the manager's sound entry Name at Pos, following Target when given.
  void PlayVoice(const std::string& Name, Vec3 Pos, Node* Target = nullptr);

 private:
  /// The slash sprite and sparks of a swing, faded out and pooled again after 2.7 s.
  void ShowSlash(_2_UnitController* S);
  /// Ends the round for good when at most one ranked rider stands (only in Gaming).
  void EndIfLastSurvivor();

 public:
  // --- maps, scenery and slicing (world/) ---
  /// Puts the player's name in the name field, on the player's rider and on its name tag.
  void RefreshPlayerName();
  void ChangeMap(const std::string& Name) override;
  void ChangeMap(const MapData& mapData) override;
  /// A node with the volume measured for it (the halves of a cut).
  using ObjectWithVolume = morvane::ObjectWithVolume;
  /// The nodes of the records, in order; none for none.
  static std::optional<std::vector<NodeRef>> GetGameobjectVolumeArray(
      const std::optional<std::vector<ObjectWithVolume>>& objectWithVolumes);
  /// Scatters the scenery of one map entry; the spawned nodes in spawn order.
  std::vector<Node*> CreatThings(const ThingData& thingData);
  /// The same with explicit values (Sizes empty: the group's sizes).
  std::vector<Node*> CreatThings(ThingGroup* thingGroup, int32_t Count, Vec3 Centerpoint, float minRange,
                                 float maxRange, bool isNew, Vec3 RotateA, Vec3 RotateB, bool is3D,
                                 bool isRandomRotate, const std::vector<float>& Sizes);
  /// Cuts a thing along the slicer's plane and launches the halves; false when it was knocked
  /// away whole instead.
  bool SliceIntoTwoHalves(Node* Slicer, _2_UnitBase* UnitTarget, const MaterialRef& crossSectionMaterial,
                          float Forece);
  /// Cuts a node and its descendants: [lower, upper], or none when the plane misses the node.
  std::optional<std::vector<ObjectWithVolume>> SliceObjectRecursive(Node* Slicer, Node* UnitTarget,
                                                                    const MaterialRef& crossSectionMaterial,
                                                                    float& lowerVolume, float& upperVolume);
  /// Turns a hull into a flying fragment.
  void FlagmentInit(_2_UnitBase* SlicedHull, const MaterialRef& crossSectionMaterial, Vec3 Addforce);
  /// Signed enclosed volume of the meshes in the node's tree, in the node's local units.
  float CalculateSumVolume(Node* Flagment, const std::string& Name_Debug = "");
  /// Signed volume of the tetrahedron of the origin and a triangle scaled by the node's local scale.
  float CalculateVolume(Node* Flagment, Vec3 pt0, Vec3 pt1, Vec3 pt2);

  // --- coins and rewarded actions (progression/_2_GameManager_Coins.cpp) ---
  /// Adds coins (saved); they fly from Point into the display now, or when PerformanceAction runs.
  void GetMoney(int64_t Money, NodeRef Point, bool canPerformance);
  /// Spends coins (saved) and shows the "-" label; false, changing nothing, when too few are held.
  bool PayMoney(int64_t PayMoney);
  /// Flies up to 20 coins from Point to TargetPosition; each arrival counts the display up a step.
  void GetMoneyPerformance(int64_t Money, NodeRef Point, Vec3 TargetPosition);
  /// Shows the new total at once and drops a "-PayMoney" label out of the display.
  void PayMoneyPerformance(int64_t PayMoney);
  /// Writes the coins into the display at once.
  void RefreshMoney();
  /// Grants the reward set last once more.
  void AdsGetReward();
  /// Rewards Money coins, or the counter "AdsGetMonyValue" when Money is 0.
  void AdsGetMoney(int Money);
  /// Rewards a weapon Multiple times as long.
  void AdsLengthen(float Multiple);
  /// Rewards the player's unit a speed factor of Multiple.
  void AdsSpeedUp(float Multiple);
  /// Picks the menu's reward offer and dresses its button for the video's readiness.
  void RefreshAdsAttribute();

  // --- between rounds: upgrades (progression/_2_GameManager_Attributes.cpp), the daily sign-in
  // (progression/_2_GameManager_SignIn.cpp), dialogs (ui/_2_GameManager_Dialogs.cpp), the option
  // strip and the menu's switches (ui/_2_GameManager_Menus.cpp) ---
  /// Whether the next Speed or Strong level can be bought: coins enough and the level below its top.
  bool JudgeUpperAttribute(AttributeType type);
  /// The Speed and Strong buttons: the name of the type ("Speed", "Strong").
  void UpperAttribute(const std::string& attributeType);
  /// Buys the next level when JudgeUpperAttribute allows it (the payment saves).
  void UpperAttribute(AttributeType type);
  /// Dresses the Speed and Strong buttons for the coins held and shows level, effect and price.
  void RefreshAttribute();
  /// The Time button: the next level for its price, or free while the menu's offer stands (once).
  void AdsTimeAttributeUp();
  /// Dresses the Time button: seconds, the next level's gain, price or free offer, " Max" at the top.
  void RefreshTimeAttribute();
  /// RefreshTimeAttribute when the menu has a Time button.
  void RefreshRightEffect();
  /// Hands a reward over through the rewarded-action controller, which grants it at once; a reward
  /// is paid once however often it is handed over again (AdsGetReward).
  void GrantReward(std::function<void()> reward);

  /// Shows the current week of the sign-in schedule (the argument is not used: SignInDays tells).
  void RefreshSignIn(int SignInDate);
  /// Shows week WeekIndex with slot SignInDate as today's; nothing past the schedule's end.
  void RefreshSignIn(int WeekIndex, int SignInDate);
  /// Dresses one day's slot; RewardType is "Before", "Now" or "Future".
  void RefreshSignInReward(int Index, NodeRef RewardCase, const SignInReward& signInRewardData,
                           const std::string& RewardType);
  /// Claims today's reward, once per offer: coins, or a skin (its coins when it is owned already).
  void SignIn();
  /// The menu's daily offer: the sign-in dialog once per calendar day while the schedule lasts;
  /// the stored day only moves forward, so a clock set back offers nothing.
  void OfferDailySignIn();

  /// Queues the dialog named DialogBoxName (found under "DialogBoxPanel"); it opens after waitTime
  /// seconds, or when the dialogs queued before it have closed, and runs action as it opens. Null,
  /// changing nothing, when there is no such dialog.
  Node* OpenDialogBox(const std::string& DialogBoxName, float waitTime, std::function<void()> action);
  /// Shows the first queued dialog over the backdrop and runs its action (once per showing).
  void OpenDialogBox();
  /// Closes the dialog on screen; the next queued one appears at once, or the panel goes.
  void CloseDialogBox();
  /// The dialogs waiting, the one on screen first ("WaitingDialogBox" of the registry).
  ObjectGroup* WaitingDialogBox();
  /// Drops every queued dialog and hides the panel (a state change leaves no dialog behind).
  void DropDialogBoxes();

  /// The option toggle: opens the strip when it is closed, closes it when it is open.
  void ChangeOptionState();
  /// Sizes the strip to its buttons and slides it down from where it is (0.15 s).
  void OpenOptionStrip();
  /// Slides the strip up out of sight; isReal puts it there at once (entering the menu).
  void CloseOptionStrip(bool isReal);
  /// The strip's height for its shown buttons.
  void RefreshOptionStrip();
  /// The music switch: turns the music off when it is on and on when it is off, and saves it.
  void ChangeVoiceState();
  /// Fades the music in to the scene's volume, or out, over 0.2 s.
  void ChangeVoiceState(bool isActive);
  /// The vibration switch: flips it and saves the choice.
  void ChangeShakePhone();
  /// Sets vibration on or off and shows it on the switch (not saved: the start-up uses it).
  void ChangeShakePhone(bool isReady);
  /// The click sound.
  void PressVoice();
  /// Hides the pressed button.
  void HideSelf();
  /// The music option: on (the scene's volume) or off.
  bool isVoice = true;
  /// A round's score as the leaderboard takes it: the weapon's length in hundredths (the rank
  /// board's "12.34M" scores 1234), held to the 32-bit range.
  static int32_t ScoreOfWeapon(float WeaponSize);
  /// The record's best score rises to the player's score when a round ends higher (saved, sent).
  void RaiseBestScore();

  // --- round HUD (ui/_2_GameManager_Hud.cpp) ---
  /// Sorts the rank board and slides the strips to their places.
  void RefreshRankBox();
  /// Queues a bonus pop-up earned at TargetWay.
  void AddBonusScore(float Score, NodeRef TargetWay);
  /// Shows the oldest queued bonus, then the rest of the queue.
  void BonusScorePerformance();
  /// Lays the weapon gauge along the player's weapon.
  void WeaponSizePerformance_1();

  // --- hooks ---
  void OnCreated() override;
  void OnDestroyed() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnAfterFrame() override;
  void OnPauseChanged(bool paused) override;
  void Reflect(Reflector& r) override;

 private:
  void EnterMenu();
  void EnterGaming();
  void EnterEnd(const std::string& Msg);
  void DeveloperKeys();
  /// Hands the scene's components in the folders below what they would otherwise reach up for:
  /// the leaderboard gets the best score, the player record the save notice. (The camera and the
  /// opponents find the manager through hooks it sets when it is created.)
  void WireSubsystems();
  HandlerToken eventToken_ = 0;
  HandlerToken lookupToken_ = 0;
  HandlerToken modeToken_ = 0;  // the applied map's mode on the event channel

  // Between rounds.
  /// The saved music and vibration choices, applied once the record is loaded.
  void ApplySavedOptions();
  std::string dialogOnScreen_;             // the queued dialog whose action has run, "" while none shows
  float musicVolume_ = 1;                  // the music's volume as the scene set it: "on"
  std::vector<HandlerToken> moneyTokens_;  // on PlayerDataBase::changeMoney
  /// The bodies walking with the Speed upgrade, each with its own speed to get back.
  std::vector<std::pair<Ref<_2_UnitController>, float>> raisedSpeed_;

  // Round start.
  /// While a round is being built the rank board is still sorted at every change, but its strips
  /// are laid out once, when the field is complete.
  bool holdRankStrips_ = false;
  int64_t menuEnteredFrame_ = 0;
  /// Copies the pieces the next round spawns ahead, a few per menu frame, so that the frame that
  /// starts the round only has to place them.
  /// False while there is more to copy than one frame's share.
  bool PrepareRoundPieces();
  /// Then, one a frame, the slicer reads the scenery's meshes ahead of their first cut.
  void ReadSceneryAhead();
  bool sceneryListed_ = false;
  std::vector<std::shared_ptr<Mesh>> sceneryToRead_;
};

}  // namespace morvane
