/*
 * Keeps the list of listeners and delivers each event to them in turn, inside the publishing call.
 * The list lives in a shared state: the stream owns it, and each Subscription holds a weak pointer
 * plus an id, so either side may go first. publish works from a copy of the list but checks the
 * current one before each call.
 */
#include "platform/core/GameEvents.h"

#include <algorithm>

namespace ns {

struct GameEventsState {
  struct Entry {
    std::uint64_t id;
    // Shared so that the copy made by publish keeps a listener alive while it runs, even if it
    // unsubscribes itself.
    std::shared_ptr<GameEvents::Listener> listener;
  };
  std::vector<Entry> listeners;
  // Ids start at 1 and are not reused, so an old id cannot remove a newer listener.
  std::uint64_t nextId = 1;
};

namespace {

// Joins several lambdas into one callable, letting std::visit choose by event type. An event type
// that no lambda accepts fails to compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

// For a Named event the view points into the event itself, so it must not outlive it; the other
// names are literals.
std::string_view eventName(const GameEvent& e) {
  return std::visit(Overloaded{
                        [](const event::SceneLoaded&) -> std::string_view { return "scene_loaded"; },
                        [](const event::MissionWon&) -> std::string_view { return "mission_won"; },
                        [](const event::MissionLost&) -> std::string_view { return "mission_lost"; },
                        [](const event::Kill&) -> std::string_view { return "kill"; },
                        [](const event::CoinsAdded&) -> std::string_view { return "coins_added"; },
                        [](const event::PageOpened&) -> std::string_view { return "page_opened"; },
                        [](const event::GunBought&) -> std::string_view { return "gun_bought"; },
                        [](const event::GunSelected&) -> std::string_view { return "gun_selected"; },
                        [](const event::LevelSelected&) -> std::string_view { return "level_selected"; },
                        [](const event::AdShown&) -> std::string_view { return "ad_shown"; },
                        [](const event::AdClosed&) -> std::string_view { return "ad_closed"; },
                        [](const event::RewardPaid&) -> std::string_view { return "reward_paid"; },
                        [](const event::AddressOpened&) -> std::string_view { return "url_opened"; },
                        [](const event::PopupOpened&) -> std::string_view { return "popup_opened"; },
                        [](const event::ShareSent&) -> std::string_view { return "share_sent"; },
                        [](const event::ConfigRead&) -> std::string_view { return "config_read"; },
                        [](const event::ConfigFailed&) -> std::string_view { return "config_failed"; },
                        [](const event::KillcamStarted&) -> std::string_view { return "killcam_started"; },
                        [](const event::Named& n) -> std::string_view { return n.name; },
                    },
                    e);
}

GameEvents::GameEvents() : state_(std::make_shared<GameEventsState>()) {}

GameEvents::Subscription& GameEvents::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // Ends the subscription held so far before taking over the other one; otherwise its listener
    // would stay in the list with nobody to remove it.
    reset();
    state_ = std::move(other.state_);
    id_ = other.id_;
    other.state_.reset();
  }
  return *this;
}

void GameEvents::Subscription::reset() {
  // Does nothing when the stream is gone or this subscription was already reset.
  if (auto state = state_.lock()) {
    auto& list = state->listeners;
    std::erase_if(list, [&](const GameEventsState::Entry& e) { return e.id == id_; });
  }
  state_.reset();
}

// The returned Subscription must be kept, since its destructor removes the listener at once.
GameEvents::Subscription GameEvents::subscribe(Listener listener) {
  const std::uint64_t id = state_->nextId++;
  state_->listeners.push_back({id, std::make_shared<Listener>(std::move(listener))});
  return Subscription(state_, id);
}

void GameEvents::publish(const GameEvent& e) {
  // A listener may subscribe or unsubscribe while it is told: tell those of the moment of publishing
  // that are still subscribed when their turn comes.
  const std::vector<GameEventsState::Entry> now = state_->listeners;
  for (const auto& entry : now) {
    // With A, B and C subscribed, if A removes C and adds D, then B is told, C is skipped and D
    // waits for the next event.
    const bool still = std::any_of(state_->listeners.begin(), state_->listeners.end(),
                                   [&](const GameEventsState::Entry& x) { return x.id == entry.id; });
    if (still) (*entry.listener)(e);
  }
}

}  // namespace ns
