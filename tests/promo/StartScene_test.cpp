// The start-up scene: its root survives scene loads, the loading page shows, and an offline start
// opens the menu scene at once.
#include <gtest/gtest.h>

#include "frontend/PageHandler.h"
#include "platform/core/World.h"
#include "platform/engine/EngineServices.h"
#include "platform/net/Downloads.h"
#include "platform/net/ScriptedNet.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIImage.h"
#include "promo/AdScript.h"
#include "promo/KeepAcrossScenes.h"
#include "promo/OrvexXMLReader.h"
#include "support/TestWorld.h"

namespace {

// Runs the start-up against the shipped game assets. The scheduler, reader and page handler are
// reached through statics shared by the whole test process, so they are reset on both sides of a
// test.
struct StartUp : ::testing::Test {
  StartUp() : tw(nstest::gameAssets()) {
    AdScript::_instance = nullptr;
    OrvexXMLReader::mee = nullptr;
    PageHandler::cameFromMenu = false;
    store = &tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
    ns::installEngineServices(tw.world);
    tw.world.scenes().loadBuildList();
  }
  ~StartUp() override {
    // The destructor body runs before `tw` is destroyed, so the statics are cleared while the
    // objects they point to still exist.
    AdScript::_instance = nullptr;
    OrvexXMLReader::mee = nullptr;
    PageHandler::cameFromMenu = false;
    PageHandler::instance = nullptr;
  }
  nstest::TestWorld tw;
  ns::KeyValueStore* store = nullptr;
};

TEST_F(StartUp, AnOfflineStartShowsTheLoadingPageAndOpensTheMenuOnceTheDownloadHasFailed) {
  ASSERT_EQ(tw.world.scenes().buildList().front(), "StartScene");
  ASSERT_TRUE(tw.world.scenes().loadNow("StartScene"));
  AdScript* ads = AdScript::_instance.get();
  // ASSERT rather than EXPECT, because the lines below dereference `ads`.
  ASSERT_NE(ads, nullptr);
  ASSERT_NE(OrvexXMLReader::mee.get(), nullptr);
  EXPECT_TRUE(ads->loadingPage->activeSelf()) << "shown when the scheduler is created";
  // The shipped scene names no configuration address: the download fails and the menu opens at once.

  tw.frames(3);
  EXPECT_EQ(tw.world.scenes().activeName(), "MenuScene");
  EXPECT_EQ(AdScript::_instance.get(), ads) << "the start-up root survives the menu's load";
  EXPECT_TRUE(OrvexXMLReader::mee);
  EXPECT_FALSE(ads->loadingPage->activeSelf());
  EXPECT_TRUE(PageHandler::cameFromMenu);
  // The flags are stored as the text "false", so they are read as strings.
  for (const char* key : {"isFbLike", "isShare", "isSubscribe"}) EXPECT_EQ(store->getString(key), "false") << key;
  EXPECT_EQ(ads->gameLink.find("https://"), 0u);

  // load() takes effect during a frame, unlike loadNow() above, hence the frame before the check.
  tw.world.scenes().load("InGame");
  tw.frames(1);
  EXPECT_EQ(AdScript::_instance.get(), ads) << "and every later one";
}

// Calls CheckMenuAd() directly, without a reader, once with the picture in place and once without.
// The second round shows the eight-second wait and the dummy.
TEST_F(StartUp, TheMenuAdCheckOpensTheMenuAtOnceWithItsPictureAndEightSecondsLaterWithout) {
  for (bool pictureArrived : {true, false}) {
    SCOPED_TRACE(pictureArrived);
    auto root = tw.world.createDetached("StartUp");
    // Without this the scheduler would go with the old scene when MenuScene loads, and the checks
    // after it would use a dead object.
    root->addComponent<KeepAcrossScenes>();
    auto& ads = root->addComponent<AdScript>();
    auto image = tw.world.createDetached("MenuAdImage");
    ads.MenuAdImage = &image->addComponent<ns::UIImage>();
    root->adoptDetached(std::move(image));
    auto menuAd = tw.world.createDetached("MenuAd");
    // Taken before the move on the next line, which leaves `menuAd` empty.
    ads.MenuAd = menuAd.get();
    root->adoptDetached(std::move(menuAd));
    if (pictureArrived) ads.MenuAdImage->sprite = {"ui/panel.png", tw.world.assets().load<ns::Sprite>("ui/panel.png")};
    ads.dummyMenuAd = {"ui/lock.png", tw.world.assets().load<ns::Sprite>("ui/lock.png")};
    tw.world.attach(std::move(root));
    ASSERT_FALSE(ads.MenuAd->activeSelf()) << "closed with the other pop-ups";
    ads.CheckMenuAd();
    tw.frames(1);
    // Compares two truth values, so it also fails when the menu opens too early in the round
    // without a picture.
    EXPECT_EQ(tw.world.scenes().activeName() == "MenuScene", pictureArrived);
    tw.seconds(8.1f);
    EXPECT_EQ(tw.world.scenes().activeName(), "MenuScene");
    // The ad follows the menu by about 1.2 s. Without the picture the menu opens at about 8 s and
    // the ad at about 9.2 s, and 8.1 + 1.3 = 9.4 s is just past that.
    tw.seconds(1.3f);
    EXPECT_TRUE(ads.MenuAd->activeSelf()) << "the menu ad follows the menu";
    EXPECT_TRUE(ads.MenuAdImage->sprite) << "the dummy stands in for a missing picture";
    // The root survives scene loads, so it must be destroyed by hand before the next round builds
    // its own.
    tw.world.destroy(ads.gameObject());
    // Leaves MenuScene, or the next round's check of the scene name would pass or fail on this
    // round's result.
    tw.world.scenes().load("InGame");
    tw.frames(1);
  }
}

TEST_F(StartUp, TheHandOverWaitsForTheMenuAdOnlyWhenTheNetworkIsUpAndTheMenuAdIsOn) {
  auto& net = tw.world.addSystem(std::make_unique<ns::Downloads>(std::make_unique<ns::ScriptedNet>()));
  struct Case {
    bool offline;
    int menuAdActive;
    bool menuAtOnce;
  };
  // Online with the switch at 1 is the one case that waits. Offline wins over a switch that is on,
  // and 2 counts as off because the switch is on at 1 alone.
  for (const Case& c : {Case{false, 1, false}, Case{true, 1, true}, Case{false, 2, true}}) {
    SCOPED_TRACE(std::to_string(c.offline) + " " + std::to_string(c.menuAdActive));
    net.setOffline(c.offline);
    auto root = tw.world.createDetached("StartUp");
    root->addComponent<KeepAcrossScenes>();
    auto& ads = root->addComponent<AdScript>();
    auto& reader = root->addComponent<OrvexXMLReader>();
    reader.XMLLink = "https://config.example/AdsetupXML.xml";
    reader.MenuAdActive = c.menuAdActive;  // as a read document would leave it
    tw.world.attach(std::move(root));
    tw.frames(3);
    EXPECT_EQ(tw.world.scenes().activeName() == "MenuScene", c.menuAtOnce);
    // The wait is a pending timed call to CheckMenuAd. Checking it tells a start-up that is
    // waiting from one that has merely not reached the menu.
    EXPECT_EQ(ads.isInvoking("CheckMenuAd"), !c.menuAtOnce);
    tw.world.destroy(ads.gameObject());
    tw.world.scenes().load("InGame");
    tw.frames(1);
  }
}

}  // namespace
