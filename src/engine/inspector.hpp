#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// A registry through which live parts of a program publish what a test driver
// may read (state providers) and do (commands), without the driver knowing
// them. Registrations are scoped: keep the returned token for as long as the
// provider's owner lives.
class Inspector {
 public:
  using StateProvider = std::function<void(nlohmann::json& state)>;
  using Command = std::function<nlohmann::json(const nlohmann::json& request)>;

  class Token {
   public:
    Token() = default;
    explicit Token(std::uint64_t id) : id_(id) {}
    Token(Token&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
    Token& operator=(Token&& o) noexcept;
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    ~Token();

   private:
    std::uint64_t id_ = 0;
  };

  static Inspector& shared();

  // Adds a provider that writes its members into the state snapshot.
  [[nodiscard]] Token addStateProvider(StateProvider provider);
  // Adds a named command; a later registration of the same name wins.
  [[nodiscard]] Token addCommand(std::string name, Command command);

  void fillState(nlohmann::json& state) const;

  // Notes that something happened on a channel ("sounds", "effects"), so a
  // driver can report what happened between two of its looks. A channel keeps
  // the latest kMaxNotes; older ones are dropped.
  void note(const std::string& channel, std::string what);
  // Returns the notes of a channel since the last take, oldest first, and
  // forgets them.
  std::vector<std::string> takeNotes(const std::string& channel);
  static constexpr std::size_t kMaxNotes = 256;
  // Returns the command's answer, or nullopt-like null when none is registered.
  bool hasCommand(const std::string& name) const;
  nlohmann::json runCommand(const std::string& name, const nlohmann::json& request) const;

 private:
  void remove(std::uint64_t id);
  struct Provider {
    std::uint64_t id;
    StateProvider fn;
  };
  struct NamedCommand {
    std::uint64_t id;
    std::string name;
    Command fn;
  };
  std::vector<Provider> providers_;
  std::vector<NamedCommand> commands_;
  std::map<std::string, std::vector<std::string>> notes_;
  std::uint64_t next_id_ = 1;
};

// Numbers a command brings, checked before use: a cast of one past its type's
// range is undefined, so what is absent, not finite, not whole (for a whole
// number) or outside [lo, hi] gives nothing and the command is refused.
std::optional<std::int64_t> commandInt(const nlohmann::json& request, const char* key,
                                       std::int64_t lo, std::int64_t hi);
std::optional<double> commandNumber(const nlohmann::json& request, const char* key, double lo,
                                    double hi);
// The same for a value already found (a list's item).
std::optional<std::int64_t> boundedInt(const nlohmann::json& value, std::int64_t lo,
                                       std::int64_t hi);
std::optional<double> boundedNumber(const nlohmann::json& value, double lo, double hi);

}  // namespace engine
