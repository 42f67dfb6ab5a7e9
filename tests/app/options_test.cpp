// The executable's flags: every usage error is exit code 2 with a message naming the flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Options.h"

namespace {

// Feeds argument lists to parseOptions as a command line would, with a program name in front. The
// result is empty when the program should go on and otherwise holds the exit code: 2 for a usage
// error, 0 for help. The argv pointers refer to the strings of the by-value args, so the name is
// inserted before any pointer is taken, and they stay valid until the call returns.
std::optional<int> parse(std::vector<std::string> args, Options& o) {
  args.insert(args.begin(), "nightscope");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return parseOptions(static_cast<int>(argv.size()), argv.data(), o);
}

TEST(Options, NonFiniteOutOfRangeAndMalformedValuesAreUsageErrors) {
  const std::vector<std::vector<std::string>> bad = {
      {"--fps", "nan"},
      {"--fps", "inf"},
      {"--fps", "0"},
      {"--fps", "1e400"},
      {"--seconds", "nan"},
      {"--seconds", "-inf"},
      {"--seconds", "-1"},
      {"--seconds", "1e9"},
      {"--screenshot-at", "nan"},
      {"--screenshot-at", "inf"},
      {"--frames", "-3"},
      {"--frames", "many"},
      {"--level", "x"},
      {"--missions", "0"},
      {"--log-level", "loud"},
      {"--no-such-flag"},
      {"--fps"},
      {"stray"},
      {"--seconds", "3s"},
      {"--screenshot", "s.png", "--seconds", "2", "--screenshot-at", "3"},
  };
  for (const auto& args : bad) {
    // Fresh options for each list, so nothing parsed from one row reaches the next.
    Options o;
    EXPECT_EQ(parse(args, o), 2) << args.front();
  }
}

TEST(Options, FiniteValuesInRangeAreTaken) {
  Options o;
  // Zero is a valid value for the screenshot time and the frame count, while the table above
  // refuses it for the frame rate.
  EXPECT_EQ(parse({"--fps", "30", "--seconds", "2.5", "--screenshot-at", "0", "--frames", "0"}, o), std::nullopt);
  EXPECT_EQ(o.fps, 30);
  EXPECT_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.screenshotAt, 0);
  EXPECT_EQ(o.frames, 0);
  Options last;
  // The limit is inclusive: 3 against a run of 3 seconds passes, 3 against 2 is refused above.
  EXPECT_EQ(parse({"--screenshot", "s.png", "--seconds", "3", "--screenshot-at", "3"}, last), std::nullopt)
      << "a screenshot at the run's last moment is taken";
  Options help;
  EXPECT_EQ(parse({"--help"}, help), 0);
}

}  // namespace
