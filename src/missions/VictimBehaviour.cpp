#include "missions/VictimBehaviour.h"

#include <array>

#include "missions/GameController.h"
#include "missions/GameUiManager.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace {
constexpr float kResultDelay = 2;   // s between the bar running out and the result page
constexpr float kLineInterval = 2;  // s each speech line shows
// Twenty bites of 5 must empty a full bar even though 0.05 has no exact float.
constexpr float kEmptyBelow = 1e-5f;
const std::array<const char*, 3> kLines = {"Please save me!", "Help.", "Save me!"};
}  // namespace

void VictimBehaviour::onCreate() { _instance = this; }

void VictimBehaviour::onStart() { startRoutine(speech(), "speech"); }

ns::Routine VictimBehaviour::speech() {
  for (;;) {
    for (const char* line : kLines) {
      co_await ns::waitSeconds(kLineInterval);
      if (helpTxt) helpTxt->text = line;
    }
  }
}

void VictimBehaviour::ApplyDamage(float amount) {
  if (!healthBarFiller) {
    logError("healthBarFiller is not set; damage {} is not applied", amount);
    return;
  }
  healthBarFiller->fillAmount = healthBarFiller->fillAmount - amount / 100;
  if (healthBarFiller->fillAmount >= kEmptyBelow) return;
  healthBarFiller->fillAmount = 0;
  if (!dead_) die();
  GameController::endMission(world(), false, "The civilian died");
  if (GameUiManager::instance) {
    GameUiManager::instance->invoke("ShowResultPage", kResultDelay);
  } else {
    logError("the civilian is lost but there is no HUD to show the result page");
  }
}

// She falls and falls silent: her calls for help stop and their line goes.
void VictimBehaviour::die() {
  dead_ = true;
  stopRoutines("speech");
  if (helpTxt) helpTxt->gameObject().setActive(false);
  auto* clips = gameObject().getComponent<ns::ClipPlayer>();
  if (!clips || !clips->play(deathClip)) logError("no clip '{}' on the civilian; she dies standing", deathClip);
}

NS_REGISTER_COMPONENT(VictimBehaviour) {
  t.field("healthBarFiller", &VictimBehaviour::healthBarFiller);
  t.field("helpTxt", &VictimBehaviour::helpTxt);
  t.field("deathClip", &VictimBehaviour::deathClip);
  t.op("ApplyDamage", &VictimBehaviour::ApplyDamage);
}
