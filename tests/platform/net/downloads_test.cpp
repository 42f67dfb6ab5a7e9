/*
 * Drives ns::Downloads through its handles, mostly against a real HTTP server on the loopback
 * interface and once against a scripted back end that needs no network. A request returns a handle
 * at once, and the handle turns done during a later beginFrame, so each test has to pump frames
 * itself, directly or through the fixture's wait(). The refusals are checked by parts of their
 * error text, and the limits from both sides.
 */
#include "platform/net/Downloads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "LocalServer.h"
#include "platform/net/ScriptedNet.h"
#include "platform/ui/Sprite.h"
#include "support/TestWorld.h"

namespace {

using nettest::LocalServer;

std::string fileBytes(const std::filesystem::path& p) {
  // Binary mode matters for pictures: a platform that translates line ends would change their
  // bytes.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A PNG header claiming `side` x `side` pixels and no pixel data at all: refusing it from the header
// is the only way to get the size error (decoding would fail on the missing data instead).
std::string pngHeaderOnly(std::uint32_t side) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  auto be32 = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<char>((v >> s) & 0xff));
  };
  // Length of the header data that follows the name: two 4-byte sides and 5 more bytes make 13.
  be32(13);
  png += "IHDR";
  be32(side);
  be32(side);
  // The explicit length keeps the zero bytes; without it the string would end after the second
  // byte.
  png += std::string("\x08\x06\x00\x00\x00", 5);
  be32(0);  // checksum, not read by the header probe
  return png;
}

// Members are destroyed in reverse order, so `downloads` goes first, while the server it may still
// be talking to is up.
struct DownloadsTest : ::testing::Test {
  LocalServer server;
  nstest::TestWorld tw;
  ns::Downloads downloads;  // the curl back end

  void SetUp() override {
    auto& h = server.http;
    h.Get("/doc.xml", [](const auto&, auto& res) { res.set_content("<OrvexGames/>", "text/xml"); });
    h.Get("/big.xml", [](const auto&, auto& res) {
      res.set_content(std::string(ns::DownloadLimits::kTextBytes + 1, 'x'), "text/xml");
    });
    h.Get("/exact.xml", [](const auto&, auto& res) {
      res.set_content(std::string(ns::DownloadLimits::kTextBytes, 'x'), "text/xml");
    });
    h.Get("/pic.png", [](const auto&, auto& res) {
      res.set_content(fileBytes(nstest::gameAssets() / "ui" / "disc.png"), "image/png");
    });
    h.Get("/huge.png", [](const auto&, auto& res) { res.set_content(pngHeaderOnly(4096), "image/png"); });
    h.Get("/junk.png", [](const auto&, auto& res) { res.set_content("not a picture", "image/png"); });
    h.Get("/missing", [](const auto&, auto& res) { res.status = 404; });
    h.Get("/to-ftp", [](const auto&, auto& res) { res.set_redirect("ftp://127.0.0.1/doc.xml"); });
    h.Get("/to-file", [](const auto&, auto& res) { res.set_redirect("file:///etc/hostname"); });
    // /hop/N redirects N more times, then serves the document.
    h.Get(R"(/hop/(\d+))", [](const httplib::Request& req, auto& res) {
      // Even /hop/0 answers with a redirect, so /hop/N costs N + 1 of them: /hop/2 goes to /hop/1,
      // /hop/0 and /doc.xml, three in all.
      const int n = std::stoi(req.matches[1]);
      res.set_redirect(n == 0 ? "/doc.xml" : "/hop/" + std::to_string(n - 1));
    });
    // Returns once the server is running, so url() has its port from here on.
    server.start();
  }

  // Pumps frames until the handle is done or 8 seconds have passed. After a timeout it returns the
  // unfinished handle, so callers must still check the result.
  ns::DownloadHandle wait(ns::DownloadHandle d) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!d->isDone() && std::chrono::steady_clock::now() < until) {
      downloads.beginFrame(tw.world, 1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return d;
  }
};

TEST_F(DownloadsTest, TextArrivesOneFrameLaterAtTheEarliest) {
  auto d = downloads.getText(server.url("/doc.xml"));
  // No frame has run since the request, so this holds however quickly the server answers.
  EXPECT_FALSE(d->isDone());
  wait(d);
  ASSERT_TRUE(d->ok()) << d->error();
  EXPECT_EQ(d->text(), "<OrvexGames/>");
  EXPECT_EQ(d->status(), 200);
  EXPECT_EQ(downloads.inFlight(), 0u);
}

TEST_F(DownloadsTest, PictureIsDecodedIntoASprite) {
  auto d = wait(downloads.getPicture(server.url("/pic.png")));
  ASSERT_TRUE(d->ok()) << d->error();
  ASSERT_TRUE(d->sprite());
  const auto disc = ns::Sprite::load(nstest::gameAssets() / "ui" / "disc.png");
  EXPECT_EQ(d->sprite()->width(), disc->width());
  // The same file decoded from disk is the reference, so equal pixels show that the transfer
  // changed nothing.
  EXPECT_EQ(d->sprite()->pixels(), disc->pixels());
}

struct Refusal {
  const char* path;
  bool picture;
  const char* reason;  // part of the error
};

TEST_F(DownloadsTest, LimitsAndErrorsFailWithAReason) {
  const Refusal cases[] = {
      {"/big.xml", false, "larger than 65536 bytes"}, {"/huge.png", true, "4096x4096"},
      {"/junk.png", true, "not a picture"},           {"/missing", false, "HTTP status 404"},
      {"/to-ftp", false, "not http or https"},        {"/to-file", false, "not http or https"},
      {"/hop/3", false, "more than 3 redirects"},  // four redirects in all
  };
  for (const Refusal& c : cases) {
    auto d = wait(c.picture ? downloads.getPicture(server.url(c.path)) : downloads.getText(server.url(c.path)));
    ASSERT_TRUE(d->isDone()) << c.path;
    EXPECT_FALSE(d->ok()) << c.path;
    EXPECT_NE(d->error().find(c.reason), std::string::npos) << c.path << ": " << d->error();
    // After a redirect this is the address first asked for: the target of /to-ftp does not contain
    // that path.
    EXPECT_NE(d->error().find(c.path), std::string::npos) << "the error names the address: " << d->error();
    EXPECT_FALSE(d->sprite());
    EXPECT_TRUE(d->text().empty());
  }
}

TEST_F(DownloadsTest, ThreeRedirectsAndAFullSizeDocumentAreAccepted) {
  auto hops = wait(downloads.getText(server.url("/hop/2")));
  EXPECT_TRUE(hops->ok()) << hops->error();
  EXPECT_EQ(hops->text(), "<OrvexGames/>");
  auto exact = wait(downloads.getText(server.url("/exact.xml")));
  EXPECT_TRUE(exact->ok()) << exact->error();
}

TEST_F(DownloadsTest, AddressesOfOtherSchemesAreRefusedWithoutATransfer) {
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/doc.xml", "", "http://", "gopher://x", "doc.xml"}) {
    auto d = downloads.getText(url);
    EXPECT_FALSE(d->isDone()) << "a refusal also finishes in the next frame";
    // Nothing was started, which is why a single beginFrame without any waiting is enough below.
    EXPECT_EQ(downloads.inFlight(), 0u) << url;
    downloads.beginFrame(tw.world, 0);
    EXPECT_TRUE(d->isDone()) << url;
    EXPECT_NE(d->error().find("only http and https"), std::string::npos) << d->error();
  }
  // The scheme is matched without regard to case.
  EXPECT_TRUE(ns::Downloads::isWebAddress("HTTPS://127.0.0.1/x"));
}

TEST_F(DownloadsTest, OfflineReadsUnreachable) {
  EXPECT_TRUE(downloads.reachable()) << "the loopback interface counts as a route";
  downloads.setOffline(true);
  EXPECT_FALSE(downloads.reachable());
}

TEST(ScriptedNet, AnswersAfterItsFramesAndHoldsTheSameLimits) {
  auto backend = std::make_unique<ns::ScriptedNet>();
  // Taken before the move below: ownership passes to `downloads`, but the object stays where it
  // is, so `net` is valid as long as `downloads` lives.
  ns::ScriptedNet& net = *backend;
  net.serve("http://cfg/doc.xml", "<OrvexGames/>", 3);
  net.serve("http://cfg/big.xml", std::string(ns::DownloadLimits::kTextBytes + 1, 'x'));
  net.serveFolder(nstest::gameAssets() / "ui");
  nstest::TestWorld tw;
  ns::Downloads downloads(std::move(backend));
  auto doc = downloads.getText("http://cfg/doc.xml");
  auto big = downloads.getText("http://cfg/big.xml");
  // Host, folder and query differ from anything registered; the file name disc.png is what leads
  // to the served folder.
  auto pic = downloads.getPicture("https://cdn/anything/disc.png?v=2");
  auto none = downloads.getText("http://cfg/unknown");
  for (int frame = 1; frame <= 3; ++frame) {
    downloads.beginFrame(tw.world, 0);
    // The delay of 3 counts beginFrame calls: not done after the first and second, done after the
    // third.
    EXPECT_EQ(doc->isDone(), frame == 3) << frame;
  }
  EXPECT_EQ(doc->text(), "<OrvexGames/>");
  EXPECT_NE(big->error().find("larger than"), std::string::npos);
  EXPECT_TRUE(pic->sprite());
  EXPECT_FALSE(none->ok());
  // The unknown address is recorded as well, although it failed.
  EXPECT_EQ(net.requested().size(), 4u);
}

}  // namespace
