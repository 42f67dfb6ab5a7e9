#pragma once
// The persisted profile keys and their typed accessors. Every accessor reads or writes the store
// at the moment it is called; there is no in-memory copy.
#include <cstdint>
#include <string>

namespace ns {
class KeyValueStore;
}

/// Key of the current gun, and accessors of the current gun, level, coins and unlocked snipers.
struct GameEnums {
  static inline const std::string selectedGun = "selectedGun";
  static int currentGun(const ns::KeyValueStore& store);  ///< "selectedGun", absent: 1
  static void setCurrentGun(ns::KeyValueStore& store, int value);
  static int currentLevel(const ns::KeyValueStore& store);  ///< "currentlevel", absent: 1
  static void setCurrentLevel(ns::KeyValueStore& store, int value);
  /// "totalCoins", absent: 0 (like GameSavedData::totalCoins, so every display agrees).
  static int totalCoins(const ns::KeyValueStore& store);
  /// A balance outside 32 bits is refused by the store (logged) and the old one stays.
  static void setTotalCoins(ns::KeyValueStore& store, std::int64_t value);
  static std::string strUnlockedSnipers(const ns::KeyValueStore& store);  ///< absent: "1000000000"
  static void setStrUnlockedSnipers(ns::KeyValueStore& store, const std::string& value);
};

/// Key names of the level and gun progress, and the coin balance as the menus read it.
struct GameSavedData {
  static inline const std::string isLevelUnlocked = "isLevelUnlocked";
  static inline const std::string gunBought = "vehicleBought";
  static int totalCoins(const ns::KeyValueStore& store);                    ///< "totalCoins", absent: 0
  static void setTotalCoins(ns::KeyValueStore& store, std::int64_t value);  ///< as GameEnums::setTotalCoins
};

/// Key names of the social-reward flags.
struct GameEnumsData {
  static inline const std::string isFbLike = "isFbLike";
  static inline const std::string isShare = "isShare";
  static inline const std::string isSubscribe = "isSubscribe";
  static inline const std::string isLevelUnlocked_GED = "isLevelUnlocked";
  static inline const std::string vehicleBought_GED = "vehicleBought";
  static inline const std::string RateSharePopupIndex = "RateSharePopupIndex";
};
