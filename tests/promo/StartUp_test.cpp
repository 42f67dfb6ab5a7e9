// The start-up with the configuration document: offline, the menu ad with its picture in time and
// late, the switches that count as off, the stored copy over two starts, and bad documents.
#include <gtest/gtest.h>

#include "PromoRig.h"

using promotest::PromoRig;

namespace {

TEST(ConfiguredStartUp, OfflineReachesTheMenuAtOnceWithoutAnyPicture) {
  PromoRig r;
  r.net->fail(promotest::kDocUrl, "could not resolve host");
  r.start();
  EXPECT_TRUE(r.loadingPage->activeSelf());
  r.until([&] { return r.documentRead(); });
  r.tw.frames(1);  // the scene switch happens at the end of the hand-over's frame
  EXPECT_EQ(r.scene(), "PromoMenu");
  EXPECT_FALSE(r.loadingPage->activeSelf());
  EXPECT_FALSE(r.menuAd->activeSelf());
  EXPECT_EQ(r.net->requested().size(), 1u) << "no picture download starts";
  EXPECT_EQ(r.reader->MenuAdActive, 0);
  EXPECT_FALSE(r.reader->RateLevelNum.has_value());
  r.seconds(15);
  EXPECT_FALSE(r.menuAd->activeSelf());
  r.pressBack();
  EXPECT_FALSE(r.exitPopUp->activeSelf()) << "the back key does nothing without a configuration";
}

// Menu ad on, document read at T: the picture arrives within 3 s, so the menu opens at T + 3 and
// the ad shows at T + 4.2 with the downloaded picture.
TEST(ConfiguredStartUp, MenuAdWithItsPictureInTime) {
  PromoRig r;
  r.net->serveFile("http://127.0.0.1:8765/menu_ad.png", promotest::promoAssets() / "menu_ad.png", 60);
  r.start();
  r.until([&] { return r.documentRead(); });
  r.seconds(2.95f);
  EXPECT_EQ(r.scene(), "PromoStart");
  r.seconds(0.1f);
  EXPECT_EQ(r.scene(), "PromoMenu");
  ASSERT_TRUE(r.menuAdImage->sprite);
  EXPECT_EQ(r.menuAdImage->sprite->width(), 900);
  r.seconds(1.1f);  // T + 4.15
  EXPECT_FALSE(r.menuAd->activeSelf());
  r.seconds(0.1f);  // T + 4.25
  EXPECT_TRUE(r.menuAd->activeSelf());
  EXPECT_NE(r.menuAdImage->sprite.get(), r.dummy.get());
}

// The picture takes 12.5 s: the menu opens at T + 11, the dummy shows at T + 12.2, and the picture
// replaces it when it arrives.
TEST(ConfiguredStartUp, MenuAdWithItsPictureLate) {
  PromoRig r;
  r.net->serveFile("http://127.0.0.1:8765/menu_ad.png", promotest::promoAssets() / "menu_ad.png", 60 * 12 + 30);
  r.start();
  r.until([&] { return r.documentRead(); });
  r.seconds(10.95f);
  EXPECT_EQ(r.scene(), "PromoStart");
  r.seconds(0.1f);
  EXPECT_EQ(r.scene(), "PromoMenu");
  r.seconds(1.1f);  // T + 12.15
  EXPECT_FALSE(r.menuAd->activeSelf());
  r.seconds(0.1f);  // T + 12.25
  EXPECT_TRUE(r.menuAd->activeSelf());
  EXPECT_EQ(r.menuAdImage->sprite.get(), r.dummy.get());
  r.seconds(0.4f);
  ASSERT_TRUE(r.menuAdImage->sprite);
  EXPECT_EQ(r.menuAdImage->sprite->width(), 900) << "the downloaded picture replaced the dummy on screen";
}

TEST(ConfiguredStartUp, SwitchesOtherThanOneAndZero) {
  PromoRig r;
  r.net->serve(promotest::kDocUrl,
               promotest::sampleDocument({{"MenuAdActive=\"1\" AdsActive=\"1\"", "MenuAdActive=\"2\" AdsActive=\"2\""},
                                          {"MoreGameIconsActive=\"1\"", "MoreGameIconsActive=\"2\""}}));
  r.start();
  r.until([&] { return r.documentRead(); });
  r.tw.frames(1);
  EXPECT_EQ(r.scene(), "PromoMenu") << "MenuAdActive 2 counts as off: the menu opens at once";
  EXPECT_EQ(r.reader->AdsActive, 2);
  EXPECT_EQ(r.reader->moreGamesIconsActive, 2);
  r.seconds(5);
  EXPECT_FALSE(r.menuAd->activeSelf());
}

TEST(ConfiguredStartUp, UnreachableAtTheHandOverOpensTheMenuButKeepsTheValues) {
  PromoRig r;
  r.start();
  r.net->setReachable(false);
  r.until([&] { return r.documentRead(); });
  r.tw.frames(1);
  EXPECT_EQ(r.scene(), "PromoMenu");
  EXPECT_EQ(r.reader->MenuAdActive, 1);
  EXPECT_EQ(r.scheduler->AdtoAdDelay, 60);
  EXPECT_FLOAT_EQ(r.reader->LC_delay, 2);
}

TEST(ConfiguredStartUp, TwoStartsWithDifferentDocumentsTheSecondAppliesAndIsStored) {
  {
    PromoRig first("promo-two-starts");
    first.start();
    first.until([&] { return first.documentRead(); });
    EXPECT_EQ(first.reader->RateLevelNum, "4_9_15");
  }
  PromoRig second("promo-two-starts", true);
  const std::string doc = promotest::sampleDocument({{"4_9_15", "5_6_7"}, {"LC_Delay=\"2\"", "LC_Delay=\"0.5\""}});
  second.net->serve(promotest::kDocUrl, doc);
  second.start();
  second.until([&] { return second.documentRead(); });
  EXPECT_EQ(second.reader->RateLevelNum, "5_6_7");
  EXPECT_FLOAT_EQ(second.reader->LC_delay, 0.5f);
  EXPECT_EQ(second.reader->storedCopy(), second.profile / "AdsetupXML.xml");
  EXPECT_EQ(promotest::readFile(second.profile / "AdsetupXML.xml"), doc);
}

struct BadDocument {
  const char* name;
  std::string body;
  const char* logged;  // what a problem line says
};

// Whatever the document holds, the start-up reaches the menu and the profile is not touched.
TEST(ConfiguredStartUp, BadDocumentsStillHandOver) {
  const BadDocument cases[] = {
      {"oversized", std::string(70000, ' '), ""},
      {"malformed", "<OrvexGames><MenuAd", ""},
      {"dtd and entity",
       "<?xml version=\"1.0\"?><!DOCTYPE OrvexGames [<!ENTITY on \"1\">]><OrvexGames><AdId_Details "
       "MenuAdActive=\"&on;\"/></OrvexGames>",
       ""},
      {"not numbers", promotest::sampleDocument({{"MenuAdActive=\"1\"", "MenuAdActive=\"one\""}}), ""},
  };
  for (const BadDocument& c : cases) {
    PromoRig r;
    r.store->setInt("totalCoins", 77);
    r.net->serve(promotest::kDocUrl, c.body);
    r.start();
    r.until([&] { return r.documentRead(); });
    r.tw.frames(1);
    EXPECT_EQ(r.scene(), "PromoMenu") << c.name;
    EXPECT_EQ(r.reader->MenuAdActive, 0) << c.name;
    EXPECT_EQ(r.coins(), 77) << c.name;
  }
}

TEST(ConfiguredStartUp, AFailedPictureLeavesTheDummy) {
  PromoRig r;
  r.net->serve("http://127.0.0.1:8765/menu_ad.png", "<html>not found</html>");
  r.start();
  r.until([&] { return r.menuAd->activeSelf(); }, 20);
  EXPECT_EQ(r.menuAdImage->sprite.get(), r.dummy.get());
  EXPECT_EQ(r.scene(), "PromoMenu");
}

}  // namespace
