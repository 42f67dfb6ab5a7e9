#pragma once
// Types the running level's target help text into the HUD's briefing label, one character at a time.
#include <string>

#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"

class TyperWriterEffect : public ns::Component {
 public:
  float delay = 0.1f;               ///< s between characters
  std::string fullText;             ///< the text to type (filled by "Init")
  std::string currentText;          ///< the part typed so far
  ns::Ref<ns::UIText> description;  ///< the label typed into (filled by "Init")

  /// Takes the HUD's label and the level's help text and starts typing.
  void Init();

  void onStart() override;

 private:
  ns::Routine typing();
};
