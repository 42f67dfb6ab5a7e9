/*
 * On creation the level count is read from the game scene, or taken from fallbackCount, and one
 * button is cloned for each number from 1 up. Each copy is placed, numbered, bound and activated,
 * and its image is appended to the mission page, whose openLevels later unlocks by position in
 * that list.
 */
#include "frontend/LevelButtonRow.h"

#include <string>

#include "frontend/MissionSelection.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

void LevelButtonRow::onCreate() {
  if (!buttonTemplate || !missionPage) {
    logError("fields 'buttonTemplate' and 'missionPage' must be set; no level buttons are made");
    return;
  }
  const auto levels = world().scenes().fieldLength(gameScene, "LevelManager", "allLevels");
  if (!levels) logError("the levels of '{}' cannot be counted; laying out {}", gameScene, fallbackCount);
  const int count = levels ? static_cast<int>(*levels) : fallbackCount;
  // The list is rebuilt from empty, since MissionSelection takes entry n - 1 as level n.
  missionPage->levelImages.clear();
  for (int n = 1; n <= count; ++n) makeButton(n, count);
}

void LevelButtonRow::makeButton(int levelNumber, int count) {
  ns::GameObject& button = world().instantiate(*buttonTemplate, buttonTemplate->parent());
  button.setName("Level" + std::to_string(levelNumber));
  const int i = levelNumber - 1;
  const int rows = (count + columns - 1) / columns;
  // A last row that is not full is centred on its own buttons. With 7 levels in 5 columns, level 6
  // has rows 2 and inRow 2, so x is -0.5 * 220 = -110 and y is -0.5 * 150 = -75. columns must not
  // be 0.
  const int inRow = std::min(columns, count - (i / columns) * columns);
  if (auto* rect = button.getComponent<ns::RectTransform>()) {
    const float x = (static_cast<float>(i % columns) - static_cast<float>(inRow - 1) / 2) * spacing.x;
    const float y = (static_cast<float>(rows - 1) / 2 - static_cast<float>(i / columns)) * spacing.y;
    rect->anchoredPosition = rect->anchoredPosition + ns::Vec2(x, y);
  }
  if (auto* click = button.getComponent<ns::UIButton>())
    for (ns::ButtonCall& call : click->onClick) call.arg = levelNumber;
  for (ns::UIText* label : button.getComponentsInChildren<ns::UIText>(true))
    if (label->text == "#") label->text = std::to_string(levelNumber);
  button.setActive(true);
  missionPage->levelImages.emplace_back(button.getComponent<ns::UIImage>());
}

NS_REGISTER_COMPONENT(LevelButtonRow) {
  t.field("buttonTemplate", &LevelButtonRow::buttonTemplate);
  t.field("missionPage", &LevelButtonRow::missionPage);
  t.field("gameScene", &LevelButtonRow::gameScene);
  t.field("columns", &LevelButtonRow::columns);
  t.field("spacing", &LevelButtonRow::spacing);
  t.field("fallbackCount", &LevelButtonRow::fallbackCount);
}
