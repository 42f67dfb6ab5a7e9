#pragma once
// The remote configuration reader's slot and the switches other pages read.
#include "platform/core/Component.h"

class OrvexXMLReader : public ns::Component {
 public:
  inline static ns::Ref<OrvexXMLReader> mee;
  int moreGamesIconsActive = 0;
};
