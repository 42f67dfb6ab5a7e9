#include "frontend/TyperWriterEffect.h"

#include <cstddef>

#include "missions/GameUiManager.h"
#include "missions/LevelDetails.h"
#include "platform/core/Register.h"
#include "platform/ui/UIText.h"

namespace {
// The level's director registers itself when its level object first becomes active; wait for it.
constexpr float kInitDelay = 0.2f;  // s

/// Length in bytes of the first `chars` characters of UTF-8 `s`, so a cut never splits a character.
std::size_t prefixBytes(const std::string& s, std::size_t chars) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < s.size() && n < chars; ++n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

std::size_t characterCount(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

void TyperWriterEffect::onStart() { invoke("Init", kInitDelay); }

void TyperWriterEffect::Init() {
  GameUiManager* hud = GameUiManager::instance.get();
  LevelDetails* level = LevelDetails::_instance.get();
  if (!hud || !hud->targetHelpText) {
    logError("no HUD with a targetHelpText; nothing is typed");
    return;
  }
  if (!level) {
    logError("no running level; nothing is typed");
    return;
  }
  description = hud->targetHelpText;
  fullText = level->levelTargetHelp;
  // Laid out for the whole text from the first letter, so the typed letters stay where they land.
  description->fullText = fullText;
  startRoutine(typing(), "typing");
}

ns::Routine TyperWriterEffect::typing() {
  const std::size_t length = characterCount(fullText);
  for (std::size_t i = 0; i <= length; ++i) {
    currentText = fullText.substr(0, prefixBytes(fullText, i));
    if (description) description->text = currentText;
    co_await ns::waitSeconds(delay);
  }
}

NS_REGISTER_COMPONENT(TyperWriterEffect) {
  t.field("delay", &TyperWriterEffect::delay);
  t.field("fullText", &TyperWriterEffect::fullText);
  t.field("currentText", &TyperWriterEffect::currentText);
  t.field("description", &TyperWriterEffect::description);
  t.op("Init", &TyperWriterEffect::Init);
}
