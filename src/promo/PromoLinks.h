#pragma once
// Opening the promotion layer's pages through the desktop bridge.
#include <optional>
#include <string>

namespace ns {
class Component;
}

/// Opens `url` through the desktop bridge of `from`'s world; an absent address or bridge is logged
/// by `from` and nothing opens.
void openPromoPage(const ns::Component& from, const std::optional<std::string>& url, const char* what);
