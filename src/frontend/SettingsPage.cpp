/*
 * Switches the listener volume between 1 and 0, with count as the state, and redraws the coins
 * each time the page is enabled.
 */
#include "frontend/SettingsPage.h"

#include "frontend/CoinsText.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"

void SettingsPage::onCreate() {
  instance = this;
  count = 0;
}

void SettingsPage::Sound() {
  auto* audio = world().system<ns::AudioSystem>();
  // count is the state before the click; a value other than 0 or 1 changes nothing.
  if (count == 0) {
    if (soundTxt) soundTxt->text = "SOUND OFF";
    if (audio) audio->setListenerVolume(0);
    count = 1;
  } else if (count == 1) {
    if (soundTxt) soundTxt->text = "SOUND ON";
    if (audio) audio->setListenerVolume(1);
    count = 0;
  }
}

void SettingsPage::UpdateCoinsText() { showCoins(world(), coinsText); }

NS_REGISTER_COMPONENT(SettingsPage) {
  t.field("soundTxt", &SettingsPage::soundTxt);
  t.field("coinsText", &SettingsPage::coinsText);
  t.field("count", &SettingsPage::count);
  t.op("Sound", &SettingsPage::Sound);
  t.op("UpdateCoinsText", &SettingsPage::UpdateCoinsText);
}
