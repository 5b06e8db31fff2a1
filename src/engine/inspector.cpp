/*
 * Keeps the registered providers, commands and notes, and answers a driver's requests from them.
 * Each registration gets an id that its Token carries; when the token dies or is overwritten, it
 * removes that id from the shared instance.
 */
#include "engine/inspector.hpp"

#include <algorithm>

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

}  // namespace engine
