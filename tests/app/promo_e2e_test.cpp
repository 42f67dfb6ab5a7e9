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
#include "platform/store/KeyValueStore.h"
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

std::vector<json> eventsOf(const json& report, const std::string& type) {
  std::vector<json> out;
  for (const json& e : report["events"])
    if (e["event"] == type) out.push_back(e);
  return out;
}

// The script of a player who closes the menu ad, takes the automatic rifle on the gun page, plays
// level 9 from the mission page and wins it, then closes the interstitial, answers the share and
// rate pop-ups and watches a rewarded video on the result page. Each step waits for what it needs
// (a scene, a pop-up, an ad, the outcome), never for a time of the clock; the only pauses are an
// unbound key held while the briefing panel slides in, while play begins and while the share pop-up
// closes.
json levelNineScript() {
  const json pause = {{"at", 0}, {"key", "F9"}, {"seconds", 1.5}};
  json steps = json::array({
      {{"at", 0}, {"wait", "scene"}, {"scene", "MenuScene"}, {"seconds", 30}},
      {{"at", 0}, {"popup", "menuad"}, {"answer", "no"}, {"seconds", 15}},
      {{"at", 0}, {"tap_op", "PageHandler.Upgrade_Open"}},
  });
  for (int i = 0; i < 4; ++i) steps.push_back({{"at", 0}, {"tap_op", "GunSelection.NextClicked"}});
  steps.push_back({{"at", 0}, {"tap_op", "GunSelection.SelectClick"}});
  steps.push_back({{"at", 0}, {"tap_op", "MissionSelection.LevelSelected"}, {"arg", 9}});
  steps.push_back({{"at", 0}, {"wait", "scene"}, {"scene", "GameScene"}, {"seconds", 30}});
  steps.push_back(pause);
  steps.push_back({{"at", 0}, {"tap_op", "GameUiManager.StartTheGame"}});
  steps.push_back(pause);
  steps.push_back({{"at", 0}, {"tap_op", "GameUiManager.CheckZoomstatus"}});
  // Over twice the aims and bursts 17 runners need: once all are down an aim finds no one and ends.
  for (int i = 0; i < 40; ++i) {
    steps.push_back({{"at", 0}, {"aim", "body"}, {"seconds", 5}, {"optional", true}});
    steps.push_back({{"at", 0}, {"key", "F"}, {"seconds", 0.25}});
  }
  steps.push_back({{"at", 0}, {"wait", "outcome"}, {"seconds", 10}});
  steps.push_back({{"at", 0}, {"ad", "close"}});
  steps.push_back({{"at", 0}, {"popup", "rate"}, {"answer", "no"}});  // the share pop-up opens once it has gone
  steps.push_back({{"at", 0}, {"popup", "share"}, {"answer", "no"}});
  steps.push_back({{"at", 0}, {"key", "F9"}, {"seconds", 0.5}});  // its backdrop shrinks away
  steps.push_back({{"at", 0}, {"tap_op", "CommonClickEvents.WatchVideoBtn"}});
  steps.push_back({{"at", 0}, {"ad", "watch"}});
  steps.push_back({{"at", 0}, {"quit", true}});
  return steps;
}

// The whole promotion path of a won mission against the development server, headless: start-up with
// the menu ad, level 9 (named in both of the served document's level lists) won with the automatic
// rifle, both pop-ups (one after the other), the interstitial after the document's LC_Delay and a rewarded video that
// pays 1000 on the result page, each step in the report's events and in that order.
TEST(PromoEndToEnd, LevelNineWonShowsBothPopUpsTheInterstitialAndPaysTheResultPageVideo) {
  ConfigServer server(freePort() + 2);
  ASSERT_GT(server.pid, 0);
  const fs::path dir = nstest::tempPath("promo-level-9");
  fs::remove_all(dir);
  fs::create_directories(dir / "profile");
  {
    // Nine levels open and the automatic rifle owned, as after a player's earlier missions.
    ns::KeyValueStore store(dir / "profile" / "profile.db");
    store.setInt("isLevelUnlocked", 9);
    store.setString("vehicleBought", "1000100000");
  }
  std::ofstream(dir / "steps.json") << levelNineScript().dump();
  const auto r =
      nstest::runCommand(nstest::appExe() + " --headless --seed 1 --config-url " + server.url() + " --profile-dir " +
                         (dir / "profile").string() + " --script " + (dir / "steps.json").string() + " --report " +
                         (dir / "report.json").string() + " --seconds 600 --log-level warn");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const json report = readJson(dir / "report.json");
  ASSERT_FALSE(report.is_discarded()) << r.output;
  const std::string all = report["events"].dump();

  ASSERT_EQ(eventsOf(report, "config_read").size(), 1u) << all;
  const auto won = eventsOf(report, "mission_won");
  ASSERT_EQ(won.size(), 1u) << all;
  EXPECT_EQ(won[0]["level"], 9);
  EXPECT_EQ(report["missions"][0]["gun"], 5);
  EXPECT_EQ(report["missions"][0]["kills"], report["missions"][0]["targets"]);
  const double wonAt = won[0]["time"].get<double>();

  // The rate pop-up as the result page opens and the share pop-up after the rate one was answered
  // and had shrunk away (never both at once); the interstitial LC_Delay (2 s of game time) after
  // the result page, and before it only the menu ad, before the mission.
  const auto popups = eventsOf(report, "popup_opened");
  ASSERT_EQ(popups.size(), 2u) << all;
  EXPECT_EQ(popups[0]["popup"], "rate");
  EXPECT_EQ(popups[1]["popup"], "share");
  const double resultAt = popups[0]["time"].get<double>();
  EXPECT_GE(resultAt, wonAt);
  EXPECT_GT(popups[1]["time"].get<double>(), resultAt + 0.3) << all;
  const auto ads = eventsOf(report, "ad_shown");
  std::vector<std::string> kinds;
  for (const json& a : ads) kinds.push_back(a["kind"]);
  ASSERT_EQ(kinds, (std::vector<std::string>{"menu", "interstitial", "rewarded"})) << all;
  EXPECT_LT(ads[0]["time"].get<double>(), wonAt);
  EXPECT_NEAR(ads[1]["time"].get<double>() - resultAt, 2.0, 0.05) << all;

  // The video watched to the end on the result page pays 1000, once.
  const auto paid = eventsOf(report, "reward_paid");
  ASSERT_EQ(paid.size(), 1u) << all;
  EXPECT_EQ(paid[0]["amount"], 1000);
  EXPECT_GT(paid[0]["time"].get<double>(), ads[2]["time"].get<double>());
  const auto coins = eventsOf(report, "coins_added");
  ASSERT_FALSE(coins.empty());
  EXPECT_EQ(coins.back()["amount"], 1000);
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
