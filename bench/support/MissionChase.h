#pragma once
// The missions benchmark's scene: level 1 of the game fixture with `zombies` extra zombies on a ring
// 15..45 m around the player, the game started and run past the zombies' 5 s wait, so every zombie
// is chasing the player. Shared by bench_missions and the mission_profile program.
#include <memory>

#include "missions/GameController.h"
#include "platform/engine/EngineServices.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/store/KeyValueStore.h"
#include "support/Arena.h"
#include "support/TestWorld.h"

namespace nsbench {

inline std::unique_ptr<nstest::TestWorld> missionChase(int zombies) {
  auto tw = std::make_unique<nstest::TestWorld>(nstest::fixtures() / "game", 3);
  tw->world.addSystem(std::make_unique<ns::KeyValueStore>());
  ns::installEngineServices(tw->world);
  if (auto* nav = tw->world.system<ns::NavigationSystem>(); nav && zombies > nav->crowdSettings().maxAgents) {
    // The game's crowd holds 1,024 agents; the largest case makes room so every zombie walks.
    ns::CrowdSettings s = nav->crowdSettings();
    s.maxAgents = zombies + 64;
    nav->setCrowdSettings(s);
  }
  tw->world.scenes().loadBuildList();
  tw->world.scenes().loadNow("GameScene");
  ns::GameObject* wave = tw->world.find("Levels/Level1/Wave1");
  const ns::GameObject* zombie = tw->world.resource("Zombie");
  for (int i = 0; i < zombies; ++i) tw->world.instantiate(*zombie, ringPoint(i), ns::Quat(1, 0, 0, 0), wave);
  tw->frames(2);
  GameController::instance->isGameStarted = true;
  tw->seconds(6);  // past the zombies' 5 s wait: they chase and check their distance every frame
  return tw;
}

}  // namespace nsbench
