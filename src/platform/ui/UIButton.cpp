/*
 * Runs a button's bindings when it is clicked and resolves each one from text to an operation on a
 * target object. click() tests interactability once, then passes the bindings to runButtonCall()
 * in order and calls the code listeners last. A binding that cannot be resolved is logged and
 * skipped, so the ones after it still run.
 */
#include "platform/ui/UIButton.h"

#include "platform/core/Register.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiFieldCodecs.h"

namespace ns {
namespace {

// Walks the base chain, so a binding that names a base type also matches components derived from
// it. Types are compared by address.
bool isOfType(const TypeInfo& t, const TypeInfo& wanted) {
  for (const TypeInfo* i = &t; i; i = i->base)
    if (i == &wanted) return true;
  return false;
}

}  // namespace

bool UIButton::isInteractable() const { return interactable && canvasGroupState(gameObject()).interactable; }

void UIButton::click() {
  if (!isInteractable()) return;
  // Bindings may change this button (deactivate its page); run from a copy of the list.
  const std::vector<ButtonCall> calls = onClick;
  // Copied for the same reason: a listener that calls addListener() could reallocate the vector
  // being iterated.
  const auto listeners = listeners_;
  for (std::size_t i = 0; i < calls.size(); ++i) runButtonCall(calls[i], *this, "onClick", i);
  for (const auto& l : listeners) l();
}

void runButtonCall(const ButtonCall& b, const Component& reporter, std::string_view list, std::size_t index) {
  GameObject* target = b.target.get();
  if (!target) {
    reporter.logError("{}[{}] '{}': the target object is missing", list, index, b.call);
    return;
  }
  // Splits at the last dot, so "A.B.Run" gives type "A.B" and operation "Run". A missing dot, or
  // an empty part on either side such as ".Run" or "A.", is rejected.
  const auto dot = b.call.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == b.call.size()) {
    reporter.logError("{}[{}]: call '{}' is not \"ComponentType.Operation\"", list, index, b.call);
    return;
  }
  const std::string typeName = b.call.substr(0, dot);
  const std::string opName = b.call.substr(dot + 1);
  // Handled before the registry lookup because the operation acts on the object itself, not on one
  // of its components.
  if (typeName == "GameObject") {
    if (opName == "SetActive")
      target->setActive(opArgAs<bool>(b.arg));
    else
      reporter.logError("{}[{}]: GameObject has no operation '{}'", list, index, opName);
    return;
  }
  const TypeInfo* type = TypeRegistry::instance().byName(typeName);
  if (!type) {
    reporter.logError("{}[{}]: unknown component type '{}'", list, index, typeName);
    return;
  }
  for (const auto& c : target->components()) {
    // The first live match takes the call and ends the search; further components of that type on
    // the object are not called.
    if (c->destroyed() || !isOfType(c->typeInfo(), *type)) continue;
    c->call(opName, b.arg);
    return;
  }
  reporter.logError("{}[{}]: object '{}' has no {}", list, index, target->name(), typeName);
}

NS_REGISTER_RECORD(ButtonCall) {
  t.field("target", &ButtonCall::target);
  t.field("call", &ButtonCall::call);
  t.field("arg", &ButtonCall::arg);
}

NS_REGISTER_COMPONENT(UIButton) {
  t.field("interactable", &UIButton::interactable);
  t.field("onClick", &UIButton::onClick);
  t.op("Click", &UIButton::click);
}

}  // namespace ns
