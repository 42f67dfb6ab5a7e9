#include "platform/ui/UISystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace ns {
namespace {

// Canvases inside an enabled canvas draw as part of it.
bool underAnotherCanvas(const Canvas& c) {
  for (const GameObject* o = c.gameObject().parent(); o; o = o->parent())
    if (const Canvas* up = o->getComponent<Canvas>(); up && up->enabled()) return true;
  return false;
}

// The UI components of one object, found in one pass. The graphics sit in a small inline list, so
// the walk allocates nothing for the usual one or two per object.
struct Parts {
  const RectTransform* rect = nullptr;
  bool canvas = false;
  bool blocked = false;
  std::array<UIGraphic*, 4> inlineGraphics{};
  std::size_t graphicCount = 0;
  std::vector<UIGraphic*> moreGraphics;  // past the inline ones (rare)

  void add(UIGraphic* g) {
    if (graphicCount < inlineGraphics.size())
      inlineGraphics[graphicCount] = g;
    else
      moreGraphics.push_back(g);
    ++graphicCount;
  }
  template <class F>
  void forEachGraphic(F&& f) const {
    const std::size_t n = std::min(graphicCount, inlineGraphics.size());
    for (std::size_t i = 0; i < n; ++i) f(inlineGraphics[i]);
    for (UIGraphic* g : moreGraphics) f(g);
  }
};

enum Kind : int { kOther, kRect, kGroup, kGraphic, kCanvas };

Kind kindOf(const Component& c) {
  if (dynamic_cast<const RectTransform*>(&c)) return kRect;
  if (dynamic_cast<const CanvasGroup*>(&c)) return kGroup;
  if (dynamic_cast<const Canvas*>(&c)) return kCanvas;
  if (dynamic_cast<const UIGraphic*>(&c)) return kGraphic;
  return kOther;
}

// What each component type is to the walk, decided once per type: the walk runs per touch per
// frame, and a cast or a type name comparison per component and question dominated its cost.
Kind cachedKind(const Component& c, UISystem::KindCache& cache) {
  const void* type = &typeid(c);
  for (const auto& [t, k] : cache)
    if (t == type) return static_cast<Kind>(k);
  const Kind k = kindOf(c);
  cache.emplace_back(type, k);
  return k;
}

Parts partsOf(const GameObject& obj, bool blockedAbove, UISystem::KindCache& cache) {
  Parts p;
  p.blocked = blockedAbove;
  for (const auto& c : obj.components()) {
    if (c->destroyed()) continue;
    switch (cachedKind(*c, cache)) {
      case kRect:
        if (!p.rect) p.rect = static_cast<const RectTransform*>(c.get());
        break;
      case kGroup: {
        const auto* g = static_cast<const CanvasGroup*>(c.get());
        if (g->enabled()) p.blocked = (g->ignoreParentGroups ? false : p.blocked) || !g->blocksRaycasts;
        break;
      }
      case kGraphic:
        p.add(static_cast<UIGraphic*>(c.get()));
        break;
      case kCanvas:
        p.canvas = true;
        break;
      case kOther:
        break;
    }
  }
  return p;
}

// One object of a canvas walk: its world matrix (canvas units to pixels) and its layout rectangle.
struct Visit {
  const GameObject& obj;
  const Parts& parts;
  const glm::mat4& world;
  const Rect& rect;
};

// Walks an active subtree in draw order (pre-order: what comes later lies on top), placing every
// layout on the way so that each rectangle is computed once per walk.
template <class F>
void walk(const GameObject& obj, const glm::mat4& parentWorld, const Rect& parentRect, const Rect& canvasRect,
          bool blocked, UISystem::KindCache& kinds, F& visit) {
  if (!obj.activeInHierarchy()) return;
  const Parts parts = partsOf(obj, blocked, kinds);
  const Rect rect = !parts.rect    ? canvasRect
                    : parts.canvas ? parts.rect->placeIn(parentRect)
                                   : parts.rect->layOut(parentRect);
  const glm::mat4 world = parentWorld * obj.transform().localMatrix();
  visit(Visit{obj, parts, world, rect});
  for (const auto& ch : obj.children()) walk(*ch, world, rect, canvasRect, parts.blocked, kinds, visit);
}

template <class F>
void walkCanvas(Canvas& c, UISystem::KindCache& kinds, F& visit) {
  c.apply();
  const GameObject& root = c.gameObject();
  const Rect rect = c.rect();
  const glm::mat4 world = root.transform().localToWorldMatrix();
  const Parts parts = partsOf(root, false, kinds);
  visit(Visit{root, parts, world, rect});
  for (const auto& ch : root.children()) walk(*ch, world, rect, rect, parts.blocked, kinds, visit);
}

// `p` in the plane of the z = 0 rectangle drawn with `world`; false when it is scaled to nothing.
bool toLocal(const glm::mat4& world, Vec2 p, Vec2& out) {
  const glm::mat3 m(Vec3(world[0].x, world[0].y, 0), Vec3(world[1].x, world[1].y, 0), Vec3(world[3].x, world[3].y, 1));
  if (std::abs(glm::determinant(m)) < 1e-12f) return false;
  out = Vec2(glm::inverse(m) * Vec3(p, 1));
  return true;
}

std::vector<Canvas*> rootCanvases(const World& world) {
  // The type index finds the few canvases without walking the whole object tree every frame.
  std::vector<Canvas*> canvases = world.findObjectsOfType<Canvas>();
  std::erase_if(canvases, [](const Canvas* c) { return underAnotherCanvas(*c); });
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return canvases;
}

}  // namespace

UISystem::UISystem(World& world) : world_(&world) { registerSpriteLoader(world.assets()); }

std::vector<UIHit> UISystem::raycastAll(Vec2 screenPoint) const {
  std::vector<UIHit> hits;
  auto visit = [&](const Visit& v) {
    if (v.parts.blocked || !v.parts.rect) return;
    Vec2 local;
    bool inside = false, computed = false;
    v.parts.forEachGraphic([&](UIGraphic* g) {
      if (!g->enabled() || !g->raycastTarget) return;
      if (!computed) inside = toLocal(v.world, screenPoint, local) && v.rect.contains(local);
      computed = true;
      if (inside) hits.push_back({const_cast<GameObject*>(&v.obj), g});
    });
  };
  for (Canvas* c : rootCanvases(*world_)) walkCanvas(*c, kinds_, visit);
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
  // Only the top-most graphic decides: an image over a button shields it.
  GameObject* top = hits.empty() ? (picker_ ? picker_(p) : nullptr) : hits.front().gameObject;
  for (GameObject* o = top; o; o = o->parent()) {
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
  auto place = [](const Visit&) {};  // the walk itself places every layout
  for (Canvas* c : rootCanvases(world)) walkCanvas(*c, kinds_, place);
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
