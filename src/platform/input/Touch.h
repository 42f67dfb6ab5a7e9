#pragma once
// One finger on the screen as the game sees it in a frame.
#include "platform/core/Math.h"

namespace ns {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;       ///< stable while the finger is down; the mouse is finger 0
  Vec2 position{0};       ///< screen pixels, origin bottom-left
  Vec2 deltaPosition{0};  ///< pixels moved since the last frame (0 in the frame it began)
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace ns
