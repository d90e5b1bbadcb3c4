// The shop's tests start from a saved record and reach the sheet, its cards, the worn skin and the
// saved record by name. The helpers are compiled once, in shop_fixture.cpp, for every shop test file.
#pragma once

#include <string>

#include "core/game_fixture.h"
#include "progression/Goods.h"

namespace morvane {
class Node;
class RectTransform;
class _2_UnitController;
}  // namespace morvane

namespace morvane::testing_support {

class ShopView : public GameFixture {
 protected:
  void TearDown() override;
  /// Starts with a saved record (JSON text) that owns the starting skins unless it says otherwise
  /// and has had today's sign-in already, so that no dialog covers the menu; "" is a player like a
  /// new one; dataDir "" keeps the store in memory, and a folder that holds a record is reused.
  void StartWith(const std::string& text, bool rewardedReady = false, const std::string& dataDir = "");
  Node* Sheet();
  void OpenSheet();
  UnitGoods& Unit(const char* name);
  WeaponGoods& Weapon(const char* name);
  Node* Card(const Goods& g);
  Node* Part(const Goods& g, const char* name);
  std::string TextOf(Node* n);
  RectTransform* Content(Shop::SkinType t);
  _2_UnitController* Player();
  std::string WornSkin();
  /// The name of the weapon model in the player's hand.
  std::string WornWeapon();
  std::string WeaponModelOf(const WeaponGoods& g);
  std::string Saved();
  Vec3 CameraAt();
};

}  // namespace morvane::testing_support
