/*
 * Registers itself as instance on creation and redraws its coin label each time the page is
 * enabled.
 */
#pragma once
// The store page: its coin display.
#include "platform/core/Component.h"
#include "platform/ui/UIText.h"

class Store : public ns::Component {
 public:
  inline static ns::Ref<Store> instance;
  ns::Ref<ns::UIText> coinsText;

  void UpdateCoinsText();
  void onCreate() override { instance = this; }
  void onEnable() override { UpdateCoinsText(); }
};
