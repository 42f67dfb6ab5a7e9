#pragma once
// The container of every level root of the game scene.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class LevelManager : public ns::Component {
 public:
  inline static ns::Ref<LevelManager> _instance;
  /// Level roots; index i is level number i + 1.
  std::vector<ns::Ref<ns::GameObject>> allLevels;

  void onCreate() override;
};
