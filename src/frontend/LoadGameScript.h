#pragma once
// The loading screen: two seconds after it starts it loads the scene the mission page named, in the
// background, shows the progress as a percentage (and on a bar) and lets the switch happen once
// the progress has reached 0.85. A load that fails (a scene file with an error, a name the build
// list lacks) leaves the percentage where it was, shows why, and goes back to the menu a few
// seconds later, so the player is never left on a screen that cannot end.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

class LoadGameScript : public ns::Component {
 public:
  /// The scene to load; "" when the program starts (then nothing is loaded).
  inline static std::string levelName;

  std::shared_ptr<ns::SceneLoad> _async;  ///< the running load; none until it starts
  bool ChangeScene = false;               ///< the switch has been allowed
  ns::Ref<ns::UIText> _loadingText;       ///< the percentage label
  ns::Ref<ns::UIImage> progressBar;       ///< a filled image that follows the same progress (optional)
  ns::Ref<ns::UIText> failureText;        ///< shown with the reason when the load fails (optional)

  /// s from a failed load to the menu's load
  static constexpr float kBackToMenu = 5;

  /// The timed call that starts the load.
  void LoadNextScene();
  /// One frame's look at a load at `progress` (0..1): the label, the bar, and whether to switch now.
  bool FollowProgress(float progress);

  void onStart() override;
  void onUpdate() override;

 private:
  ns::Routine loadLEvelTest();
  void showFailure(const std::string& why);
};
