/*
 * Waits startAfter seconds through a delayed call by name, then starts one scale tween whose
 * pingPong loop type keeps it going, so the component needs no frame step.
 */
#include "frontend/Pingpong.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/tween/Tween.h"

void Pingpong::onStart() { invoke("PingPongAnim", startAfter); }

void Pingpong::PingPongAnim() {
  ns::tween::scaleTo(gameObject(),
                     {{"x", x}, {"y", y}, {"time", time}, {"easetype", "easeInElastic"}, {"looptype", "pingPong"}});
}

NS_REGISTER_COMPONENT(Pingpong) {
  t.field("x", &Pingpong::x);
  t.field("y", &Pingpong::y);
  t.field("time", &Pingpong::time);
  t.field("startAfter", &Pingpong::startAfter);
  t.op("PingPongAnim", &Pingpong::PingPongAnim);
}
