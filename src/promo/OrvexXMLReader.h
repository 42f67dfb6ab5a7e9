#pragma once
// The remote configuration reader of the start-up scene. When created it downloads the document
// once (XMLLink), stores it as gameXmlName in the profile folder (written whole, then renamed over
// the old copy), reads the values from that copy into its fields (the ad-to-ad delay into the
// scheduler), starts the six picture downloads and hands over to the scheduler: "CheckMenuAd" after
// 3 s when the network is reachable and the menu ad is on, otherwise the menu scene at once. A failed
// download reads nothing and hands over all the same. The document's format: AdsetupDocument.h.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ForwardDecls.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/net/Downloads.h"
#include "platform/ui/Sprite.h"

struct AdsetupDocument;

class OrvexXMLReader : public ns::Component {
 public:
  inline static ns::Ref<OrvexXMLReader> mee;

  std::string gameXmlName = "AdsetupXML.xml";
  /// The document's address, set per build (empty in this repository; --config-url sets it).
  std::string XMLLink;
  int MenuAdActive = 0;
  int AdsActive = 0;
  int moreGamesIconsActive = 0;
  float LC_delay = 0;
  float LF_Delay = 0;
  std::optional<std::string> MenuAdImageUrl, MenuAdImageLink, ExitAdImageUrl, ExitAdImageLink;
  std::optional<std::string> MoreGamesImgUrl1, MoreGamesImgUrl2, MoreGamesImgLink1, MoreGamesImgLink2;
  std::optional<std::string> moreGamesIconUrl_1, moreGamesIconUrl_2, moreGamesIconLink_1, moreGamesIconLink_2;
  std::optional<std::string> RateLevelNum, ShareLevelNum, RateDescriptionText, ShareDescriptionText;
  std::optional<std::string> OneSignalId;
  ns::Asset<ns::Sprite> moreGamesIcon1Sprite, moreGamescon2Sprite;
  bool isOrvexGames = false;
  ns::Ref<ns::GameObject> CompanyLogo;
  ns::Asset<ns::Sprite> orvexGamesLogo, brenikGamesLogo;

  /// Opens the rate and/or share pop-up when `levelNumber` is among the first three of its list.
  void CheckRateSharePopUp(int levelNumber);
  /// Shows the chosen publisher logo on CompanyLogo's image (700 x 300 or 700 x 400).
  void SetCompanyLogo();
  /// Where the stored copy is written: gameXmlName in the profile folder.
  std::filesystem::path storedCopy() const;
  /// The document's download has finished (successfully or not) and the reader has handed over.
  bool isDocumentDone() const { return handedOver_; }

  void onCreate() override;

 private:
  ns::Routine DownloadXmlFromServer();
  void GetXmlData();
  void apply(const AdsetupDocument& doc);
  void startPictureDownloads();
  void downLoadMenuAdImg(const std::optional<std::string>& url);
  void downLoadExitAdImg(const std::optional<std::string>& url);
  void downLoad_MoreGames1_Img(const std::optional<std::string>& url);
  void downLoad_MoreGames2_Img(const std::optional<std::string>& url);
  void download_MoreGamesIcon_1(const std::optional<std::string>& url);
  void download_MoreGamesIcon_2(const std::optional<std::string>& url);
  /// Downloads `url` and hands the picture to `put`; a failed picture leaves the target unset.
  void downloadPicture(const char* routine, const std::optional<std::string>& url,
                       std::function<void(ns::Asset<ns::Sprite>)> put);

  ns::DownloadHandle www;
  std::optional<std::vector<float>> RateData, ShareData;
  bool handedOver_ = false;
};
