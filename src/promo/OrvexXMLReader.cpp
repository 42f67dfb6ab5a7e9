#include "promo/OrvexXMLReader.h"

#include "platform/core/Register.h"
#include "promo/AdScript.h"

namespace {
constexpr float kMenuAdCheckDelay = 3;  // s from the hand-over to the menu ad check
}

void OrvexXMLReader::onCreate() {
  mee = this;
  if (XMLLink.empty()) logError("please give xml link in xml reader in inspector");
  startRoutine(DownloadXmlFromServer(), "DownloadXmlFromServer");
}

ns::Routine OrvexXMLReader::DownloadXmlFromServer() {
  // No network service is part of this build, so the download fails at once; the wait of one frame
  // keeps the hand-over where a download puts it, after every start-up object has been created.
  co_await ns::nextFrame();
  GetXmlData();
}

void OrvexXMLReader::GetXmlData() {
  AdScript* ads = AdScript::_instance.get();
  if (!ads) {
    logError("no ad scheduler in the start-up scene; the menu cannot be opened");
    return;
  }
  if (ads->InternetRechability() && MenuAdActive == 1) {
    ads->invoke("CheckMenuAd", kMenuAdCheckDelay);
  } else {
    ads->OpenMenuScene();
  }
}

NS_REGISTER_COMPONENT(OrvexXMLReader) {
  t.field("gameXmlName", &OrvexXMLReader::gameXmlName);
  t.field("XMLLink", &OrvexXMLReader::XMLLink);
  t.field("MenuAdActive", &OrvexXMLReader::MenuAdActive);
  t.field("AdsActive", &OrvexXMLReader::AdsActive);
  t.field("moreGamesIconsActive", &OrvexXMLReader::moreGamesIconsActive);
  t.field("LC_delay", &OrvexXMLReader::LC_delay);
  t.field("LF_Delay", &OrvexXMLReader::LF_Delay);
}
