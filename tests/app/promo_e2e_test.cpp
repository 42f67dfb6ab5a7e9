// The promotion layer in the whole program: the development configuration server on 127.0.0.1 as
// a child process, the game started from the start-up scene against it (headless and in a window
// under Xvfb), the report's events, and screenshots of the menu ad, the exit pop-up, the free-gift
// panel, an interstitial and the ad test scene under build/test-artifacts/promo/.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "AppProcess.h"
#include "support/TempPath.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

/// nightscope-config-server serving assets/promo on a port of its own for the life of the object.
struct ConfigServer {
  pid_t pid = -1;
  int port = 0;
  explicit ConfigServer(int wantedPort) : port(wantedPort) {
    std::string exe = NS_CONFIG_SERVER_EXE, flag = "--port", value = std::to_string(port);
    char* argv[] = {exe.data(), flag.data(), value.data(), nullptr};
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, exe.c_str(), &io, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&io);
    // Ready once it answers.
    for (int i = 0; i < 100 && nstest::runCommand("curl -sf -o /dev/null " + url()).exitCode != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  ~ConfigServer() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/AdsetupXML.xml"; }
};

int freePort() { return 20000 + (::getpid() % 20000); }

fs::path artifacts() {
  const fs::path dir = fs::path(NS_ARTIFACTS_DIR) / "promo";
  fs::create_directories(dir);
  return dir;
}

bool haveXvfbRun() { return nstest::runCommand("command -v xvfb-run").exitCode == 0; }

json readJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in, nullptr, false);
}

std::vector<std::string> eventNames(const json& report) {
  std::vector<std::string> out;
  for (const auto& e : report["events"]) out.push_back(e["event"]);
  return out;
}

bool has(const std::vector<std::string>& v, const std::string& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

// A headless start against the server: the document is read and stored, the menu opens 3 s later
// with the downloaded menu ad 1.2 s after that, the script closes it and opens the free-gift panel.
TEST(PromoEndToEnd, AHeadlessStartReadsTheServedDocumentAndShowsTheMenuAd) {
  ConfigServer server(freePort());
  ASSERT_GT(server.pid, 0);
  const fs::path dir = nstest::tempPath("promo-e2e");
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "steps.json") << R"([{"at": 0, "wait": "scene", "scene": "MenuScene", "seconds": 20},
      {"at": 0, "popup": "menuad", "answer": "no", "seconds": 5},
      {"at": 0, "tap_op": "CommonClickEvents.FreeGift"},
      {"at": 0, "popup": "freegift", "answer": "no", "seconds": 2},
      {"at": 0, "quit": true}])";
  const auto r = nstest::runCommand(nstest::appExe() + " --headless --config-url " + server.url() + " --profile-dir " +
                                    (dir / "profile").string() + " --script " + (dir / "steps.json").string() +
                                    " --report " + (dir / "report.json").string() + " --seconds 30");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const json report = readJson(dir / "report.json");
  ASSERT_FALSE(report.is_discarded()) << r.output;
  const auto events = eventNames(report);
  EXPECT_TRUE(has(events, "config_read")) << report["events"].dump();
  EXPECT_TRUE(has(events, "ad_shown")) << "the menu ad";
  EXPECT_TRUE(has(events, "popup_opened")) << "the free-gift panel";
  std::ifstream stored(dir / "profile" / "AdsetupXML.xml");
  std::string text((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("127.0.0.1:" + std::to_string(server.port)), std::string::npos) << "the stored copy";
  fs::remove_all(dir);
}

struct Shot {
  const char* name;
  const char* scene;  // "" for the start-up scene
  const char* steps;  // the script
  double at;          // s of the screenshot
};

// Each screen of the promotion layer drawn in a window, as a person would see it.
TEST(PromoEndToEnd, TheScreensAreDrawnInAWindow) {
  if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is missing (scripts/setup installs xvfb and xauth)";
  ConfigServer server(freePort() + 1);
  ASSERT_GT(server.pid, 0);
  const Shot shots[] = {
      {"menu_ad.png", "", R"([{"at": 7, "quit": true}])", 5.5},
      {"exit_popup.png", "",
       R"([{"at": 0, "popup": "menuad", "answer": "no", "seconds": 8}, {"at": 5.5, "back": true}, {"at": 8, "quit": true}])",
       6.5},
      {"free_gift.png", "",
       R"([{"at": 0, "popup": "menuad", "answer": "no", "seconds": 8}, {"at": 5.5, "tap_op": "CommonClickEvents.FreeGift"},
           {"at": 8, "quit": true}])",
       6.5},
      {"interstitial.png", "AdTest",
       R"([{"at": 0, "popup": "menuad", "answer": "no", "seconds": 8}, {"at": 0, "tap_op": "AdsetupDummyUI.OpenInGame"},
           {"at": 6.5, "tap_op": "AdsetupMenu.ShowAdmobInterstial"}, {"at": 7, "ad": "close"}, {"at": 10, "quit": true}])",
       7.5},
      {"ad_test.png", "AdTest",
       R"([{"at": 0, "popup": "menuad", "answer": "no", "seconds": 8}, {"at": 0, "tap_op": "AdsetupDummyUI.ShowLevelCompletePage"},
           {"at": 7, "quit": true}])",
       6},
  };
  for (const Shot& s : shots) {
    const fs::path dir = nstest::tempPath(std::string("promo-shot-") + s.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "steps.json") << s.steps;
    const fs::path png = artifacts() / s.name;
    fs::remove(png);
    const std::string scene = *s.scene ? std::string(" --scene ") + s.scene : std::string();
    const auto r = nstest::runCommand("env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 1280x720x24' " +
                                      nstest::appExe() + " --mute --config-url " + server.url() + scene + " --script " +
                                      (dir / "steps.json").string() + " --profile-dir " + (dir / "profile").string() +
                                      " --screenshot " + png.string() + " --screenshot-at " + std::to_string(s.at));
    EXPECT_EQ(r.exitCode, 0) << s.name << "\n" << r.output;
    ASSERT_TRUE(fs::exists(png)) << s.name << "\n" << r.output;
    EXPECT_GT(fs::file_size(png), 10000u) << s.name;
    fs::remove_all(dir);
  }
}

}  // namespace
