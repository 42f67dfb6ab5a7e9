/*
 * Registers the billboard component with its one field, the upright switch.
 */
#include "platform/render/Billboard.h"

#include "platform/core/Register.h"

namespace ns {

NS_REGISTER_COMPONENT(Billboard) { t.field("upright", &Billboard::upright); }

}  // namespace ns
