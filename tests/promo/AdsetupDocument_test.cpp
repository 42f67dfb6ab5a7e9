// Reading the configuration document: the shipped sample, the value forms and every kind of bad input.
#include "promo/AdsetupDocument.h"

#include <gtest/gtest.h>

#include "PromoRig.h"

namespace {

// True when at least one problem contains the text. Matching a part lets the tests name the
// element and value without fixing the whole message.
bool mentions(const AdsetupDocument& d, const std::string& what) {
  for (const auto& p : d.problems)
    if (p.find(what) != std::string::npos) return true;
  return false;
}

TEST(AdsetupDocument, TheShippedSampleReadsCompletely) {
  const auto d = AdsetupDocument::read(promotest::sampleDocument(), "AdsetupXML.xml");
  EXPECT_TRUE(d.parsed);
  // The message is built only when the check fails, that is when there is a problem to show, so
  // front() is not called on an empty list.
  EXPECT_TRUE(d.problems.empty()) << d.problems.front();
  EXPECT_EQ(d.MenuAdActive, 1);
  EXPECT_EQ(d.adDelay, 60);
  EXPECT_FLOAT_EQ(d.LC_delay, 2);
  EXPECT_FLOAT_EQ(d.LF_Delay, 1.5f);
  EXPECT_EQ(d.RateData, (std::vector<float>{4, 9, 15}));
  EXPECT_EQ(d.ShareData, (std::vector<float>{9, 20, 30}));
  EXPECT_EQ(d.MenuAdImageUrl, "http://127.0.0.1:8765/menu_ad.png");
  EXPECT_TRUE(d.moreGamesIconLink_2.has_value());
}

struct ListCase {
  const char* text;
  // No value means the whole list is refused; a bad entry does not leave the good ones behind.
  std::optional<std::vector<float>> numbers;
};

TEST(AdsetupDocument, LevelLists) {
  // A list needs at least three numbers, and an empty piece between, or after, underscores spoils
  // it. 1e99 is well formed but too large for a float.
  const ListCase cases[] = {
      {"4_9_15", std::vector<float>{4, 9, 15}},
      {"1_2_3_4", std::vector<float>{1, 2, 3, 4}},  // more are kept; only the first three count
      {"10.5_3_7", std::vector<float>{10.5f, 3, 7}},
      {"4_9", std::nullopt},
      {"4__9_15", std::nullopt},
      {"4_9_15_", std::nullopt},
      {"4_nine_15", std::nullopt},
      {"", std::nullopt},
      {"4_9_1e99", std::nullopt},
  };
  for (const ListCase& c : cases) EXPECT_EQ(AdsetupDocument::levelList(c.text), c.numbers) << c.text;
  EXPECT_EQ(AdsetupDocument::integer(" 42 "), 42);
  EXPECT_EQ(AdsetupDocument::integer("+7"), 7);
  EXPECT_EQ(AdsetupDocument::integer("-3"), -3);
  // One more than the largest 32-bit int, so it is refused rather than wrapped or cut to the
  // limit.
  EXPECT_EQ(AdsetupDocument::integer("2147483648"), std::nullopt);
  EXPECT_EQ(AdsetupDocument::integer("1.0"), std::nullopt);
  EXPECT_EQ(AdsetupDocument::decimal("0.25"), 0.25f);
  // C number parsers accept this spelling, so it has to be turned away separately.
  EXPECT_EQ(AdsetupDocument::decimal("nan"), std::nullopt);
}

TEST(AdsetupDocument, BadValuesStayAbsentOrZeroAndAreNamed) {
  // Four edits, one for each kind of fault: a value that is no number, a missing attribute, a list
  // that is too short and a missing element.
  const std::string doc =
      promotest::sampleDocument({{"AdsActive=\"1\"", "AdsActive=\"yes\""},
                                 {"adDelay=\"60\" ", ""},
                                 {"4_9_15", "4_9"},
                                 {"<OneSignalId onesigID=\"00000000-0000-0000-0000-000000000000\" />", ""}});
  const auto d = AdsetupDocument::read(doc, "cfg.xml");
  EXPECT_TRUE(d.parsed);
  // An attribute that is present but unreadable gives 0, while a missing one, such as adDelay
  // below, stays without a value.
  EXPECT_EQ(d.AdsActive, 0);
  EXPECT_EQ(d.MenuAdActive, 1) << "other values of the element still count";
  EXPECT_FALSE(d.adDelay.has_value());
  // The raw text is kept even though no numbers could be made of it.
  EXPECT_EQ(d.RateLevelNum, "4_9");
  EXPECT_FALSE(d.RateData.has_value());
  EXPECT_FALSE(d.OneSignalId.has_value());
  // One problem for each edit: a fault is reported once and causes no further reports.
  EXPECT_EQ(d.problems.size(), 4u);
  EXPECT_TRUE(mentions(d, "cfg.xml: attribute \"AdsActive\" of \"OrvexGames/AdId_Details\" is \"yes\""));
  EXPECT_TRUE(mentions(d, "element \"OrvexGames/AdId_Details\" has no attribute \"adDelay\""));
  EXPECT_TRUE(mentions(d, "\"RateLevelNum\" of \"OrvexGames/RateUs\" is \"4_9\""));
  EXPECT_TRUE(mentions(d, "no element \"OrvexGames/OneSignalId\""));
}

TEST(AdsetupDocument, FirstMatchingElementCountsAndOtherContentIsIgnored) {
  const auto d = AdsetupDocument::read(
      "<OrvexGames><Extra a='1'>text</Extra><AdId_Details MenuAdActive='1' AdsActive=' 3 ' "
      "other='x'>ignored</AdId_Details>"
      "<AdId_Details MenuAdActive='0'/></OrvexGames>",
      "doc");
  EXPECT_EQ(d.MenuAdActive, 1);
  EXPECT_EQ(d.AdsActive, 3);
}

struct Refused {
  const char* name;
  const char* text;
  const char* reason;
};

TEST(AdsetupDocument, DocumentsThatAreNotReadAtAll) {
  // Each of the non-empty texts except the external one carries a MenuAdImageurl, so the check for
  // an absent URL shows that nothing is taken from a document that is refused.
  const Refused cases[] = {
      {"malformed", "<OrvexGames><MenuAd MenuAdImageurl='x'></OrvexGames>", "not well-formed XML"},
      {"empty", "", "not well-formed XML"},
      {"entity",
       "<!DOCTYPE OrvexGames [<!ENTITY e 'http://evil/'>]><OrvexGames><MenuAd MenuAdImageurl='&e;'/></OrvexGames>",
       "(DTD) is not accepted"},
      {"external", "<!DOCTYPE OrvexGames SYSTEM 'file:///etc/passwd'><OrvexGames/>", "(DTD) is not accepted"},
      {"other root", "<Config><MenuAd MenuAdImageurl='x'/></Config>", "root element is not \"OrvexGames\""},
  };
  for (const Refused& c : cases) {
    const auto d = AdsetupDocument::read(c.text, "doc.xml");
    EXPECT_FALSE(d.parsed) << c.name;
    EXPECT_FALSE(d.MenuAdImageUrl.has_value()) << c.name;
    // Stops the test here on a wrong count, since the next lines index the first problem.
    ASSERT_EQ(d.problems.size(), 1u) << c.name;
    EXPECT_NE(d.problems[0].find(c.reason), std::string::npos) << c.name << ": " << d.problems[0];
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the document's name.
    EXPECT_EQ(d.problems[0].rfind("doc.xml: ", 0), 0u) << c.name;
  }
}

// An undeclared entity is left as it is: no value is made of it.
TEST(AdsetupDocument, UndeclaredEntitiesAreNotExpanded) {
  // The raw text "&one;" reaches the number reader, which refuses it, so the value is 0 as for
  // other unreadable numbers and the problem quotes the text unchanged.
  const auto d = AdsetupDocument::read("<OrvexGames><AdId_Details MenuAdActive='&one;'/></OrvexGames>", "doc");
  EXPECT_EQ(d.MenuAdActive, 0);
  EXPECT_TRUE(mentions(d, "\"&one;\""));
}

}  // namespace
