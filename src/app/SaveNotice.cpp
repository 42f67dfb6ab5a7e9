/*
 * Each frame compares whether the store can save with whether the line is active, and switches the
 * line only when the two differ. The canvas and text are built at the first failure and reused
 * through text_ afterwards.
 */
#include "SaveNotice.h"

#include "platform/core/World.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace {
// Above every page the game has.
constexpr int kTopmost = 10000;
}  // namespace

void SaveNotice::animate(ns::World& world, float) {
  const auto* store = world.system<ns::KeyValueStore>();
  const bool problem = store && !store->canSave();
  // Once the text exists this no longer returns early, so a later good save can hide it.
  if (!text_ && !problem) return;
  ns::UIText& text = text_ ? *text_ : make(world);
  if (text.gameObject().activeSelf() != problem) text.gameObject().setActive(problem);
}

const ns::UIText* SaveNotice::shown() const {
  return text_ && text_->gameObject().activeInHierarchy() ? text_.get() : nullptr;
}

ns::UIText& SaveNotice::make(ns::World& world) {
  ns::GameObject& root = world.createObject("SaveNotice");
  // Scene loads must not destroy the root, since text_ is made once and kept.
  root.keepAcrossScenes();
  root.addComponent<ns::Canvas>().sortingOrder = kTopmost;
  root.addComponent<ns::RectTransform>();
  ns::GameObject& line = world.createObject("Text", &root);
  auto& rt = line.addComponent<ns::RectTransform>();
  // Anchors and pivot sit on the top edge, so offset -12 and height 40 cover 12 to 52 units below
  // it at full width.
  rt.anchorMin = {0, 1};
  rt.anchorMax = {1, 1};
  rt.pivot = {0.5f, 1};
  rt.anchoredPosition = {0, -12};
  rt.sizeDelta = {0, 40};
  rt.sync();
  auto& text = line.addComponent<ns::UIText>();
  text.text = "Your progress cannot be saved right now";
  text.fontSize = 26;
  text.alignment = ns::TextAnchor::UpperCenter;
  text.color = {1.0f, 0.85f, 0.3f, 1.0f};
  text_ = ns::Ref<ns::UIText>(&text);
  return text;
}
