#pragma once
// UTF-8 checks for text that comes from outside (store rows, files) before it reaches JSON or the screen.
#include <string_view>

namespace ns {

/// True when `s` is well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(std::string_view s);

}  // namespace ns
