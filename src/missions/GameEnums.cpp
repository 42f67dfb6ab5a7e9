/*
 * Thin wrappers that fix the key and the fallback of each saved profile value, so callers pass
 * only the store. Both pairs of coin accessors use the key "totalCoins", so a balance written
 * through one is read back through the other. Coins are written as 64 bits but read as an int.
 */
#include "missions/GameEnums.h"

#include "platform/store/KeyValueStore.h"

int GameEnums::currentGun(const ns::KeyValueStore& s) { return s.getInt(selectedGun, 1); }
void GameEnums::setCurrentGun(ns::KeyValueStore& s, int v) { s.setInt(selectedGun, v); }
int GameEnums::currentLevel(const ns::KeyValueStore& s) { return s.getInt("currentlevel", 1); }
void GameEnums::setCurrentLevel(ns::KeyValueStore& s, int v) { s.setInt("currentlevel", v); }
int GameEnums::totalCoins(const ns::KeyValueStore& s) { return s.getInt("totalCoins", 0); }
void GameEnums::setTotalCoins(ns::KeyValueStore& s, std::int64_t v) { s.setInt("totalCoins", v); }
std::string GameEnums::strUnlockedSnipers(const ns::KeyValueStore& s) {
  return s.getString("strUnlockedSnipers", "1000000000");
}
void GameEnums::setStrUnlockedSnipers(ns::KeyValueStore& s, const std::string& v) {
  s.setString("strUnlockedSnipers", v);
}

int GameSavedData::totalCoins(const ns::KeyValueStore& s) { return s.getInt("totalCoins", 0); }
void GameSavedData::setTotalCoins(ns::KeyValueStore& s, std::int64_t v) { s.setInt("totalCoins", v); }
