/*
 * Fills a page's two promotion icons from the configuration reader and opens their links when they
 * are clicked. The pictures are copied at creation, while the links are looked up at each click.
 */
#include "promo/MoreGamesIcon.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UiFieldCodecs.h"
#include "promo/OrvexXMLReader.h"
#include "promo/PromoLinks.h"

// A missing reader hides the icons just as a setting of 0 does. Hiding does not end the method:
// the instance is still set, and with a reader the pictures are still assigned.
void MoreGamesIcon::onCreate() {
  const OrvexXMLReader* config = OrvexXMLReader::mee.get();
  if (!config || config->moreGamesIconsActive == 0) gameObject().setActive(false);
  instance = this;
  if (!config) return;
  if (mgIconImg_1) mgIconImg_1->sprite = config->moreGamesIcon1Sprite;
  if (mgIconImg_2) mgIconImg_2->sprite = config->moreGamescon2Sprite;
}

void MoreGamesIcon::OnButtonClick(std::string BtnName) {
  const OrvexXMLReader* config = OrvexXMLReader::mee.get();
  if (BtnName == "MoreGamesIcon1")
    openPromoPage(*this, config ? config->moreGamesIconLink_1 : std::nullopt, "MoreGamesIcon1");
  else if (BtnName == "MoreGamesIcon2")
    openPromoPage(*this, config ? config->moreGamesIconLink_2 : std::nullopt, "MoreGamesIcon2");
}

NS_REGISTER_COMPONENT(MoreGamesIcon) {
  t.field("mgIconImg_1", &MoreGamesIcon::mgIconImg_1);
  t.field("mgIconImg_2", &MoreGamesIcon::mgIconImg_2);
  t.op("OnButtonClick", &MoreGamesIcon::OnButtonClick);
}
