#pragma once
// --level and --gun: the designer values of the game scene's player, set before the scene goes
// live, as a scene started on its own (not from the menu) reads them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class GameObject;
}

struct LevelChoice {
  int level = 1;           ///< 1-based
  std::optional<int> gun;  ///< 1-based; unset keeps the scene's own
};

/// Sets myLevel / myGun of the CharacterController among `roots` after checking them against the
/// scene's levels (LevelManager) and guns (the player's Allguns). Returns "" or an error naming the
/// flag and the valid range; on error nothing is changed.
std::string applyLevelChoice(const std::vector<std::unique_ptr<ns::GameObject>>& roots, const LevelChoice& choice);
