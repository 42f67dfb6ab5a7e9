#pragma once
// The look camera: touch drags outside the joystick turn the view within zoom-dependent limits,
// smoothed; a captured mouse turns it at once; the field of view glides to a shared target.
#include "platform/ForwardDecls.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ns {
class Input;
}

class CamController : public ns::Component {
 public:
  inline static ns::Ref<CamController> myScript;
  float _minYAngle = -10;
  float _maxYAngle = 30;
  inline static float _targetFieldOfView = 60;
  inline static float speed = 20;
  float rotationY = 0;
  float rotationX = 0;
  ns::Vec3 FinalRotWithLerp{0};
  float extraXVal = 0;
  float extraYVal = 0;
  int _targetZoomVal = 40;
  ns::Ref<ns::UIImage> Btn_Zoom;
  ns::Asset<ns::Sprite> Tex_Zoom1, Tex_Zoom2;
  bool Ignorenow = false;

  void ButtonEventDown(ns::Vec2 Pos);
  void ZoomCamera();
  void ExtraZoom();

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

 private:
  void glideFieldOfView(float dt);
  void look(const ns::Input& input);
  void mouseLook(ns::Vec2 counts);
  ns::Ref<ns::Camera> _targetCamera;
  bool zoomMode = false;
  int Ignorevalue = -1;  ///< finger id of the touch on the joystick, -1 for none
};
