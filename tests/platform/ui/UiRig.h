#pragma once
// A world with scripted input and the UI service, and a canvas at 1280x720 to build on.
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UISystem.h"
#include "support/TestWorld.h"

namespace uitest {

struct UiRig {
  nstest::TestWorld tw{nstest::fixtures() / "ui"};
  ns::World& world = tw.world;
  ns::Input& input = world.addSystem(std::make_unique<ns::Input>());
  ns::UISystem& ui = world.addSystem(std::make_unique<ns::UISystem>(world));
  ns::ScriptedInput& script = *input.scripted();
  ns::GameObject& canvas = makeCanvas();

  ns::GameObject& makeCanvas() {
    ns::GameObject& c = world.createObject("Canvas");
    c.addComponent<ns::Canvas>();
    return c;
  }
  /// A child rectangle anchored at its parent's centre, with an image unless asked otherwise.
  ns::GameObject& box(ns::GameObject& parent, std::string name, ns::Vec2 anchored, ns::Vec2 size,
                      ns::Vec2 pivot = ns::Vec2(0.5f), bool image = true) {
    ns::GameObject& o = world.createObject(std::move(name), &parent);
    auto& rt = o.addComponent<ns::RectTransform>();
    rt.anchoredPosition = anchored;
    rt.sizeDelta = size;
    rt.pivot = pivot;
    rt.sync();
    if (image) o.addComponent<ns::UIImage>();
    return o;
  }
  void frame(int n = 1) { tw.frames(n); }
};

}  // namespace uitest
