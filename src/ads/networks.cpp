/*
 * Keeps the one installed network and passes its reports to the subscribers in the order they
 * subscribed, as the map is sorted by rising id. Subscribers belong to the registry and not to the
 * network, so they stay when another network is installed.
 */
#include "ads/networks.hpp"

#include <map>
#include <utility>

#include <spdlog/spdlog.h>

namespace quillo::ads {
namespace {

struct Registry {
  std::unique_ptr<AdNetwork> network;
  std::map<Networks::Subscription, AdEvents> subscribers;
  Networks::Subscription next = 1;
};

Registry& registry() {
  static Registry s;
  return s;
}

// Copies first: a subscriber may unsubscribe (or subscribe) while it is told.
template <typename Fn>
void each(Fn fn) {
  auto copy = registry().subscribers;
  for (auto& [id, events] : copy) {
    // Skips a subscriber removed earlier in this same round; one added during it hears only the
    // next report.
    if (registry().subscribers.count(id)) {
      fn(events);
    }
  }
}

// A subscriber may leave handlers unset, and calling an empty std::function throws, hence the test
// before each call.
void wire(AdNetwork& network) {
  AdEvents fan;
  fan.loaded = [](AdType t) {
    each([t](AdEvents& e) {
      if (e.loaded) {
        e.loaded(t);
      }
    });
  };
  fan.loadFailed = [](AdType t, LoadError why) {
    each([t, why](AdEvents& e) {
      if (e.loadFailed) {
        e.loadFailed(t, why);
      }
    });
  };
  fan.shown = [](AdType t) {
    each([t](AdEvents& e) {
      if (e.shown) {
        e.shown(t);
      }
    });
  };
  fan.showFailed = [](AdType t) {
    each([t](AdEvents& e) {
      if (e.showFailed) {
        e.showFailed(t);
      }
    });
  };
  fan.closed = [](AdType t, bool finished) {
    each([t, finished](AdEvents& e) {
      if (e.closed) {
        e.closed(t, finished);
      }
    });
  };
  network.SetEvents(std::move(fan));
}

}  // namespace

void Networks::Install(std::unique_ptr<AdNetwork> network) {
  // Destroys the previous network, so a pointer from Current() must not be kept across this.
  registry().network = std::move(network);
  if (registry().network) {
    wire(*registry().network);
    spdlog::info("ads: the {} network is installed", registry().network->Name());
  }
}

AdNetwork* Networks::Current() {
  return registry().network.get();
}

Networks::Subscription Networks::Subscribe(AdEvents events) {
  const Subscription id = registry().next++;
  registry().subscribers.emplace(id, std::move(events));
  return id;
}

void Networks::Unsubscribe(Subscription id) {
  registry().subscribers.erase(id);
}

}  // namespace quillo::ads
