#include "engine/inspector.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

Inspector::Token& Inspector::Token::operator=(Token&& o) noexcept {
  if (this != &o) {
    if (id_) {
      Inspector::shared().remove(id_);
    }
    // The old registration is dropped before the new id is taken over. The source is left with 0,
    // an id never handed out because counting starts at 1, so it removes nothing.
    id_ = std::exchange(o.id_, 0);
  }
  return *this;
}

Inspector::Token::~Token() {
  if (id_) {
    Inspector::shared().remove(id_);
  }
}

Inspector& Inspector::shared() {
  static Inspector inspector;
  return inspector;
}

Inspector::Token Inspector::addStateProvider(StateProvider provider) {
  std::uint64_t id = next_id_++;
  providers_.push_back({id, std::move(provider)});
  return Token(id);
}

Inspector::Token Inspector::addCommand(std::string name, Command command) {
  std::uint64_t id = next_id_++;
  commands_.push_back({id, std::move(name), std::move(command)});
  return Token(id);
}

// Providers run in order of registration and write into the same object, so a later one can
// overwrite an earlier one's member.
void Inspector::fillState(nlohmann::json& state) const {
  for (const auto& p : providers_) {
    p.fn(state);
  }
}

bool Inspector::hasCommand(const std::string& name) const {
  return std::any_of(commands_.begin(), commands_.end(),
                     [&](const NamedCommand& c) { return c.name == name; });
}

nlohmann::json Inspector::runCommand(const std::string& name, const nlohmann::json& request) const {
  // Searched from the back so that the newest registration wins; once its token is gone, the older
  // one answers again.
  for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
    if (it->name == name) {
      return it->fn(request);
    }
  }
  return nullptr;
}

void Inspector::note(const std::string& channel, std::string what) {
  std::vector<std::string>& list = notes_[channel];
  if (list.size() >= kMaxNotes) {
    list.erase(list.begin());
  }
  list.push_back(std::move(what));
}

std::vector<std::string> Inspector::takeNotes(const std::string& channel) {
  auto it = notes_.find(channel);
  if (it == notes_.end()) {
    return {};
  }
  return std::exchange(it->second, {});
}

// Both lists draw ids from one counter, so an id matches in at most one of them.
void Inspector::remove(std::uint64_t id) {
  std::erase_if(providers_, [&](const Provider& p) { return p.id == id; });
  std::erase_if(commands_, [&](const NamedCommand& c) { return c.id == id; });
}

std::optional<std::int64_t> boundedInt(const nlohmann::json& value, std::int64_t lo,
                                       std::int64_t hi) {
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (hi < 0 || u > static_cast<std::uint64_t>(hi) ||
        (lo > 0 && u < static_cast<std::uint64_t>(lo))) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) {
    const auto i = value.get<std::int64_t>();
    return i < lo || i > hi ? std::nullopt : std::optional<std::int64_t>(i);
  }
  if (value.is_number_float()) {
    // 3.0 is three; 2.5 or 1e300 is no whole number this command can use.
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d || d < static_cast<double>(lo) ||
        d > static_cast<double>(hi)) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

std::optional<double> boundedNumber(const nlohmann::json& value, double lo, double hi) {
  if (!value.is_number()) {
    return std::nullopt;
  }
  const double d = value.get<double>();
  if (!std::isfinite(d) || d < lo || d > hi) {
    return std::nullopt;
  }
  return d;
}

std::optional<std::int64_t> commandInt(const nlohmann::json& request, const char* key,
                                       std::int64_t lo, std::int64_t hi) {
  auto it = request.find(key);
  return it == request.end() ? std::nullopt : boundedInt(*it, lo, hi);
}

std::optional<double> commandNumber(const nlohmann::json& request, const char* key, double lo,
                                    double hi) {
  auto it = request.find(key);
  return it == request.end() ? std::nullopt : boundedNumber(*it, lo, hi);
}

}  // namespace engine
