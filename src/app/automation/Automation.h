#pragma once
// Drives a run without a person: a script of timed steps, or a bot that plays missions, both
// through the input layer only; and the JSON report written at exit.
#include <memory>
#include <string>

namespace ns {
class World;
}

struct AutomationOptions {
  std::string scriptFile;  ///< --script FILE (JSON array of steps)
  bool autoplay = false;   ///< --autoplay
  int missions = 1;        ///< --missions N (with --autoplay)
  std::string reportFile;  ///< --report FILE
};

class Automation {
 public:
  /// nullptr with `error` set when the options are unusable (a bad script file names the step).
  static std::unique_ptr<Automation> create(const AutomationOptions& options, std::string& error);
  virtual ~Automation() = default;
  /// Called every frame before world.step(), with the run's unscaled time since start (s).
  virtual void beforeFrame(ns::World& world, double runTime) = 0;
  /// A quit step ran, the script ended, a step failed, or autoplay finished its missions.
  virtual bool done() const = 0;
  /// 0, or 3 when a step could not be carried out.
  virtual int exitCode() const = 0;
  /// The message of a failed step ("" when none failed).
  virtual const std::string& failure() const = 0;
  /// Writes the report when one was asked for (replacing the file whole); false, with a message on
  /// stderr and in the log, when it cannot be written.
  virtual bool writeReport(ns::World& world, double runTime, long frames) const = 0;
};
