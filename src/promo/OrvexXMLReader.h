#pragma once
// The remote configuration reader of the start-up scene: fetches the configuration document once
// per run, keeps its values for every later scene, and hands the start-up over to the ad scheduler.
#include <string>

#include "platform/core/Component.h"

class OrvexXMLReader : public ns::Component {
 public:
  inline static ns::Ref<OrvexXMLReader> mee;

  std::string gameXmlName = "AdsetupXML.xml";  ///< file name of the stored copy of the document
  std::string XMLLink;                         ///< address of the document
  int MenuAdActive = 0;                        ///< exactly 1: the menu ad is on
  int AdsActive = 0;                           ///< 0: no ads
  int moreGamesIconsActive = 0;                ///< 0: the more-games icons hide
  float LC_delay = 0;                          ///< s from a won mission's result page to its ad
  float LF_Delay = 0;                          ///< s from a lost mission's result page to its ad

  void onCreate() override;

 private:
  ns::Routine DownloadXmlFromServer();
  /// Reads the document when one was fetched, then hands over: the menu ad's timed call when the
  /// network is reachable and the menu ad is on, else the menu scene at once.
  void GetXmlData();
};
