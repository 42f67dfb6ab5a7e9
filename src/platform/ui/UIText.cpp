/*
 * Names the text label's fields and alignments for registration, so that scene data can refer to
 * them by name.
 */
#include "platform/ui/UIText.h"

#include "platform/core/Register.h"

namespace ns {

// The numbers follow the enum's declaration order, three to a row from the top: MiddleRight is 5,
// row 1 and column 2.
NS_REGISTER_ENUM(TextAnchor, {{"UpperLeft", 0},
                              {"UpperCenter", 1},
                              {"UpperRight", 2},
                              {"MiddleLeft", 3},
                              {"MiddleCenter", 4},
                              {"MiddleRight", 5},
                              {"LowerLeft", 6},
                              {"LowerCenter", 7},
                              {"LowerRight", 8}});

NS_REGISTER_COMPONENT(UIText) {
  t.field("color", &UIText::color);
  t.field("raycastTarget", &UIText::raycastTarget);
  t.field("text", &UIText::text);
  t.field("fontSize", &UIText::fontSize);
  t.field("alignment", &UIText::alignment);
  t.field("fullText", &UIText::fullText);
}

}  // namespace ns
