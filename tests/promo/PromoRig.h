/*
 * Sets up a world in which a test can play the promotion layer's start-up frame by frame. The
 * constructor registers the store and the scripted network, ads and desktop, then loads the
 * PromoStart scene; start() builds the object tree, wires the scheduler to its pop-ups and
 * attaches the reader, whose download drives the rest. Between the two calls a test scripts the
 * back ends through the rig's raw pointers, for instance by serving an edited sampleDocument() at
 * kDocUrl. After start() the test advances time with until() or seconds() and reads the outcome
 * from the scene name, the pop-ups' active state and the reader's fields.
 */
#pragma once
// The start-up scene's promotion layer built in code over scripted back ends: downloads answered
// from the shipped assets/promo folder (or texts a test serves), ads that fill after 1 s, a
// recording desktop, and a profile in a temporary folder. The reader is attached last, with its
// address, so the scheduler exists before its download finishes, as in the start-up scene.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "missions/GameEnums.h"
#include "platform/ads/AdNetworks.h"
#include "platform/ads/ScriptedAds.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/engine/EngineServices.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/net/Downloads.h"
#include "platform/net/ScriptedNet.h"
#include "platform/os/Desktop.h"
#include "platform/os/RecordingDesktop.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "promo/AdScript.h"
#include "promo/ExitPage.h"
#include "promo/GiftHandler.h"
#include "promo/MenuAdHandler.h"
#include "promo/MoreGamesPopUP.h"
#include "promo/OrvexXMLReader.h"
#include "promo/RatePopUp.h"
#include "promo/ShareApp.h"
#include "promo/SharePopUp.h"
#include "support/TempPath.h"
#include "support/TestWorld.h"

namespace promotest {

constexpr const char* kDocUrl = "http://config.test/AdsetupXML.xml";
// until() adds this for each frame it runs, so its result is in seconds only while TestWorld steps
// by the same sixtieth.
constexpr float kFrame = 1.0f / 60.0f;

inline std::filesystem::path promoAssets() { return nstest::gameAssets() / "promo"; }

// Binary mode keeps the bytes as they are on disk, which the stored-copy test needs when it
// compares a whole file with the served text. A file that can't be opened gives an empty string.
inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// The shipped sample document with some attributes replaced ("MenuAdActive=\"1\"" -> "...2").
inline std::string sampleDocument(std::initializer_list<std::pair<std::string, std::string>> edits = {}) {
  std::string doc = readFile(promoAssets() / "AdsetupXML.xml");
  for (const auto& [from, to] : edits) {
    // Replaces the first occurrence only, and later edits search the already edited text. A `from`
    // that isn't in the document is skipped without a sign, so it must match the shipped file
    // exactly, quotes included: {"4_9_15", "5_6_7"} changes the rate levels in one place.
    const auto at = doc.find(from);
    if (at != std::string::npos) doc.replace(at, from.size(), to);
  }
  return doc;
}

struct PromoRig {
  std::filesystem::path profile;
  // Declared before `world`, which is a reference into it; members initialise in declaration
  // order.
  nstest::TestWorld tw{nstest::fixtures() / "promo"};
  ns::World& world = tw.world;
  // Non-owning pointers into objects the world holds, so they are good only as long as the rig.
  // Those from `root` down to the pictures stay null until start().
  ns::KeyValueStore* store = nullptr;
  ns::ScriptedNet* net = nullptr;
  ns::ScriptedAds* ads = nullptr;
  ns::RecordingDesktop* desktop = nullptr;
  ns::GameObject* root = nullptr;
  AdScript* scheduler = nullptr;
  OrvexXMLReader* reader = nullptr;
  ns::GameObject *menuAd = nullptr, *exitPopUp = nullptr, *ratePopup = nullptr, *sharePopup = nullptr,
                 *moreGamesPopup = nullptr, *freeGift = nullptr, *loadingPage = nullptr;
  ns::UIImage *menuAdImage = nullptr, *exitAdImage = nullptr;
  // One pixel of four bytes. The rig keeps the shared pointer so that a test can tell by address
  // whether a picture is still the dummy or a downloaded one.
  std::shared_ptr<const ns::Sprite> dummy =
      std::make_shared<const ns::Sprite>(1, 1, std::vector<std::uint8_t>(4, 0), "dummy");

  /// `profileName` keeps the profile between two rigs (two starts in a row).
  explicit PromoRig(const std::string& profileName = "promo-profile", bool keepProfile = false)
      : profile(nstest::tempPath(profileName)) {
    // Has to come before the store is created in this folder. With `keepProfile` the files of the
    // earlier rig remain, so the second start finds its stored copy.
    if (!keepProfile) std::filesystem::remove_all(profile);
    // A static flag outlives the rig, so without this a value from an earlier test in the same
    // process would carry over.
    AdScript::isAdmobRewardedVideoRequested = false;
    store = &world.addSystem(std::make_unique<ns::KeyValueStore>(profile / "profile.db"));
    auto n = std::make_unique<ns::ScriptedNet>();
    // Taken before the move below empties `n`; the ads and desktop pointers follow the same
    // pattern.
    net = n.get();
    net->serveFolder(promoAssets());
    world.addSystem(std::make_unique<ns::Downloads>(std::move(n)));
    auto a = std::make_unique<ns::ScriptedAds>();
    ads = a.get();
    ads->defaultSeconds = 1;
    world.addSystem(std::make_unique<ns::AdNetworks>(world, std::move(a)));
    auto d = std::make_unique<ns::RecordingDesktop>();
    desktop = d.get();
    world.addSystem(std::make_unique<ns::Desktop>(std::move(d)));
    ns::installEngineServices(world);
    world.scenes().loadBuildList();
    // Tests read this name as "not handed over yet"; the hand-over changes it to PromoMenu.
    world.scenes().loadNow("PromoStart");
  }

  ns::GameObject& uiObject(const std::string& name, ns::GameObject* parent) {
    ns::GameObject& o = world.createObject(name, parent);
    o.addComponent<ns::RectTransform>();
    return o;
  }
  template <class T>
  T& popUp(const std::string& name, ns::GameObject*& out) {
    // `root` is read here, so start() must create it before the first popUp() call. `out` is the
    // rig's own member and is set as a side effect.
    out = &uiObject(name, root);
    return out->addComponent<T>();
  }

  /// Builds the layer and starts the reader on `docUrl` (the document is what the net serves there).
  void start(const std::string& docUrl = kDocUrl) {
    root = &world.createObject("StartUp");
    // The tests go on reading the pop-ups after PromoMenu has replaced PromoStart, so the tree
    // must survive that switch.
    root->keepAcrossScenes();
    root->addComponent<ns::Canvas>();
    loadingPage = &uiObject("LoadingPage", root);
    popUp<MenuAdHandler>("MenuAd", menuAd);
    menuAdImage = &uiObject("Picture", menuAd).addComponent<ns::UIImage>();
    popUp<ExitPage>("ExitPopUp", exitPopUp);
    exitAdImage = &uiObject("Picture", exitPopUp).addComponent<ns::UIImage>();
    auto& rate = popUp<RatePopUp>("RatePopUp", ratePopup);
    rate.popup = &uiObject("Panel", ratePopup);
    rate.Bg = &uiObject("Bg", ratePopup);
    rate.Bg->addComponent<ns::UIImage>();
    // The text hangs under the panel, so `rate.popup` must be assigned first.
    rate.rateDescription = &uiObject("Text", rate.popup.get()).addComponent<ns::UIText>();
    auto& share = popUp<SharePopUp>("SharePopUp", sharePopup);
    share.popup = &uiObject("Panel", sharePopup);
    share.Bg = &uiObject("Bg", sharePopup);
    share.Bg->addComponent<ns::UIImage>();
    popUp<MoreGamesPopUP>("MoreGames", moreGamesPopup);
    popUp<GiftHandler>("FreeGift", freeGift);
    root->addComponent<ShareApp>();

    // Built detached so that its references are all set before attach() brings it into the world,
    // where the scheduler starts to use them.
    auto detached = world.createDetached("Scheduler");
    scheduler = &detached->addComponent<AdScript>();
    scheduler->loadingPage = loadingPage;
    scheduler->MenuAd = menuAd;
    scheduler->exitPopUp = exitPopUp;
    scheduler->ratePopup = ratePopup;
    scheduler->sharePopup = sharePopup;
    scheduler->moreGamesPopup = moreGamesPopup;
    scheduler->freeGiftPopUp = freeGift;
    scheduler->MenuAdImage = menuAdImage;
    scheduler->ExitAdImage = exitAdImage;
    scheduler->dummyMenuAd = ns::Asset<ns::Sprite>{"dummy", dummy};
    scheduler->dummyExitAd = ns::Asset<ns::Sprite>{"dummy", dummy};
    world.attach(std::move(detached), root);

    auto readerObj = world.createDetached("XmlReader");
    reader = &readerObj->addComponent<OrvexXMLReader>();
    // Set before the attach for the same reason: the reader must know its address when it starts.
    reader->XMLLink = docUrl;
    world.attach(std::move(readerObj), root);
  }

  /// Runs frames until `done` holds (at most `limit` s); returns the seconds it took.
  template <class F>
  float until(F done, float limit = 30) {
    // The condition is tested before the first frame, so one that already holds returns 0, and one
    // that comes true after three frames returns about 0.05. Running into the limit isn't reported
    // as a failure; callers check the state they waited for afterwards.
    float t = 0;
    while (!done() && t < limit) {
      tw.frames(1);
      t += kFrame;
    }
    return t;
  }
  void seconds(float s) { tw.seconds(s); }
  std::string scene() const { return world.scenes().activeName(); }
  // False before start(), while `reader` is still null.
  bool documentRead() const { return reader && reader->isDocumentDone(); }
  int coins() { return GameEnums::totalCoins(*store); }
  void pressBack() {
    world.system<ns::Input>()->scripted()->keyDown(ns::Key::Escape);
    // The key stays down for one whole frame so that the components can see it. No frame runs
    // after the release.
    tw.frames(1);
    world.system<ns::Input>()->scripted()->keyUp(ns::Key::Escape);
  }
};

}  // namespace promotest
