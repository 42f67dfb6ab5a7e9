// The mission page: open and locked level buttons, choosing a level, and the loading scene it opens.
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "frontend/LevelButtonRow.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"

namespace {

// Checks which level buttons the mission page opens, what choosing a level sets in motion, and how
// the button row builds itself from the game scene's data. The real build list is loaded so that a
// chosen level can lead to the loading scene. Tests store the number of open levels, build the
// page inactive and then activate it, since the buttons are opened at that moment. LevelSelected()
// is called directly and judged by the static slots and the active scene.
class MissionPageTest : public menutest::MenuWorld {
 protected:
  MissionPageTest() : MenuWorld(nstest::gameAssets()) { tw.world.scenes().loadBuildList(); }

  /// An inactive mission page with `buttons` locked level buttons (decoration hidden).
  void buildPage(int buttons) {
    page = &object("MissionPage", nullptr, false);
    missions = &page->addComponent<MissionSelection>();
    missions->coinsText = &label(*page, "Coins");
    missions->loadingImg = &object("LoadingPicture", page, false);
    for (int i = 0; i < buttons; ++i) {
      ns::GameObject& b = object("Level" + std::to_string(i + 1), page);
      // Each button starts locked with its "Open" child hidden, so whatever looks() reports as
      // open was opened by the page.
      b.addComponent<ns::UIButton>().interactable = false;
      object("Open", &b, false);
      missions->levelImages.emplace_back(&b.addComponent<ns::UIImage>());
    }
  }
  /// "o" for an open button (interactable, decoration shown), "-" for one left locked.
  std::string looks() const {
    // Builds one character per button in level order, so "ooo--" means levels 1 to 3 are open. A
    // button whose decoration disagrees with its state fails the test here.
    std::string s;
    for (const auto& image : missions->levelImages) {
      const bool open = image->gameObject().getComponent<ns::UIButton>()->interactable;
      EXPECT_EQ(open, image->gameObject().child(0)->activeSelf()) << "the decoration follows the button";
      s += open ? 'o' : '-';
    }
    return s;
  }

  ns::GameObject* page = nullptr;
  MissionSelection* missions = nullptr;
};

TEST_F(MissionPageTest, ShowingThePageOpensTheLevelsUpToTheOpenCount) {
  struct Case {
    int openLevels;  // -1: no key stored
    const char* looks;
  };
  // The row without a key has to come first, because the store keeps its value from one pass to
  // the next. Seven open levels on five buttons must simply open all five.
  for (const Case& c : {Case{-1, "-----"}, Case{1, "o----"}, Case{3, "ooo--"}, Case{7, "ooooo"}}) {
    SCOPED_TRACE(c.openLevels);
    if (c.openLevels >= 0) store->setInt("isLevelUnlocked", c.openLevels);
    store->setInt("totalCoins", 320);
    buildPage(5);
    page->setActive(true);
    EXPECT_EQ(looks(), c.looks);
    EXPECT_EQ(missions->coinsText->text, "320");
    tw.world.destroy(*page);
    tw.frames(1);
  }
}

TEST_F(MissionPageTest, ALockedLevelIsRememberedButStartsNothing) {
  store->setInt("isLevelUnlocked", 3);
  buildPage(5);
  page->setActive(true);
  // Level 4 is beyond the three open ones: the page notes the number in lvlNumber, but
  // chosenLevel, which the mission uses, keeps its value.
  missions->LevelSelected(4);
  EXPECT_EQ(missions->lvlNumber, 4);
  EXPECT_FALSE(missions->loadingImg->activeSelf());
  EXPECT_EQ(LoadGameScript::levelName, "");
  EXPECT_EQ(MissionSelection::chosenLevel, 1) << "the mission still carries the last level chosen";
  tw.frames(1);
  EXPECT_EQ(tw.world.scenes().activeName(), "") << "no scene change";
}

TEST_F(MissionPageTest, AnOpenLevelShowsTheLoadingPictureAndOpensTheLoadingSceneForTheGameScene) {
  store->setInt("isLevelUnlocked", 3);
  buildPage(5);
  page->setActive(true);
  missions->LevelSelected(2);
  EXPECT_TRUE(missions->loadingImg->activeSelf());
  EXPECT_EQ(LoadGameScript::levelName, "GameScene") << "in the same frame as the load request";
  EXPECT_EQ(MissionSelection::chosenLevel, 2);
  // The scene change is carried out in the next frame, so the checks above still see the page and
  // its loading picture.
  tw.frames(1);
  EXPECT_EQ(tw.world.scenes().activeName(), "InGame");
  EXPECT_FALSE(MissionSelection::_instance) << "the menu's page is gone with its scene";
  EXPECT_EQ(MissionSelection::chosenLevel, 2) << "the choice outlives the page";
}

TEST_F(MissionPageTest, TheButtonRowMakesOneNumberedButtonPerLevelOfTheGameScene) {
  buildPage(0);
  ns::GameObject& grid = object("Levels", page);
  ns::GameObject& templ = object("LevelTemplate", &grid, false);
  templ.addComponent<ns::UIImage>();
  auto& click = templ.addComponent<ns::UIButton>();
  click.interactable = false;
  // The 0 stands in the template only; each button made from it must carry its own level number,
  // from 1 up.
  click.onClick.push_back({nullptr, "MissionSelection.LevelSelected", 0});
  object("Open", &templ, false);
  label(*templ.child(0), "Number").text = "#";
  // The row is attached only after its template and page are set, since it makes the buttons
  // during attach() and no frame runs before they are counted.
  auto [rowObj, row] = detached<LevelButtonRow>("Row");
  row->buttonTemplate = &templ;
  row->missionPage = missions;
  tw.world.attach(std::move(rowObj));

  // The count is read from the game scene's data without loading that scene, so the test follows
  // any change in the number of levels.
  const auto levels = tw.world.scenes().fieldLength("GameScene", "LevelManager", "allLevels");
  ASSERT_TRUE(levels.has_value());
  ASSERT_EQ(missions->levelImages.size(), *levels);
  for (std::size_t i = 0; i < *levels; ++i) {
    ns::GameObject& b = missions->levelImages[i]->gameObject();
    EXPECT_EQ(b.name(), "Level" + std::to_string(i + 1));
    EXPECT_EQ(std::get<int>(b.getComponent<ns::UIButton>()->onClick.at(0).arg), static_cast<int>(i) + 1);
    EXPECT_EQ(b.child(0)->child(0)->getComponent<ns::UIText>()->text, std::to_string(i + 1));
  }
  store->setInt("isLevelUnlocked", 2);
  page->setActive(true);
  // Two open levels followed by locked ones; the unsigned subtraction needs a game scene with at
  // least two levels.
  EXPECT_EQ(looks(), std::string("oo") + std::string(*levels - 2, '-'));
}

}  // namespace
