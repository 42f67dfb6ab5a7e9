#pragma once
// The more-games icons of a page: hidden when the configuration switches them off; each takes its
// downloaded picture once, when created.
#include <string>

#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"

class MoreGamesIcon : public ns::Component {
 public:
  inline static ns::Ref<MoreGamesIcon> instance;
  ns::Ref<ns::UIImage> mgIconImg_1, mgIconImg_2;

  /// "MoreGamesIcon1" / "MoreGamesIcon2" open their page.
  void OnButtonClick(std::string BtnName);
  void onCreate() override;
};
