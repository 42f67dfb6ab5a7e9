/*
 * Fetches the remote configuration once at start-up, keeps a copy on disk, and publishes the
 * values through fields that other components read via the shared instance. Control runs from
 * onCreate() into a routine that waits for the download, then through GetXmlData(), which parses,
 * applies, starts the pictures and hands over to the ad scheduler. Values must be applied before
 * the picture downloads start, since those take their addresses from the fields. The pictures
 * arrive later, each in its own routine, so the hand-over does not wait for them.
 */
#include "promo/OrvexXMLReader.h"

#include <fstream>
#include <sstream>

#include "missions/Profile.h"
#include "platform/core/GameEvents.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/net/AtomicFile.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UiFieldCodecs.h"
#include "promo/AdScript.h"
#include "promo/AdsetupDocument.h"

namespace {

constexpr float kMenuAdCheckDelay = 3;

// Compares for exact equality, which suits whole levels. With "4_9_15_20", level 9 matches but
// level 20 does not, because only the first three entries are looked at. An absent list matches
// nothing.
bool listHolds(const std::optional<std::vector<float>>& list, float level) {
  if (!list) return false;
  for (std::size_t i = 0; i < list->size() && i < 3; ++i)
    if ((*list)[i] == level) return true;
  return false;
}

// Parameters are taken by value because the routine outlives its caller while it waits. If the
// download fails or holds no picture, `put` is not called and the target keeps what it had.
ns::Routine pictureRoutine(ns::DownloadHandle d, std::function<void(ns::Asset<ns::Sprite>)> put) {
  co_await ns::waitDone(d);
  if (d->ok() && d->sprite()) put(ns::Asset<ns::Sprite>{d->url(), d->sprite()});
}

}  // namespace

// The instance is set first so that others can find the reader while the download runs. An empty
// link is only logged; the routine still starts, so the hand-over is still reached.
void OrvexXMLReader::onCreate() {
  mee = this;
  if (XMLLink.empty()) logError("please give xml link in xml reader in inspector");
  SetCompanyLogo();
  startRoutine(DownloadXmlFromServer(), "DownloadXmlFromServer");
}

// Without a download service `www` stays empty, and GetXmlData() takes its failure path; both
// cases end in the same hand-over.
ns::Routine OrvexXMLReader::DownloadXmlFromServer() {
  if (auto* downloads = world().system<ns::Downloads>()) {
    www = downloads->getText(XMLLink);
    co_await ns::waitDone(www);
  } else {
    logError("no download service; the configuration is not read");
  }
  GetXmlData();
}

// Returns an empty path when the profile has no file or the name is unusable: "AdsetupXML.xml"
// lands beside the profile file, while "sub/AdsetupXML.xml" is refused.
std::filesystem::path OrvexXMLReader::storedCopy() const {
  const std::filesystem::path file = profileStore(world()).file();
  const std::filesystem::path name(gameXmlName);
  // Only a plain file name: the copy stays in the profile folder.
  if (file.empty() || name.empty() || name.has_parent_path() || name == "." || name == "..") return {};
  return file.parent_path() / name;
}

// Every outcome, good or bad, reaches the hand-over at the end, because the game would otherwise
// stay on the start-up scene. A storage failure is logged but does not stop the reading: the
// downloaded text is used instead.
void OrvexXMLReader::GetXmlData() {
  if (www && www->ok()) {
    std::string text = www->text();
    std::string source = XMLLink;
    const std::filesystem::path copy = storedCopy();
    std::string error;
    if (copy.empty()) {
      logError("gameXmlName \"{}\" is not a file name in the profile folder; the copy is not stored", gameXmlName);
    } else if (!ns::writeFileAtomically(copy, text, error)) {
      logError("the configuration copy could not be stored: {}", error);
    } else {
      // The values of this start are read back from the stored copy.
      std::ifstream in(copy, std::ios::binary);
      std::ostringstream stored;
      stored << in.rdbuf();
      // A copy that cannot be opened leaves the stream failed, so the downloaded text and its link
      // stay in use. Both change together so that problem lines name the text really read.
      if (in) text = stored.str(), source = copy.string();
    }
    const AdsetupDocument doc = AdsetupDocument::read(text, source);
    for (const std::string& p : doc.problems) logError("{}", p);
    if (doc.parsed) {
      apply(doc);
      world().events().publish(ns::event::ConfigRead{source == XMLLink ? "download" : "file"});
      startPictureDownloads();
    } else {
      world().events().publish(ns::event::ConfigFailed{doc.problems.empty() ? "unreadable" : doc.problems.front()});
    }
  } else {
    const std::string reason = www ? www->error() : std::string("no download service");
    logError("the configuration was not downloaded: {}", reason);
    world().events().publish(ns::event::ConfigFailed{reason});
  }
  // Set before the scheduler is looked up, so isDocumentDone() turns true even when there is none.
  // Pictures may still be loading at this point.
  handedOver_ = true;
  AdScript* ads = AdScript::_instance.get();
  if (!ads) {
    logError("no ad scheduler; the menu scene is not opened");
    return;
  }
  // Only the exact value 1 turns the ad on. After a failed read the field keeps its default 0, so
  // the menu scene opens at once.
  if (ads->InternetRechability() && MenuAdActive == 1)
    ads->invoke("CheckMenuAd", kMenuAdCheckDelay);
  else
    ads->OpenMenuScene();
}

// Absent values overwrite the fields as well, so nothing from before is mixed with the new
// document.
void OrvexXMLReader::apply(const AdsetupDocument& d) {
  MenuAdImageUrl = d.MenuAdImageUrl;
  MenuAdImageLink = d.MenuAdImageLink;
  ExitAdImageUrl = d.ExitAdImageUrl;
  ExitAdImageLink = d.ExitAdImageLink;
  MenuAdActive = d.MenuAdActive;
  AdsActive = d.AdsActive;
  // The exception: a missing or unreadable delay leaves the scheduler's own value in place instead
  // of setting it to 0.
  if (d.adDelay && AdScript::_instance) AdScript::_instance->AdtoAdDelay = *d.adDelay;
  LC_delay = d.LC_delay;
  LF_Delay = d.LF_Delay;
  moreGamesIconsActive = d.moreGamesIconsActive;
  OneSignalId = d.OneSignalId;
  RateLevelNum = d.RateLevelNum;
  RateDescriptionText = d.RateDescriptionText;
  RateData = d.RateData;
  ShareLevelNum = d.ShareLevelNum;
  ShareDescriptionText = d.ShareDescriptionText;
  ShareData = d.ShareData;
  MoreGamesImgUrl1 = d.MoreGamesImgUrl1;
  MoreGamesImgUrl2 = d.MoreGamesImgUrl2;
  MoreGamesImgLink1 = d.MoreGamesImgLink1;
  MoreGamesImgLink2 = d.MoreGamesImgLink2;
  moreGamesIconUrl_1 = d.moreGamesIconUrl_1;
  moreGamesIconLink_1 = d.moreGamesIconLink_1;
  moreGamesIconUrl_2 = d.moreGamesIconUrl_2;
  moreGamesIconLink_2 = d.moreGamesIconLink_2;
}

void OrvexXMLReader::startPictureDownloads() {
  downLoadMenuAdImg(MenuAdImageUrl);
  downLoadExitAdImg(ExitAdImageUrl);
  downLoad_MoreGames1_Img(MoreGamesImgUrl1);
  downLoad_MoreGames2_Img(MoreGamesImgUrl2);
  download_MoreGamesIcon_1(moreGamesIconUrl_1);
  download_MoreGamesIcon_2(moreGamesIconUrl_2);
}

// An absent address or service starts no routine, and `put` is dropped uncalled.
void OrvexXMLReader::downloadPicture(const char* routine, const std::optional<std::string>& url,
                                     std::function<void(ns::Asset<ns::Sprite>)> put) {
  auto* downloads = world().system<ns::Downloads>();
  if (!url || !downloads) return;  // the missing attribute was logged when the document was read
  startRoutine(pictureRoutine(downloads->getPicture(*url), std::move(put)), routine);
}

namespace {
// The scheduler's image `field`, given the picture when the scheduler still exists.
std::function<void(ns::Asset<ns::Sprite>)> intoSchedulerImage(ns::Ref<ns::UIImage> AdScript::*field) {
  // The scheduler and its image are looked up when the picture arrives, not when the download
  // starts, since either may be gone by then.
  return [field](ns::Asset<ns::Sprite> sprite) {
    if (AdScript* ads = AdScript::_instance.get())
      if (ns::UIImage* image = (ads->*field).get()) image->sprite = std::move(sprite);
  };
}
}  // namespace

void OrvexXMLReader::downLoadMenuAdImg(const std::optional<std::string>& url) {
  downloadPicture("downLoadMenuAdImg", url, intoSchedulerImage(&AdScript::MenuAdImage));
}
void OrvexXMLReader::downLoadExitAdImg(const std::optional<std::string>& url) {
  downloadPicture("downLoadExitAdImg", url, intoSchedulerImage(&AdScript::ExitAdImage));
}
void OrvexXMLReader::downLoad_MoreGames1_Img(const std::optional<std::string>& url) {
  downloadPicture("downLoad_MoreGames1_Img", url, intoSchedulerImage(&AdScript::MoreGamesImg1));
}
void OrvexXMLReader::downLoad_MoreGames2_Img(const std::optional<std::string>& url) {
  downloadPicture("downLoad_MoreGames2_Img", url, intoSchedulerImage(&AdScript::MoreGamesImg2));
}
void OrvexXMLReader::download_MoreGamesIcon_1(const std::optional<std::string>& url) {
  // Holds a Ref and tests it on arrival, because the reader may be destroyed while the picture
  // loads.
  downloadPicture("download_MoreGamesIcon_1", url, [self = ns::Ref<OrvexXMLReader>(this)](ns::Asset<ns::Sprite> s) {
    if (self) self->moreGamesIcon1Sprite = std::move(s);
  });
}
void OrvexXMLReader::download_MoreGamesIcon_2(const std::optional<std::string>& url) {
  downloadPicture("download_MoreGamesIcon_2", url, [self = ns::Ref<OrvexXMLReader>(this)](ns::Asset<ns::Sprite> s) {
    if (self) self->moreGamescon2Sprite = std::move(s);
  });
}

// The two lists are checked independently. If level 9 is in both, both pop-ups are requested, rate
// first.
void OrvexXMLReader::CheckRateSharePopUp(int levelNumber) {
  const float level = static_cast<float>(levelNumber);
  AdScript* ads = AdScript::_instance.get();
  if (!ads) return;
  if (listHolds(RateData, level)) ads->OpenRateSharePopUp(ads->ratePopup);
  if (listHolds(ShareData, level)) ads->OpenRateSharePopUp(ads->sharePopup);
}

// The image and the rectangle are handled separately, so a logo object lacking one still gets the
// other's setting.
void OrvexXMLReader::SetCompanyLogo() {
  if (!CompanyLogo) return;
  if (auto* image = CompanyLogo->getComponent<ns::UIImage>())
    image->sprite = isOrvexGames ? orvexGamesLogo : brenikGamesLogo;
  if (auto* rect = CompanyLogo->getComponent<ns::RectTransform>())
    rect->sizeDelta = isOrvexGames ? ns::Vec2(700, 300) : ns::Vec2(700, 400);
}

// Only the settings made in the scene are registered as fields; the configuration values come from
// the document through apply().
NS_REGISTER_COMPONENT(OrvexXMLReader) {
  t.field("gameXmlName", &OrvexXMLReader::gameXmlName);
  t.field("XMLLink", &OrvexXMLReader::XMLLink);
  t.field("isOrvexGames", &OrvexXMLReader::isOrvexGames);
  t.field("CompanyLogo", &OrvexXMLReader::CompanyLogo);
  t.field("orvexGamesLogo", &OrvexXMLReader::orvexGamesLogo);
  t.field("brenikGamesLogo", &OrvexXMLReader::brenikGamesLogo);
  t.op("CheckRateSharePopUp", &OrvexXMLReader::CheckRateSharePopUp);
  t.op("SetCompanyLogo", &OrvexXMLReader::SetCompanyLogo);
}
