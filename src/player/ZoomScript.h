#pragma once
// The zoom slider of the look camera.
#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

class ZoomScript : public ns::Component {
 public:
  inline static ns::Ref<ZoomScript> myScript;
  ns::Ref<ns::GameObject> SliderObj;  ///< knob; its position is in viewport coordinates
  float Height_Min = 0.2f;
  float Height_Max = 0.6f;
  bool Touch_Enable = false;
  int ZoomValue = 0;

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

 private:
  float Height_Total = 0.4f;
  ns::Vec2 Pos_Touch{0};
};
