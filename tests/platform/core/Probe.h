/*
 * Records lifecycle hooks and operation calls as text in one shared journal, so a test can check
 * their order across several objects. Each entry takes the label as it is at that moment; a hook
 * that runs before the label is set leaves an empty prefix.
 */
#pragma once
// Test components that record their hooks into a shared journal.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace nstest {

/// The journal of hook calls: "label:hook".
std::vector<std::string>& journal();

class Probe : public ns::Component {
 public:
  std::string label;
  ns::Ref<ns::GameObject> target;
  ns::Ref<Probe> peer;
  std::vector<ns::Ref<ns::GameObject>> items;
  int count = 0;
  float speed = 1;
  int pings = 0;
  std::string lastArg;

  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onStart() override { note("start"); }
  // Counted and not noted, since an entry per frame would bury the other hooks.
  void onUpdate() override { ++updates; }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  void Ping() {
    ++pings;
    note("ping");
  }
  void Say(std::string s) {
    lastArg = s;
    note("say " + s);
  }
  int updates = 0;

 private:
  void note(const std::string& hook) { journal().push_back(label + ":" + hook); }
};

}  // namespace nstest
