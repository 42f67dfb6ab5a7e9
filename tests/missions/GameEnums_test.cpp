// The profile keys: defaults while absent, and one stored value behind both coin accessors.
#include <gtest/gtest.h>

#include "missions/GameEnums.h"
#include "missions/Profile.h"
#include "platform/store/KeyValueStore.h"
#include "support/TestWorld.h"

// The store starts empty, and a plain getInt on an absent key gives 0, so the 1 expected for gun
// and level has to come from the accessors' own defaults.
TEST(ProfileStore, AbsentKeysReadAsTheirDefaults) {
  ns::KeyValueStore s;
  EXPECT_EQ(GameEnums::currentGun(s), 1);
  EXPECT_EQ(GameEnums::currentLevel(s), 1);
  EXPECT_EQ(GameEnums::totalCoins(s), 0) << "reads 0 like GameSavedData, so every display agrees";
  EXPECT_EQ(GameSavedData::totalCoins(s), 0);
  EXPECT_EQ(GameEnums::strUnlockedSnipers(s), "1000000000");
  EXPECT_EQ(s.getInt(GameSavedData::isLevelUnlocked), 0);
  EXPECT_EQ(s.getString(GameSavedData::gunBought), "");
  // Checked after the reads above, so a getter that wrote its default back would be caught here.
  EXPECT_FALSE(s.hasKey("totalCoins")) << "reading never creates a key";
}

TEST(ProfileStore, KeyTextsAndSharedCoinBalance) {
  ns::KeyValueStore s;
  // The balance is written through one accessor and read through the other in both directions:
  // 500, then 500 - 200 = 300. Separate keys would break one of the two reads.
  GameEnums::setTotalCoins(s, 500);
  EXPECT_EQ(GameSavedData::totalCoins(s), 500);
  GameSavedData::setTotalCoins(s, GameSavedData::totalCoins(s) - 200);
  EXPECT_EQ(GameEnums::totalCoins(s), 300);
  GameEnums::setCurrentGun(s, 2);
  GameEnums::setCurrentLevel(s, 4);
  EXPECT_EQ(s.getInt("selectedGun"), 2);
  EXPECT_EQ(s.getInt("currentlevel"), 4);
  EXPECT_EQ(GameSavedData::gunBought, "vehicleBought");
  EXPECT_EQ(GameEnumsData::isLevelUnlocked_GED, "isLevelUnlocked");
  EXPECT_EQ(GameEnumsData::isFbLike, "isFbLike");
}

TEST(ProfileStore, AWorldWithoutAStoreGetsAMemoryOne) {
  nstest::TestWorld tw;
  ns::KeyValueStore& s = profileStore(tw.world);
  s.setInt("totalCoins", 9);
  // Comparing addresses proves that the second call finds the first store instead of building
  // another.
  EXPECT_EQ(&profileStore(tw.world), &s);
  EXPECT_EQ(GameEnums::totalCoins(profileStore(tw.world)), 9);
}
