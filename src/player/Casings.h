#pragma once
// Shell casings thrown from a rifle's ejection port: up to ten copies are made, then the first one
// that has hidden itself is thrown again.
#include <vector>

#include "platform/core/GameObject.h"

namespace ns {
class Component;
}

/// Throws one casing of `shell` from `shellPos`, growing `pool` up to its limit or reusing an inactive
/// entry; logs through `owner` when a field is missing. A full pool with every casing in the air skips.
void ejectCasing(const ns::Component& owner, const ns::Ref<ns::GameObject>& shell,
                 const ns::Ref<ns::GameObject>& shellPos, std::vector<ns::Ref<ns::GameObject>>& pool);
