#pragma once
// Plays the steps of a script in order: each begins once its "at" time has come and the step
// before it has finished.
#include <memory>
#include <vector>

#include "Driver.h"
#include "Script.h"

namespace automation {

class ScriptPlayer : public Driver {
 public:
  explicit ScriptPlayer(std::vector<Step> steps) : steps_(std::move(steps)) {}
  Status frame(Frame& f) override;
  void stop(ns::ScriptedInput& input) override;

 private:
  std::unique_ptr<Gesture> gestureFor(const Action& action) const;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::unique_ptr<Gesture> current_;
};

}  // namespace automation
