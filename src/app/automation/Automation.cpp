/*
 * Builds a runner around one driver, either the script player or the bot, or around none, in which
 * case it only logs. Before each frame the runner updates its log and then hands the driver the
 * world, the scripted input and that log. The driver's status decides when the run is done, and
 * the exit code and message kept then also go into the report.
 */
#include "Automation.h"

#include <spdlog/spdlog.h>

#include <iostream>

#include "Autoplay.h"
#include "RunLog.h"
#include "ScriptPlayer.h"
#include "platform/core/Files.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"

namespace {

using automation::Driver;

constexpr int kStepFailed = 3;

class Runner final : public Automation {
 public:
  Runner(AutomationOptions options, std::unique_ptr<Driver> driver)
      : options_(std::move(options)), driver_(std::move(driver)) {}

  void beforeFrame(ns::World& world, double runTime) override {
    // Comes before the early return, so the report also covers runs without a driver and frames
    // after the end. It also comes before the driver, which reads this log: the bot learns there
    // that a mission has ended.
    log_.observe(world, runTime);
    if (done_ || !driver_) return;
    auto* input = world.system<ns::Input>();
    ns::ScriptedInput* scripted = input ? input->scripted() : nullptr;
    // Without a scripted back end the first driven frame ends the run with code 3. There is no
    // input to pass to stop(), so the driver is not stopped.
    if (!scripted) {
      finish(kStepFailed, "scripts and autoplay drive the scripted input back end; run with --headless");
      return;
    }
    automation::Frame f{world, *scripted, runTime, log_};
    switch (driver_->frame(f)) {
      case Driver::Status::Running:
        return;
      case Driver::Status::Finished:
        // Lets the driver lift fingers it still holds down. This has to happen now, because once
        // done_ is set the driver is not called again.
        driver_->stop(*scripted);
        finish(0, "");
        return;
      case Driver::Status::Failed:
        driver_->stop(*scripted);
        finish(kStepFailed, driver_->failure());
        return;
    }
  }

  bool done() const override { return done_; }
  int exitCode() const override { return exitCode_; }
  const std::string& failure() const override { return failure_; }

  bool writeReport(ns::World& world, double runTime, long frames) const override {
    // No report asked for counts as success.
    if (options_.reportFile.empty()) return true;
    const auto report = log_.report(world, runTime, frames, automationJson());
    // Texts come from files and the store: a stray invalid byte is replaced, never fatal.
    const std::string text = report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string why;
    if (!ns::writeFileAtomic(options_.reportFile, text, why)) {
      spdlog::error("the report {} {}", options_.reportFile, why);
      std::cerr << "nightscope: the report " << options_.reportFile << " " << why << "\n";
      return false;
    }
    return true;
  }

 private:
  // Runs at most once, since beforeFrame returns early when done_ is set; the first outcome
  // therefore stands.
  void finish(int code, std::string why) {
    done_ = true;
    exitCode_ = code;
    failure_ = std::move(why);
    if (code != 0) spdlog::error("automation failed: {}", failure_);
  }

  automation::RunLog::Json automationJson() const {
    automation::RunLog::Json a = automation::RunLog::Json::object();
    a["mode"] = !options_.scriptFile.empty() ? "script" : options_.autoplay ? "autoplay" : "none";
    if (options_.autoplay) a["missions"] = options_.missions;
    a["exitCode"] = exitCode_;
    a["failure"] = failure_;
    return a;
  }

  AutomationOptions options_;
  std::unique_ptr<Driver> driver_;
  automation::RunLog log_;
  bool done_ = false;
  int exitCode_ = 0;
  std::string failure_;
};

}  // namespace

// With neither a script nor autoplay the result is still a runner, not null. The mission count is
// checked in every mode, so 0 is refused even for a script.
std::unique_ptr<Automation> Automation::create(const AutomationOptions& options, std::string& error) {
  if (!options.scriptFile.empty() && options.autoplay) {
    error = "--script and --autoplay cannot be used together";
    return nullptr;
  }
  if (options.missions < 1) {
    error = "--missions must be at least 1";
    return nullptr;
  }
  std::unique_ptr<Driver> driver;
  if (!options.scriptFile.empty()) {
    auto steps = automation::loadScript(options.scriptFile, error);
    if (!steps) return nullptr;
    driver = std::make_unique<automation::ScriptPlayer>(std::move(*steps));
  } else if (options.autoplay) {
    driver = std::make_unique<automation::Autoplay>(options.missions);
  }
  return std::make_unique<Runner>(options, std::move(driver));
}
