#pragma once
// The remote configuration document, read from its text. The root element is "OrvexGames"; every
// value is an attribute of a direct child of the root, found by the path "OrvexGames/Child" (the
// first such child in document order) and the attribute's exact name; everything else in the
// document is ignored. The values read:
//
//   MenuAd          MenuAdImageurl, MenuAdImgLink                    URLs
//   ExitAd          ExitAdImgUrl, ExitAdImgLink                      URLs
//   AdId_Details    MenuAdActive, AdsActive, adDelay                 32-bit integers (adDelay: s)
//                   LC_Delay, LF_Delay                               decimal numbers, s
//                   MoreGameIconsActive                              integer
//   OneSignalId     onesigID                                         text
//   RateUs          RateLevelNum, RateDescription                    level list, text
//   ShareUs         ShareLevelNum, ShareDescription                  level list, text
//   MoreGames       MoreGamesImageUrl1/2, MoreGamesImageLink1/2      URLs
//   MoreGamesIcon_1 MoreGamesIcon_1_Url, MoreGamesIcon_1_Link        URLs (and _2 alike)
//
// A level list is numbers joined by "_" ("4_9_15"), at least three, of which the first three count.
// Errors never stop the reading: a document that is not well-formed XML or that declares a document
// type (DTD, and so entities) gives no values at all; a missing element or attribute leaves its value
// absent; a number that does not parse leaves it 0 (absent for adDelay); a level list that does not
// parse or holds fewer than three numbers leaves its numbers absent. Each problem is one line naming
// the source, the element and the attribute.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AdsetupDocument {
  using Text = std::optional<std::string>;

  Text MenuAdImageUrl, MenuAdImageLink, ExitAdImageUrl, ExitAdImageLink;
  int MenuAdActive = 0;
  int AdsActive = 0;
  std::optional<int> adDelay;
  float LC_delay = 0;
  float LF_Delay = 0;
  int moreGamesIconsActive = 0;
  Text OneSignalId;
  Text RateLevelNum, RateDescriptionText, ShareLevelNum, ShareDescriptionText;
  std::optional<std::vector<float>> RateData, ShareData;
  Text MoreGamesImgUrl1, MoreGamesImgUrl2, MoreGamesImgLink1, MoreGamesImgLink2;
  Text moreGamesIconUrl_1, moreGamesIconLink_1, moreGamesIconUrl_2, moreGamesIconLink_2;

  /// False when the text was not a document this reader accepts (then no value was read).
  bool parsed = false;
  /// One line per problem, naming `source`, the element and the attribute.
  std::vector<std::string> problems;

  /// Reads `text`; `source` names it in the problem lines (a file or an address).
  static AdsetupDocument read(std::string_view text, std::string_view source);
  /// A level list's numbers: nullopt when a part is empty or not a number, or fewer than three.
  static std::optional<std::vector<float>> levelList(std::string_view text);
  /// A 32-bit integer's decimal text (spaces around it allowed).
  static std::optional<int> integer(std::string_view text);
  /// A finite single-precision number's text (spaces around it allowed).
  static std::optional<float> decimal(std::string_view text);
};
