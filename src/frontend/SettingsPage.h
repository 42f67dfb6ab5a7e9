#pragma once
// The settings page: its coin display and the sound switch (not stored: sound is full again at the
// next start and whenever the page is created anew).
#include "platform/core/Component.h"
#include "platform/ui/UIText.h"

class SettingsPage : public ns::Component {
 public:
  inline static ns::Ref<SettingsPage> instance;
  ns::Ref<ns::UIText> soundTxt;  ///< the sound button's label
  ns::Ref<ns::UIText> coinsText;
  int count = 0;  ///< 0: sound on, 1: sound off

  /// The sound button: silences everything or restores full volume.
  void Sound();
  void UpdateCoinsText();

  void onCreate() override;
  void onEnable() override { UpdateCoinsText(); }
};
