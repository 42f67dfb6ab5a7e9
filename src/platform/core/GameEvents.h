#pragma once
// Game events: what happened in a run, told by the components that made it happen, in that order.
// The run report, the autoplay bot and tests subscribe; nothing has to poll flags or read shown texts
// to learn an outcome. Delivery is synchronous, on the main thread, inside the publishing call.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ns {

namespace event {
struct SceneLoaded {
  std::string scene;
};
/// A mission ended. `level` and `gun` are 1-based; `kills` counts the mission's kills so far.
struct MissionWon {
  int level = 0;
  int gun = 0;
  int kills = 0;
};
/// `reason` is the loss as the result page tells it ("Bitten to death"), empty when none is known.
struct MissionLost {
  int level = 0;
  int gun = 0;
  int kills = 0;
  std::string reason = {};
};
/// A target died; `zone` is the tag of the collider that took the last hit ("Head", "Body", "Hand",
/// "Leg"), empty when it died by other means.
struct Kill {
  std::string target;
  std::string zone;
};
/// Coins entered the balance; `total` is the balance afterwards.
struct CoinsAdded {
  std::int64_t amount = 0;
  std::int64_t total = 0;
};
struct PageOpened {
  std::string page;
};
struct GunBought {
  int gun = 0;  ///< 1-based
  std::int64_t price = 0;
};
struct GunSelected {
  int gun = 0;  ///< 1-based
};
struct LevelSelected {
  int level = 0;  ///< 1-based
};
/// An ad began or ended showing; `network` names the ad network, `kind` the format
/// ("interstitial", "video", "rewarded", "menu", "exit").
struct AdShown {
  std::string network;
  std::string kind;
};
struct AdClosed {
  std::string network;
  std::string kind;
  bool completed = false;  ///< a rewarded video watched to the end
};
struct RewardPaid {
  std::string reason;
  std::int64_t amount = 0;
};
struct AddressOpened {
  std::string address;
};
struct PopupOpened {
  std::string popup;
};
struct ShareSent {
  std::string channel;
};
struct ConfigRead {
  std::string source;  ///< "download" or "file"
};
struct ConfigFailed {
  std::string reason;
};
struct KillcamStarted {
  std::string target;
};
/// Anything else: a name and text fields, for events too rare to deserve a type.
struct Named {
  std::string name;
  std::vector<std::pair<std::string, std::string>> fields;
};
}  // namespace event

using GameEvent =
    std::variant<event::SceneLoaded, event::MissionWon, event::MissionLost, event::Kill, event::CoinsAdded,
                 event::PageOpened, event::GunBought, event::GunSelected, event::LevelSelected, event::AdShown,
                 event::AdClosed, event::RewardPaid, event::AddressOpened, event::PopupOpened, event::ShareSent,
                 event::ConfigRead, event::ConfigFailed, event::KillcamStarted, event::Named>;

/// The event's name as reports write it ("mission_won"); a Named event's own name.
std::string_view eventName(const GameEvent& e);

struct GameEventsState;

/// The world's event stream.
class GameEvents {
 public:
  using Listener = std::function<void(const GameEvent&)>;

  /// Keeps a listener subscribed while it lives; harmless after the stream is gone.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }
    void reset();
    bool active() const { return !state_.expired(); }

   private:
    friend class GameEvents;
    Subscription(std::weak_ptr<GameEventsState> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
    std::weak_ptr<GameEventsState> state_;
    std::uint64_t id_ = 0;
  };

  GameEvents();
  GameEvents(const GameEvents&) = delete;
  GameEvents& operator=(const GameEvents&) = delete;

  /// `listener` receives every event published from now on, in publishing order.
  [[nodiscard]] Subscription subscribe(Listener listener);
  /// Delivers `e` to every listener subscribed before this call, in the order they subscribed.
  void publish(const GameEvent& e);

 private:
  std::shared_ptr<GameEventsState> state_;
};

}  // namespace ns
