#pragma once

#include <cstdint>
#include <memory>

#include "ads/ad_network.hpp"

namespace quillo::ads {

// The ad network installed for the run, and the facades that listen to it.
// The network's reports fan out to every subscriber.
class Networks {
 public:
  using Subscription = std::uint64_t;
  // Installs the network (null: none; nothing ever loads).
  static void Install(std::unique_ptr<AdNetwork> network);
  static AdNetwork* Current();
  static Subscription Subscribe(AdEvents events);
  static void Unsubscribe(Subscription id);
};

}  // namespace quillo::ads
