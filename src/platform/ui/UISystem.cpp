#include "platform/ui/UISystem.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGraphic.h"

namespace ns {
namespace {

void collectRootCanvases(const GameObject& obj, std::vector<Canvas*>& out) {
  if (!obj.activeInHierarchy()) return;
  if (Canvas* c = obj.getComponent<Canvas>(); c && c->enabled()) {
    out.push_back(c);
    return;  // canvases inside it draw as part of it
  }
  for (const auto& ch : obj.children()) collectRootCanvases(*ch, out);
}

// Pre-order is draw order: what comes later is drawn on top.
void collectHits(const GameObject& obj, Vec2 p, bool blocked, std::vector<UIHit>& out) {
  if (!obj.activeInHierarchy()) return;
  for (const CanvasGroup* g : obj.getComponents<CanvasGroup>()) {
    if (!g->enabled()) continue;
    blocked = (g->ignoreParentGroups ? false : blocked) || !g->blocksRaycasts;
  }
  if (!blocked) {
    for (UIGraphic* g : obj.getComponents<UIGraphic>()) {
      if (!g->enabled() || !g->raycastTarget) continue;
      const RectTransform* rt = g->rectTransform();
      if (rt && rectangleContainsScreenPoint(*rt, p)) out.push_back({const_cast<GameObject*>(&obj), g});
    }
  }
  for (const auto& ch : obj.children()) collectHits(*ch, p, blocked, out);
}

}  // namespace

UISystem::UISystem(World& world) : world_(&world) { registerSpriteLoader(world.assets()); }

std::vector<UIHit> UISystem::raycastAll(Vec2 screenPoint) const {
  std::vector<Canvas*> canvases;
  for (const auto& root : world_->roots()) collectRootCanvases(*root, canvases);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<UIHit> hits;
  for (Canvas* c : canvases) collectHits(c->gameObject(), screenPoint, false, hits);
  std::reverse(hits.begin(), hits.end());
  return hits;
}

bool UISystem::isPointerOverUI(int fingerId) const {
  const Input* in = world_->system<Input>();
  if (!in) return false;
  for (const Touch& t : in->touches())
    if (t.fingerId == fingerId) return isPointerOverUI(t.position);
  return false;
}

bool UISystem::isPointerOverUI() const {
  const Input* in = world_->system<Input>();
  if (!in) return false;
  if (in->touchCount() == 0) return isPointerOverUI(in->mousePosition());
  return std::any_of(in->touches().begin(), in->touches().end(),
                     [this](const Touch& t) { return isPointerOverUI(t.position); });
}

Component* UISystem::takerAt(Vec2 p) const {
  const std::vector<UIHit> hits = raycastAll(p);
  if (hits.empty()) return nullptr;
  // Only the top-most graphic decides: an image over a button shields it.
  for (GameObject* o = hits.front().gameObject; o; o = o->parent()) {
    for (const auto& c : o->components())
      if (!c->destroyed() && c->isActiveAndEnabled() && c->takesPointer()) return c.get();
  }
  return nullptr;
}

UISystem::Press* UISystem::press(int fingerId) {
  for (Press& p : presses_)
    if (p.fingerId == fingerId) return &p;
  return nullptr;
}

Component* UISystem::pressTarget(int fingerId) const {
  for (const Press& p : presses_)
    if (p.fingerId == fingerId) return p.target.get();
  return nullptr;
}

void UISystem::beginFrame(World& world, float) {
  std::vector<Canvas*> canvases;
  for (const auto& root : world.roots()) collectRootCanvases(*root, canvases);
  for (Canvas* c : canvases) c->apply();
  for (RectTransform* rt : world.findObjectsOfType<RectTransform>()) rt->sync();
  dispatch(world);
}

void UISystem::dispatch(World& world) {
  const Input* in = world.system<Input>();
  if (!in) return;
  // A press whose finger is no longer reported (multi-touch switched off) just ends.
  std::erase_if(presses_, [in](const Press& p) {
    return std::none_of(in->touches().begin(), in->touches().end(),
                        [&p](const Touch& t) { return t.fingerId == p.fingerId; });
  });
  for (const Touch& t : in->touches()) {
    PointerEvent e{.pointerId = t.fingerId, .position = t.position, .delta = Vec2(0), .pressPosition = t.position};
    if (t.phase == TouchPhase::Began) {
      if (press(t.fingerId)) continue;
      Component* c = takerAt(t.position);
      if (!c) continue;
      presses_.push_back({t.fingerId, Ref<Component>(c), t.position, t.position});
      c->onPointerDown(e);
      continue;
    }
    Press* p = press(t.fingerId);
    if (!p) continue;
    Component* target = p->target.get();
    e.pressPosition = p->pressPosition;
    e.delta = t.position - p->lastPosition;
    p->lastPosition = t.position;
    if (t.phase == TouchPhase::Moved && target && target->isActiveAndEnabled()) target->onDrag(e);
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) continue;
    presses_.erase(presses_.begin() + (p - presses_.data()));
    if (!target) continue;
    target->onPointerUp(e);
    auto* button = dynamic_cast<UIButton*>(target);
    if (button && t.phase == TouchPhase::Ended && takerAt(t.position) == button) button->click();
  }
}

void UISystem::trackFade(UIGraphic& g) {
  for (const Ref<UIGraphic>& r : fades_)
    if (r.get() == &g) return;
  fades_.emplace_back(g);
}

void UISystem::animate(World& world, float dt) {
  const float realDt = world.time().unscaledDeltaTime;
  std::erase_if(fades_, [&](const Ref<UIGraphic>& r) { return !r || !r->advanceFade(dt, realDt); });
}

}  // namespace ns
