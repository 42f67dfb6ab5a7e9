#pragma once
// The director of one level: its waves, start point, briefing text, civilian and joystick flag.
#include <cstddef>
#include <string>
#include <vector>

#include "missions/WaveInfo.h"
#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class LevelDetails : public ns::Component {
 public:
  std::vector<WaveInfo> waveInfo;
  int currentWaveID = 0;
  int zombiesKilledCount = 0;
  inline static ns::Ref<LevelDetails> _instance;
  ns::Ref<ns::GameObject> startPos;
  std::vector<ns::Ref<ZombieBehaviour>> allZombies;
  int totalTargetWhenLevelStart = 0;
  std::string levelTargetHelp;
  ns::Ref<ns::GameObject> victim;
  bool enableJoyStick = false;

  /// Each zombie calls this once, when it dies.
  void CheckZombieCount();
  /// True when the next kill wins the mission: the last wave is being fought with one entry left.
  bool lastTargetLeft() const;
  /// 1-based number of this level: its place in the level list, else the stored current level + 1.
  int levelNumber() const;
  void ShowTarget();
  void EnableNextWave();

  void onCreate() override;
  void onStart() override;

 private:
  void placeJoystick();
  void registerWave(int index);
  void checkStoredEntries(int index, const WaveInfo& wave, std::size_t stored) const;

  std::vector<ns::Ref<ZombieBehaviour>> zBehaviour;
  ns::Ref<ns::UIText> remainingTargetsText;
};
