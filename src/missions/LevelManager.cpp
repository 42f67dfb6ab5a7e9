/*
 * Makes the scene's list of level roots reachable through a static reference.
 */
#include "missions/LevelManager.h"

#include "platform/core/Register.h"

void LevelManager::onCreate() { _instance = this; }

NS_REGISTER_COMPONENT(LevelManager) { t.field("allLevels", &LevelManager::allLevels); }
