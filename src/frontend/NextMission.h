#pragma once
// The result page's "Retry" and "Next": the same level again, or the next open one, through the
// loading screen, with the gun just played. Put it on the result page after ResultPage, so the
// unlock of a won mission has happened when the page shows whether a next level is open.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class NextMission : public ns::Component {
 public:
  ns::Ref<ns::GameObject> nextButton;  ///< shown only when the level after the one played is open

  void Retry();
  void Next();

  void onEnable() override;

 private:
  /// The level being played (1-based, the active level object of the level container), or 0.
  int playedLevel() const;
  /// The level after the one played when it exists and is open, or 0.
  int nextOpenLevel() const;
  void start(int level);
};
