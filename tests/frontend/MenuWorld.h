#pragma once
// A world with a profile store and the engine services for the menu's components, objects built
// in code, and every static slot of the front end cleared before and after each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frontend/FBShare.h"
#include "frontend/GunSelection.h"
#include "frontend/LoadGameScript.h"
#include "frontend/MainMenu.h"
#include "frontend/MissionSelection.h"
#include "frontend/PageHandler.h"
#include "frontend/SettingsPage.h"
#include "frontend/Store.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/engine/EngineServices.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UIText.h"
#include "promo/AdScript.h"
#include "promo/OrvexXMLReader.h"
#include "support/TestWorld.h"

namespace menutest {

inline void clearFrontEndSlots() {
  PageHandler::instance = nullptr;
  PageHandler::cameFromMenu = false;
  MainMenu::_instance = nullptr;
  Store::instance = nullptr;
  SettingsPage::instance = nullptr;
  GunSelection::_instance = nullptr;
  GunSelection::chosenGun = 0;
  MissionSelection::_instance = nullptr;
  MissionSelection::chosenLevel = 1;
  FBShare::isFbShare = false;
  LoadGameScript::levelName.clear();
  AdScript::_instance = nullptr;
  OrvexXMLReader::mee = nullptr;
}

class MenuWorld : public ::testing::Test {
 protected:
  explicit MenuWorld(std::filesystem::path assets = nstest::fixtures()) : tw(std::move(assets)) {
    clearFrontEndSlots();
    store = &tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
    ns::installEngineServices(tw.world);
  }
  ~MenuWorld() override { clearFrontEndSlots(); }

  /// A live object (under `parent`), active unless asked otherwise.
  ns::GameObject& object(std::string name, ns::GameObject* parent = nullptr, bool active = true) {
    auto obj = tw.world.createDetached(std::move(name));
    obj->setActive(active);
    return tw.world.attach(std::move(obj), parent);
  }
  /// A text object under `parent`, for coin displays and labels.
  ns::UIText& label(ns::GameObject& parent, std::string name = "Label") {
    return object(std::move(name), &parent).addComponent<ns::UIText>();
  }
  /// A detached object with a component of type T to set fields on before attach().
  template <class T>
  std::pair<std::unique_ptr<ns::GameObject>, T*> detached(std::string name) {
    auto obj = tw.world.createDetached(std::move(name));
    T* c = &obj->addComponent<T>();
    return {std::move(obj), c};
  }

  nstest::TestWorld tw;
  ns::KeyValueStore* store = nullptr;
};

}  // namespace menutest
