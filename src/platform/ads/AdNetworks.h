#pragma once
// The two simulated ad networks, with exactly the operations the game's scheduler uses:
//   first network:  interstitial objects (load, is-loaded, show, closed event) and one shared
//                   rewarded-video object (load with an ad unit id, is-loaded, show, seven events);
//   second network: initialize with a game id, is-ready, show the default placement, show a named
//                   placement with a result callback (failed, skipped, finished).
// An ad on screen is a full-screen overlay built from UI objects (so screenshots and headless runs
// show it): an interstitial gets its close button after 2 s; a video counts down 5 s, can be skipped
// after 3 s and closes by itself at its end; a rewarded video reports its reward only when watched
// to the end. The overlay counts real time, so it runs while the game's time scale is 0.
// Loads end after the back end's time (real time). Every event is queued and delivered in the frame's
// input phase, on the main thread, never inside the call that caused it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdBackend.h"
#include "platform/core/Ref.h"
#include "platform/core/System.h"

namespace ns {

class AdNetworks;
class GameObject;
class UIText;
class UIButton;
class World;

/// How a show of the second network ended.
enum class ShowResult { Failed, Skipped, Finished };

/// The first network's interstitial for one ad unit.
class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  InterstitialAd(AdNetworks& networks, std::string adUnitId) : networks_(&networks), adUnitId_(std::move(adUnitId)) {}
  /// The closed event (delivered on the main thread).
  std::function<void()> onAdClosed;
  /// Loads an ad; ignored while one is loading or loaded.
  void loadAd();
  /// True once loaded; a shown interstitial is not loaded until it is loaded again.
  bool isLoaded() const { return state_ == State::Loaded; }
  /// Shows it when loaded; otherwise nothing.
  void show();
  const std::string& adUnitId() const { return adUnitId_; }

 private:
  friend class AdNetworks;
  enum class State { Empty, Loading, Loaded };
  AdNetworks* networks_;
  std::string adUnitId_;
  State state_ = State::Empty;
};

/// The first network's one rewarded-video object.
class RewardedVideoAd {
 public:
  explicit RewardedVideoAd(AdNetworks& networks) : networks_(&networks) {}
  std::function<void()> onAdLoaded;
  std::function<void(const std::string& message)> onAdFailedToLoad;
  std::function<void()> onAdOpening;
  std::function<void()> onAdStarted;
  std::function<void(const std::string& type, double amount)> onAdRewarded;
  std::function<void()> onAdClosed;
  std::function<void()> onAdLeftApplication;
  /// Loads a video for `adUnitId`; ignored while one is loading or loaded.
  void loadAd(const std::string& adUnitId);
  bool isLoaded() const { return loaded_; }
  /// Shows the loaded video; otherwise nothing.
  void show();

 private:
  friend class AdNetworks;
  AdNetworks* networks_;
  bool loading_ = false;
  bool loaded_ = false;
};

/// The second network: placements that load by themselves once initialized, and again after each show.
class VideoAdNetwork {
 public:
  explicit VideoAdNetwork(AdNetworks& networks) : networks_(&networks) {}
  static constexpr const char* kDefaultPlacement = "video";
  void initialize(const std::string& gameId, bool testMode);
  bool isInitialized() const { return initialized_; }
  const std::string& gameId() const { return gameId_; }
  /// The default placement has an ad ready.
  bool isReady() const { return ready_; }
  /// Shows the default placement (a skippable video) when ready.
  void show();
  /// Shows `placement` ("rewardedVideo" is rewarded); `onResult` gets how it ended, also Failed when
  /// nothing was ready.
  void show(const std::string& placement, std::function<void(ShowResult)> onResult);

 private:
  friend class AdNetworks;
  void load();
  AdNetworks* networks_;
  std::string gameId_;
  bool initialized_ = false;
  bool loading_ = false;
  bool ready_ = false;
};

class AdNetworks : public System {
 public:
  static constexpr float kCloseAfter = 2;    ///< s before an interstitial can be closed
  static constexpr float kVideoSeconds = 5;  ///< s a video runs
  static constexpr float kSkipAfter = 3;     ///< s before a video can be skipped

  AdNetworks(World& world, std::unique_ptr<AdBackend> backend);
  ~AdNetworks() override;

  /// A new interstitial object of the first network.
  std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId);
  /// The first network's shared rewarded-video object.
  RewardedVideoAd& rewardedVideo() { return rewarded_; }
  /// The second network.
  VideoAdNetwork& videoNetwork() { return video_; }

  /// The ad on screen.
  struct Overlay {
    std::string network;  ///< "first" or "second"
    AdKind kind = AdKind::Interstitial;
    std::string placement;
    float elapsed = 0;  ///< s of real time on screen
  };
  bool showing() const { return static_cast<bool>(showing_); }
  const Overlay* overlay() const { return showing_ ? &showing_->info : nullptr; }
  /// The close button of an interstitial (after 2 s); false when it cannot be pressed now.
  bool closeOverlay();
  /// The skip button of a video (after 3 s): ends it unrewarded; false when it cannot be pressed now.
  bool skipOverlay();
  /// Runs a video to its end now (as if watched): rewarded, then closed. False when no video shows.
  bool watchToEnd();

  /// Told about every ad shown and closed (the run report listens).
  std::function<void(const Overlay&)> onShown;
  std::function<void(const Overlay&, ShowResult)> onClosed;

  void beginFrame(World& world, float unscaledDt) override;

 private:
  friend class InterstitialAd;
  friend class RewardedVideoAd;
  friend class VideoAdNetwork;
  struct Load {
    float left = 0;
    AdFill fill;
    std::function<void(const AdFill&)> done;
  };
  struct Showing {
    Overlay info;
    std::function<void(ShowResult)> ended;  // runs when it leaves the screen
    bool rewarded = false;
    Ref<GameObject> root;
    Ref<UIText> countdown;
    Ref<GameObject> button;
    Ref<UIText> buttonLabel;
  };
  void startLoad(AdKind kind, std::function<void(const AdFill&)> done);
  /// Puts an ad on screen; `ended` runs when it goes. Refused (false) while another shows.
  bool show(std::string network, AdKind kind, std::string placement, std::function<void(ShowResult)> ended);
  void end(ShowResult result);
  void queue(std::function<void()> event) { events_.push_back(std::move(event)); }
  void buildOverlay(Showing& s);
  void refreshOverlay(Showing& s);

  World& world_;
  std::unique_ptr<AdBackend> backend_;
  RewardedVideoAd rewarded_{*this};
  VideoAdNetwork video_{*this};
  std::vector<Load> loads_;
  std::vector<std::function<void()>> events_;
  std::unique_ptr<Showing> showing_;
};

}  // namespace ns
