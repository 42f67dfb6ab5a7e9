/*
 * Turns on one of two marks per hit and hides both again when a timer of showTime seconds runs
 * out.
 */
#include "missions/HitMarker.h"

#include "platform/core/Register.h"

NS_REGISTER_COMPONENT(HitMarker) {
  t.field("marker", &HitMarker::marker);
  t.field("headMarker", &HitMarker::headMarker);
  t.field("showTime", &HitMarker::showTime);
  t.op("HideMarkers", &HitMarker::HideMarkers);
}

void HitMarker::onCreate() { instance = this; }

void HitMarker::onStart() { HideMarkers(); }

void HitMarker::Show(bool head) {
  if (marker) marker->setActive(!head);
  if (headMarker) headMarker->setActive(head);
  // Drops the timer of an earlier hit. Otherwise, at 0.18 s, a second hit 0.1 s after the first
  // would stay visible for only 0.08 s.
  cancelInvoke("HideMarkers");
  invoke("HideMarkers", showTime);
}

void HitMarker::HideMarkers() {
  if (marker) marker->setActive(false);
  if (headMarker) headMarker->setActive(false);
}
