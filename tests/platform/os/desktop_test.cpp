/*
 * Exercises the desktop service at two levels. With a recording back end in place, the tests feed
 * in addresses and compare what the service returns with what reached the back end, so a refused
 * address must leave no trace there. With the real xdg back end, a script put first on PATH stands
 * in for the launcher and writes down what it was given, which the test then reads back from a
 * temporary directory.
 */
#include "platform/os/Desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/os/RecordingDesktop.h"
#include "support/TempPath.h"

namespace {

struct PageCase {
  const char* url;
  const char* page;  // "" when refused
};

TEST(Desktop, OpensOnlyWebPagesAndTheStoreSchemeAsItsWebPage) {
  auto backend = std::make_unique<ns::RecordingDesktop>();
  // The reference is taken before the move, since desktop owns the back end from then on; it stays
  // usable only as long as desktop lives.
  ns::RecordingDesktop& rec = *backend;
  ns::Desktop desktop(std::move(backend));
  desktop.storePage = "https://store.example/app?id=";
  const PageCase cases[] = {
      {"https://example.org/game", "https://example.org/game"},
      {"HTTP://example.org/", "HTTP://example.org/"},
      {"market://details?id=com.maker.game_2", "https://store.example/app?id=com.maker.game_2"},
      {"market://details?id=a;rm -rf", ""},
      {"market://search?q=x", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"mailto:someone@example.org", ""},
      {"https://", ""},
      {"https://example.org/a b", ""},
      {"https://example.org/\nsecond", ""},
      {"", ""},
      {"-https://example.org", ""},
  };
  std::vector<std::string> expected;
  for (const PageCase& c : cases) {
    EXPECT_EQ(desktop.webPageFor(c.url), c.page) << c.url;
    // openUrl must succeed exactly when a page is expected: an empty page string starts with the
    // terminating zero, so the comparison gives false.
    EXPECT_EQ(desktop.openUrl(c.url), *c.page != 0) << c.url;
    if (*c.page) expected.emplace_back(c.page);
  }
  EXPECT_EQ(rec.opened, expected);
}

TEST(Desktop, ClipboardAndQuitGoThroughTheBackEnd) {
  auto backend = std::make_unique<ns::RecordingDesktop>();
  ns::RecordingDesktop& rec = *backend;
  ns::Desktop desktop(std::move(backend));
  std::vector<std::string> told;
  desktop.onOpened = [&](const std::string& u) { told.push_back(u); };
  desktop.copyText("Link");
  EXPECT_EQ(desktop.clipboardText(), "Link");
  EXPECT_FALSE(desktop.quitRequested());
  desktop.quit();
  EXPECT_TRUE(desktop.quitRequested());
  EXPECT_EQ(rec.quits, 1);
  desktop.openUrl("https://example.org");
  // The ftp address is refused, so the callback must have run once, for the https one.
  desktop.openUrl("ftp://example.org");
  EXPECT_EQ(told, std::vector<std::string>{"https://example.org"});
}

// A stand-in xdg-open on PATH writes its arguments to a file: the address must arrive as one
// argument, unchanged, with no shell having read it.
TEST(XdgDesktop, HandsTheAddressOverAsOneArgumentWithoutAShell) {
  const auto dir = nstest::tempPath("xdg");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto out = dir / "args";
  const auto marker = dir / "shell-ran";
  {
    std::ofstream script(dir / "xdg-open");
    // printf repeats its format for each value, so one argument "u" gives "1|u|", while an address
    // split in two would start with "2|".
    script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out.string() << "'\n";
  }
  ::chmod((dir / "xdg-open").c_str(), 0755);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

  ns::Desktop desktop(ns::makeXdgDesktop());
  // ${IFS} stands in for a blank, which the address check refuses; a shell reading this would run
  // touch and create the marker.
  const std::string url = "https://example.org/?q=$(touch${IFS}" + marker.string() + ")&x=`id`;echo";
  EXPECT_TRUE(desktop.openUrl(url));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::string args;
  // The launched script may finish after openUrl returns, so its output file is polled for up to
  // five seconds.
  while (std::chrono::steady_clock::now() < until) {
    std::ifstream in(out);
    std::ostringstream s;
    s << in.rdbuf();
    args = s.str();
    if (!args.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(args, "1|" + url + "|");
  EXPECT_FALSE(std::filesystem::exists(marker));
  std::filesystem::remove_all(dir);
}

}  // namespace
