/*
 * Decides simulated ad loads by chance and reads the odds from a JSON file. AdSettings::load
 * starts from the defaults and replaces each value that passes its range check; makeSimulatedAds
 * hands the settings and a seed to the back end, which draws from its own generator.
 */
#include <spdlog/spdlog.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/ads/AdBackend.h"

namespace ns {
namespace {

class SimulatedAds final : public AdBackend {
 public:
  SimulatedAds(AdSettings s, std::uint64_t seed) : settings_(s), rng_(seed) {}
  AdFill decide(AdKind) override {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    // Both draws are taken every time, so one setting never shifts the other's sequence.
    const float failure = u(rng_), fill = u(rng_);
    // The failure check comes first, so fillRate applies only to loads that pass it: with
    // failureRate 0.2 and fillRate 0.5, about 0.8 * 0.5 = 40% fill.
    if (failure < settings_.failureRate) return AdFill{false, settings_.loadSeconds, "network error"};
    if (fill >= settings_.fillRate) return AdFill{false, settings_.loadSeconds, "no fill"};
    return AdFill{true, settings_.loadSeconds, {}};
  }

 private:
  AdSettings settings_;
  std::mt19937_64 rng_;
};

void problem(std::vector<std::string>* problems, std::string text) {
  spdlog::warn("{}", text);
  if (problems) problems->push_back(std::move(text));
}

void readNumber(const nlohmann::json& doc, const std::filesystem::path& file, const char* key, float lo, float hi,
                float& out, std::vector<std::string>* problems) {
  if (!doc.contains(key)) return;
  const auto& v = doc.at(key);
  // The type is tested first because reading a string as a double would throw. Both limits are
  // allowed values, and `out` still holds the default here.
  if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi) {
    problem(problems, fmt::format("{}: key \"{}\" must be a number from {} to {}; the default {} is used",
                                  file.string(), key, lo, hi, out));
    return;
  }
  out = v.get<float>();
}

}  // namespace

AdSettings AdSettings::load(const std::filesystem::path& file, std::vector<std::string>* problems) {
  AdSettings s;
  std::ifstream in(file);
  // A file that cannot be opened is not reported as a problem.
  if (!in) return s;
  // With exceptions off, bad JSON comes back as a discarded value, which is tested next.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    problem(problems, fmt::format("{}: not a JSON object; the ad defaults are used", file.string()));
    return s;
  }
  readNumber(doc, file, "fillRate", 0, 1, s.fillRate, problems);
  readNumber(doc, file, "loadSeconds", 0, 600, s.loadSeconds, problems);
  readNumber(doc, file, "failureRate", 0, 1, s.failureRate, problems);
  return s;
}

std::unique_ptr<AdBackend> makeSimulatedAds(AdSettings settings, std::uint64_t seed) {
  return std::make_unique<SimulatedAds>(settings, seed);
}

}  // namespace ns
