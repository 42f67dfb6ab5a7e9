/*
 * Registers the image's enum names and fields, so scene data can set them by name.
 */
#include "platform/ui/UIImage.h"

#include "platform/core/Register.h"
#include "platform/ui/UiFieldCodecs.h"

namespace ns {

// These numbers must follow the enumerator order in the header; reordering one side alone would
// make names select the wrong value.
NS_REGISTER_ENUM(ImageType, {{"Simple", 0}, {"Filled", 1}});
NS_REGISTER_ENUM(FillMethod, {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});

NS_REGISTER_COMPONENT(UIImage) {
  // This and raycastTarget are inherited from UIGraphic but listed here.
  t.field("color", &UIImage::color);
  t.field("raycastTarget", &UIImage::raycastTarget);
  t.field("sprite", &UIImage::sprite);
  t.field("imageType", &UIImage::imageType);
  t.field("fillMethod", &UIImage::fillMethod);
  t.field("fillOrigin", &UIImage::fillOrigin);
  t.field("fillClockwise", &UIImage::fillClockwise);
  t.field("fillAmount", &UIImage::fillAmount);
}

}  // namespace ns
