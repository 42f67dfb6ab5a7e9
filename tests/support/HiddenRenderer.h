#pragma once
// The renderer of the drawing tests: a hidden window of the given size, added to a test world with
// the overlay's system, fog off and the given clear colour.
#include <memory>

#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UISystem.h"

namespace nstest {

/// The renderer added to `world`, or null when no OpenGL 3.3 context can be made here (the test
/// then skips).
inline ns::RenderSystem* addHiddenRenderer(ns::World& world, int width, int height, ns::Color clear) {
  ns::WindowSettings s;
  s.width = width;
  s.height = height;
  s.hidden = true;
  s.vsync = false;
  auto r = ns::RenderSystem::create(s);
  if (!r) return nullptr;
  world.addSystem(std::make_unique<ns::UISystem>(world));
  ns::RenderSystem* render = &world.addSystem(std::move(r));
  world.renderSettings().clearColor = clear;
  world.renderSettings().fog = false;
  return render;
}

}  // namespace nstest
