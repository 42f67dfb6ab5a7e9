#pragma once
// The more-games pop-up: two pictures that open the configured store pages.
#include <string>

#include "platform/core/Component.h"

class MoreGamesPopUP : public ns::Component {
 public:
  /// "MoreGamesBtn1" / "MoreGamesBtn2" open their page (the pop-up stays), "CloseBtn" closes.
  void OnButtonClick(std::string BtnName);
  void CloseMoreGamesPopup();
  void onEnable() override;
};
