#pragma once
// The free-gift panel: coins for liking the maker's page, sharing the game and subscribing to the
// maker's channel (each once per installation, recorded in the profile), and for watching a video.
#include <string>

#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class GiftHandler : public ns::Component {
 public:
  inline static ns::Ref<GiftHandler> _instance;
  ns::Ref<ns::GameObject> popup;
  /// Each has a button and, as its first child, the mark shown once the action is claimed.
  ns::Ref<ns::GameObject> fbLike, share, Subscribe;
  int fbLikeCoins = 1000;
  int fbShareCoins = 1000;
  int subscribeCoins = 1000;
  ns::Ref<ns::UIText> likeText, shareText, subscribeText, videoText;

  /// The handler of every button of the panel; each passes its own name.
  void Gifts(std::string name);
  /// Slides the inner panel in.
  void OpenGiftPopUp();
  /// The reward step of a claim: pays `adcoins` to the balance.
  void AdCoins(int adcoins);

  void onEnable() override;
  void onStart() override;

 private:
  void refreshClaims();
  /// Records the claim under `key`; pays `coins` only when it was not claimed before.
  void claim(const std::string& key, int coins);
};
