#pragma once
// Keeps the scope picture over the whole window on any window shape: the picture fills the
// window's height at its own proportions (the lens stays round), and its `bars` (black images on
// either side) close what a window wider than the picture leaves open. The bars show and hide
// with the picture.
#include <vector>

#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"

class ScopeMask : public ns::Component {
 public:
  std::vector<ns::Ref<ns::UIImage>> bars;

  void onLateUpdate() override;
};
