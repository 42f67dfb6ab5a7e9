#include "platform/render/Light.h"

#include "platform/core/Register.h"
#include "platform/core/Transform.h"

namespace ns {

NS_REGISTER_ENUM(LightType, {{"Directional", 0}, {"Point", 1}});

NS_REGISTER_COMPONENT(Light) {
  t.field("lightType", &Light::type);  // "type" names the component in scene files
  t.field("color", &Light::color);
  t.field("intensity", &Light::intensity);
  t.field("range", &Light::range);
}

Vec3 Light::direction() const { return transform().forward(); }

}  // namespace ns
