/*
 * Searches the scene's roots for the player and the level list, tests the level before the gun,
 * and writes to the player only after the last test.
 */
#include "LevelChoice.h"

#include <fmt/format.h>

#include "missions/LevelManager.h"
#include "platform/core/GameObject.h"
#include "player/CharacterController.h"

namespace {

template <class T>
T* findIn(const std::vector<std::unique_ptr<ns::GameObject>>& roots) {
  // Roots are tried in order and the first match wins; the returned pointer stays owned by the
  // scene.
  for (const auto& root : roots)
    if (T* t = root->getComponentInChildren<T>(true)) return t;
  return nullptr;
}

std::string rangeError(const char* flag, int value, const char* what, std::size_t count) {
  if (count == 0) return fmt::format("{} {}: this game scene has no {}", flag, value, what);
  return fmt::format("{} {} is out of range: this game scene has {} 1 to {}", flag, value, what, count);
}

}  // namespace

std::string applyLevelChoice(const std::vector<std::unique_ptr<ns::GameObject>>& roots, const LevelChoice& choice) {
  CharacterController* player = findIn<CharacterController>(roots);
  if (!player) return "the scene has no player (CharacterController) to take --level and --gun";
  const LevelManager* levels = findIn<LevelManager>(roots);
  const std::size_t levelCount = levels ? levels->allLevels.size() : 0;
  // A scene without a level list has a count of 0, so any level is refused. The test below 1 is
  // needed for 0, which would pass the upper bound.
  if (choice.level < 1 || static_cast<std::size_t>(choice.level) > levelCount)
    return rangeError("--level", choice.level, "levels", levelCount);
  const std::size_t gunCount = player->Allguns.size();
  if (choice.gun && (*choice.gun < 1 || static_cast<std::size_t>(*choice.gun) > gunCount))
    return rangeError("--gun", *choice.gun, "guns", gunCount);
  player->myLevel = choice.level;
  if (choice.gun) player->myGun = *choice.gun;
  return "";
}
