/*
 * Runs both ad networks through one service that times the loads, shows at most one ad as an
 * overlay of UI objects, and delivers the ad objects' events from beginFrame. An ad object asks
 * startLoad for an ad, and the callback it passes changes its state once the load time is up. Both
 * networks show through AdNetworks::show, so an ad of one blocks the other until it is gone. An
 * overlay leaves the screen through end(), which queues the result for the ad object that showed
 * it.
 */
#include "platform/ads/AdNetworks.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace ns {
namespace {

constexpr const char* kFirst = "first";
constexpr const char* kSecond = "second";
// Doubles as the placement name that makes the second network's show() present a rewarded video.
constexpr const char* kRewardedPlacement = "rewardedVideo";

const char* kindName(AdKind k) {
  switch (k) {
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::Video:
      return "video";
    case AdKind::RewardedVideo:
      return "rewarded video";
  }
  // Reached only by a value outside the three enumerators.
  return "ad";
}

RectTransform& placeRect(GameObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 anchored, Vec2 size) {
  auto& rt = o.addComponent<RectTransform>();
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.anchoredPosition = anchored;
  rt.sizeDelta = size;
  rt.sync();
  return rt;
}

UIText& label(World& world, GameObject& parent, std::string name, Vec2 anchored, Vec2 size, int fontSize) {
  GameObject& o = world.createObject(std::move(name), &parent);
  placeRect(o, Vec2(0.5f), Vec2(0.5f), anchored, size);
  auto& t = o.addComponent<UIText>();
  t.fontSize = fontSize;
  t.alignment = TextAnchor::MiddleCenter;
  // Keeps the text out of pointer hits; the button's label is as large as the button under it (180
  // by 60).
  t.raycastTarget = false;
  return t;
}

}  // namespace

// --- first network ---

void InterstitialAd::loadAd() {
  // A call while loading or loaded is dropped, so one object has at most one load pending.
  if (state_ != State::Empty) return;
  state_ = State::Loading;
  // The object may be dropped while it loads: the load then ends unseen.
  networks_->startLoad(AdKind::Interstitial, [self = weak_from_this()](const AdFill& fill) {
    auto ad = self.lock();
    if (!ad) return;
    ad->state_ = fill.filled ? State::Loaded : State::Empty;
    if (!fill.filled) spdlog::info("interstitial {} failed to load: {}", ad->adUnitId_, fill.error);
  });
}

void InterstitialAd::show() {
  if (state_ != State::Loaded) return;
  // The weak pointer lets the owner drop the object while its ad is on screen; the closed event is
  // then skipped.
  if (!networks_->show(kFirst, AdKind::Interstitial, adUnitId_, [self = weak_from_this()](ShowResult) {
        if (auto ad = self.lock(); ad && ad->onAdClosed) ad->onAdClosed();
      }))
    return;
  // Reached only when the ad went on screen. A refused show returns earlier and leaves the ad
  // loaded for another try.
  state_ = State::Empty;
}

void RewardedVideoAd::loadAd(const std::string& adUnitId) {
  if (loading_ || loaded_) return;
  loading_ = true;
  networks_->startLoad(AdKind::RewardedVideo, [this, adUnitId](const AdFill& fill) {
    // The flags change before the handlers run, so a failure handler that calls loadAd again
    // starts a new load instead of being ignored.
    loading_ = false;
    loaded_ = fill.filled;
    if (fill.filled) {
      if (onAdLoaded) onAdLoaded();
    } else if (onAdFailedToLoad) {
      onAdFailedToLoad(fmt::format("{}: {}", adUnitId, fill.error));
    }
  });
}

void RewardedVideoAd::show() {
  if (!loaded_) return;
  if (!networks_->show(kFirst, AdKind::RewardedVideo, kRewardedPlacement, [this](ShowResult result) {
        // A skipped video goes straight to the closed event; a finished one reports the reward
        // first, then closed.
        if (result == ShowResult::Finished && onAdRewarded) onAdRewarded("coins", 1);
        if (onAdClosed) onAdClosed();
      }))
    return;
  loaded_ = false;
  // Queued rather than called here, so the opening and started handlers run in beginFrame, after
  // show() has returned.
  networks_->queue([this] {
    if (onAdOpening) onAdOpening();
    if (onAdStarted) onAdStarted();
  });
}

// --- second network ---

void VideoAdNetwork::initialize(const std::string& gameId, bool testMode) {
  // The first game id stays; a later call changes nothing, even with another id. The test mode
  // flag only affects the log line.
  if (initialized_) return;
  gameId_ = gameId;
  initialized_ = true;
  spdlog::info("second ad network initialized for game {}{}", gameId, testMode ? " (test mode)" : "");
  load();
}

void VideoAdNetwork::load() {
  if (loading_ || ready_) return;
  loading_ = true;
  networks_->startLoad(AdKind::Video, [this](const AdFill& fill) {
    loading_ = false;
    ready_ = fill.filled;
    if (!fill.filled) spdlog::info("second ad network: no ad ready ({})", fill.error);
  });
}

void VideoAdNetwork::show() { show(kDefaultPlacement, {}); }

void VideoAdNetwork::show(const std::string& placement, std::function<void(ShowResult)> onResult) {
  // Both kinds draw on the same ready ad. The kind changes the overlay's wording and the log, not
  // the timing or the skip rule.
  const AdKind kind = placement == kRewardedPlacement ? AdKind::RewardedVideo : AdKind::Video;
  // Copies onResult, since the overlay ends long after this call returns. The handler runs before
  // the next load starts, so isReady() is still false inside it.
  auto ended = [this, onResult](ShowResult result) {
    if (onResult) onResult(result);
    load();  // the next ad loads by itself
  };
  if (!ready_ || !networks_->show(kSecond, kind, placement, ended)) {
    // Nothing ready and a refused overlay both end as Failed. The result is queued so that the
    // caller's handler does not run inside its own show() call.
    if (onResult) networks_->queue([onResult] { onResult(ShowResult::Failed); });
    return;
  }
  ready_ = false;
}

// --- the service ---

AdNetworks::AdNetworks(World& world, std::unique_ptr<AdBackend> backend)
    : world_(world), backend_(backend ? std::move(backend) : makeSimulatedAds({}, 1)) {}

AdNetworks::~AdNetworks() = default;

std::shared_ptr<InterstitialAd> AdNetworks::createInterstitial(const std::string& adUnitId) {
  return std::make_shared<InterstitialAd>(*this, adUnitId);
}

void AdNetworks::startLoad(AdKind kind, std::function<void(const AdFill&)> done) {
  // The outcome is settled when the load starts and only reported when its time is up.
  AdFill fill = backend_->decide(kind);
  // Read before `fill` is moved from. A negative time counts as 0, and such a load still ends in
  // beginFrame, not inside this call.
  const float left = std::max(0.0f, fill.seconds);
  loads_.push_back(Load{left, std::move(fill), std::move(done)});
}

bool AdNetworks::show(std::string network, AdKind kind, std::string placement, std::function<void(ShowResult)> ended) {
  // Checked before anything is built, so a refusal leaves the current ad untouched and `ended` is
  // not called.
  if (showing_) {
    spdlog::info("{} ad network: an ad is already on screen", network);
    return false;
  }
  showing_ = std::make_unique<Showing>();
  showing_->info = Overlay{std::move(network), kind, std::move(placement), 0};
  showing_->ended = std::move(ended);
  buildOverlay(*showing_);
  refreshOverlay(*showing_);
  spdlog::info("{} ad network shows a {}", showing_->info.network, kindName(kind));
  if (onShown) onShown(showing_->info);
  return true;
}

bool AdNetworks::closeOverlay() {
  // An interstitial stays up until this succeeds; beginFrame does not end it by time.
  if (!showing_ || showing_->info.kind != AdKind::Interstitial || showing_->info.elapsed < kCloseAfter) return false;
  end(ShowResult::Finished);
  return true;
}

bool AdNetworks::skipOverlay() {
  // Applies to rewarded videos too: pressed at 3.5 s, the button ends one as Skipped, without the
  // reward.
  if (!showing_ || showing_->info.kind == AdKind::Interstitial || showing_->info.elapsed < kSkipAfter) return false;
  end(ShowResult::Skipped);
  return true;
}

bool AdNetworks::watchToEnd() {
  // Elapsed time is not checked, so a video can be finished in its first second.
  if (!showing_ || showing_->info.kind == AdKind::Interstitial) return false;
  end(ShowResult::Finished);
  return true;
}

void AdNetworks::end(ShowResult result) {
  // Taking the ad out first makes showing() false before any listener runs, so onClosed or a
  // queued handler can already show the next ad.
  std::unique_ptr<Showing> s = std::move(showing_);
  if (GameObject* root = s->root.get()) world_.destroy(*root);
  spdlog::info("{} ad network: {} closed ({})", s->info.network, kindName(s->info.kind),
               result == ShowResult::Finished  ? "finished"
               : result == ShowResult::Skipped ? "skipped"
                                               : "failed");
  // This listener is called at once, while the ad object's own callback waits in the queue.
  if (onClosed) onClosed(s->info, result);
  queue([ended = std::move(s->ended), result] {
    if (ended) ended(result);
  });
}

void AdNetworks::beginFrame(World&, float unscaledDt) {
  // Loads that ended: their objects change state and queue the network's events.
  std::vector<Load> due;
  // Due loads are moved out before their callbacks run, because a callback may start another load
  // and grow loads_. With 0.4 s frames a 1 s load goes 0.6, 0.2, -0.2 and ends on the third.
  for (auto it = loads_.begin(); it != loads_.end();) {
    it->left -= unscaledDt;
    if (it->left <= 0) {
      due.push_back(std::move(*it));
      it = loads_.erase(it);
    } else {
      ++it;
    }
  }
  for (Load& l : due) l.done(l.fill);
  // The clock advances before the queue is taken below, so the result of a video that reaches 5 s
  // here is delivered in this same call.
  if (showing_) {
    showing_->info.elapsed += unscaledDt;
    if (showing_->info.kind != AdKind::Interstitial && showing_->info.elapsed >= kVideoSeconds)
      end(ShowResult::Finished);
    else
      refreshOverlay(*showing_);
  }
  // Events asked for before this frame, in order; ones they queue wait for the next frame.
  std::vector<std::function<void()>> now = std::move(events_);
  // A moved-from vector has no guaranteed content; clearing it ensures that handlers queue into an
  // empty list.
  events_.clear();
  for (auto& e : now) e();
}

void AdNetworks::buildOverlay(Showing& s) {
  GameObject& root = world_.createObject("AdOverlay");
  // The ad outlives a scene change and stays until end() destroys its root.
  root.keepAcrossScenes();
  s.root = ns::Ref<GameObject>(&root);
  root.addComponent<Canvas>().sortingOrder = 1000;
  placeRect(root, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(1280, 720));
  GameObject& backdrop = world_.createObject("Backdrop", &root);
  placeRect(backdrop, Vec2(0), Vec2(1), Vec2(0), Vec2(0));
  backdrop.addComponent<UIImage>().color = Color{0.05f, 0.06f, 0.09f, 1};
  const std::string title = s.info.network == kFirst ? "Sponsored by Network One" : "Sponsored by Network Two";
  label(world_, root, "Title", Vec2(0, 120), Vec2(900, 60), 40).text = title;
  label(world_, root, "Kind", Vec2(0, 50), Vec2(900, 40), 26).text =
      s.info.kind == AdKind::Interstitial ? "Advertisement"
      : s.info.kind == AdKind::Video      ? "Video advertisement"
                                          : "Watch to the end to earn your reward";
  s.countdown = ns::Ref<UIText>(&label(world_, root, "Countdown", Vec2(0, -20), Vec2(900, 40), 24));
  GameObject& button = world_.createObject("Button", &root);
  placeRect(button, Vec2(1), Vec2(1), Vec2(-110, -50), Vec2(180, 60));
  button.addComponent<UIImage>().color = Color{0.25f, 0.27f, 0.32f, 1};
  button.addComponent<UIButton>().addListener([this] {
    // closeOverlay() refuses videos, so one button serves both kinds: for a video the press falls
    // through to skipOverlay().
    if (!closeOverlay()) skipOverlay();
  });
  s.button = ns::Ref<GameObject>(&button);
  s.buttonLabel = ns::Ref<UIText>(&label(world_, button, "Label", Vec2(0), Vec2(180, 60), 24));
}

void AdNetworks::refreshOverlay(Showing& s) {
  const float t = s.info.elapsed;
  const bool interstitial = s.info.kind == AdKind::Interstitial;
  if (UIText* c = s.countdown.get()) {
    // Rounded up so the count reaches 0 only when the time is over: an interstitial at 0.5 s has
    // 1.5 left and reads "Close in 2 s"; at 2 s the text is empty.
    const int left = static_cast<int>(std::ceil((interstitial ? kCloseAfter : kVideoSeconds) - t));
    c->text = left > 0 ? (interstitial ? fmt::format("Close in {} s", left) : fmt::format("{} s", left)) : "";
  }
  // Same limits as closeOverlay() and skipOverlay(), so the button appears when a press would
  // work.
  const bool pressable = interstitial ? t >= kCloseAfter : t >= kSkipAfter;
  if (GameObject* b = s.button.get()) b->setActive(pressable);
  if (UIText* l = s.buttonLabel.get()) l->text = interstitial ? "Close" : "Skip";
}

}  // namespace ns
