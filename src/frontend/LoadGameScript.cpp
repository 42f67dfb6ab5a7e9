/*
 * onStart resets the display and times LoadNextScene, which runs a coroutine that starts the load
 * with the scene switch held back. Meanwhile onUpdate feeds the progress to FollowProgress, and
 * once that agrees it releases the switch and stops polling. The coroutine waits for the load to
 * end and acts further only on failure.
 */
#include "frontend/LoadGameScript.h"

#include "platform/core/Register.h"
#include "platform/core/World.h"

namespace {
constexpr float kSwitchAt = 0.85f;  // the held-back load reports 0.9 once the scene is built
constexpr float kFirstDelay = 2;    // s before the load starts
}  // namespace

void LoadGameScript::onStart() {
  ChangeScene = false;
  if (_loadingText) _loadingText->text = "0 %";
  if (progressBar) progressBar->fillAmount = 0;
  invoke("LoadNextScene", kFirstDelay);
}

void LoadGameScript::LoadNextScene() { startRoutine(loadLEvelTest(), "loadLEvelTest"); }

ns::Routine LoadGameScript::loadLEvelTest() {
  if (levelName.empty()) co_return;
  _async = world().scenes().loadAsync(levelName);
  if (!_async) co_return;
  // Set before the first wait, so the new scene cannot switch in until onUpdate permits it.
  _async->allowSceneActivation = false;
  co_await ns::waitDone(_async);
  if (!_async->failed()) co_return;
  showFailure(_async->error());
  co_await ns::waitSeconds(kBackToMenu);
  world().scenes().load("MenuScene");
}

void LoadGameScript::showFailure(const std::string& why) {
  // Logged ahead of the test below, so a screen without failureText still leaves a trace.
  logError("the mission could not be loaded; back to the menu in {} s", kBackToMenu);
  if (!failureText) return;
  // The first of the reasons fits the screen; the log has them all.
  const std::size_t end = why.find('\n');
  // A reason made of the lines "a" and "b" shows as "a (and more: see the log)".
  const std::string first = end == std::string::npos ? why : why.substr(0, end) + " (and more: see the log)";
  failureText->text = "The mission could not be loaded:\n" + first;
  failureText->gameObject().setActive(true);
}

void LoadGameScript::onUpdate() {
  // _async is empty during the first delay and stays so when levelName is empty.
  if (ChangeScene || !_async) return;
  if (FollowProgress(_async->progress())) _async->allowSceneActivation = true;
}

bool LoadGameScript::FollowProgress(float progress) {
  const bool allow = progress >= kSwitchAt;
  if (allow) ChangeScene = true;
  // Truncated towards zero: 0.849 shows 84.
  if (_loadingText) _loadingText->text = std::to_string(static_cast<int>(progress * 100)) + " %";
  if (progressBar) progressBar->fillAmount = progress;
  return allow;
}

NS_REGISTER_COMPONENT(LoadGameScript) {
  t.field("ChangeScene", &LoadGameScript::ChangeScene);
  t.field("_loadingText", &LoadGameScript::_loadingText);
  t.field("progressBar", &LoadGameScript::progressBar);
  t.field("failureText", &LoadGameScript::failureText);
  t.op("LoadNextScene", &LoadGameScript::LoadNextScene);
}
