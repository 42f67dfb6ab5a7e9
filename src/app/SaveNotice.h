#pragma once
// Tells the player on screen while the profile cannot be saved: one line across the top of the
// screen, over every page, for as long as the store keeps its values in memory only (the reason
// is in the log). It goes away by itself once a write reaches the file again.
#include "platform/core/Ref.h"
#include "platform/core/System.h"
#include "platform/ui/UIText.h"

class SaveNotice : public ns::System {
 public:
  void animate(ns::World& world, float dt) override;
  /// The line while it is shown, else null.
  const ns::UIText* shown() const;

 private:
  ns::UIText& make(ns::World& world);
  ns::Ref<ns::UIText> text_;
};
