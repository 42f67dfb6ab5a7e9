#pragma once
// Marks its object, when created, to survive every later scene load (the start-up scene's root).
#include "platform/core/Component.h"

class KeepAcrossScenes : public ns::Component {
 public:
  void onCreate() override;
};
