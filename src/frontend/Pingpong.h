#pragma once
// An endless scale pulse that starts a while after the object first starts.
#include "platform/core/Component.h"

class Pingpong : public ns::Component {
 public:
  float x = 0.8f;        ///< target scale on the x axis
  float y = 0.8f;        ///< target scale on the y axis
  float time = 0.5f;     ///< s of one half of the pulse
  float startAfter = 1;  ///< s from first start to the pulse

  void PingPongAnim();

  void onStart() override;
};
