#pragma once
// Something that plays a run through the input layer, frame by frame: a script or the bot.
#include <string>

#include "Gestures.h"

namespace automation {

class Driver {
 public:
  enum class Status { Running, Finished, Failed };
  virtual ~Driver() = default;
  /// Queues this frame's input (`f.log` tells what the run has seen so far).
  virtual Status frame(Frame& f) = 0;
  /// Lets go of everything held down (the run stops).
  virtual void stop(ns::ScriptedInput& input) = 0;
  /// Why the run failed ("" while it has not).
  const std::string& failure() const { return failure_; }

 protected:
  Status fail(std::string why) {
    failure_ = std::move(why);
    return Status::Failed;
  }

 private:
  std::string failure_;
};

}  // namespace automation
