#pragma once
// The loading screen: two seconds after it starts it loads the scene the mission page named, in the
// background, shows the progress as a percentage (and on a bar) and lets the switch happen once
// the progress has reached 0.85.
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

  /// The timed call that starts the load.
  void LoadNextScene();
  /// One frame's look at a load at `progress` (0..1): the label, the bar, and whether to switch now.
  bool FollowProgress(float progress);

  void onStart() override;
  void onUpdate() override;

 private:
  ns::Routine loadLEvelTest();
};
