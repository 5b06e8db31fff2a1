#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

namespace detail {
// A per-thread generator for masking keys; masks only need to differ between
// values and runs, not to be unpredictable to the OS.
inline std::uint64_t nextMask() {
  thread_local std::uint64_t state = [] {
    std::random_device device;
    return (std::uint64_t{device()} << 32) ^ device() ^ 0x9E3779B97F4A7C15ull;
  }();
  // splitmix64
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

template <typename T>
struct ObscuredBits {
  using type = std::conditional_t<sizeof(T) <= 4, std::uint32_t, std::uint64_t>;
};
}  // namespace detail

// A number, flag or text that is kept in memory XOR-masked with a random key,
// so a memory scanner does not find the player's coin count as a plain value.
// It converts implicitly to and from its plain type.
template <typename T>
class Obscured {
  static_assert(std::is_arithmetic_v<T>, "Obscured<T> holds numbers, bools or std::string");
  using Bits = typename detail::ObscuredBits<T>::type;

 public:
  Obscured() : Obscured(T{}) {}
  Obscured(T value) { set(value); }  // NOLINT(google-explicit-constructor): converts like T
  Obscured(const Obscured& other) : Obscured(other.get()) {}
  Obscured& operator=(const Obscured& other) {
    set(other.get());
    return *this;
  }
  Obscured& operator=(T value) {
    set(value);
    return *this;
  }

  operator T() const { return get(); }  // NOLINT(google-explicit-constructor)

  // Returns the plain value.
  T get() const {
    Bits bits = masked_ ^ mask_;
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
  }
  // Stores the value under a fresh mask.
  void set(T value) {
    Bits bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    mask_ = static_cast<Bits>(detail::nextMask());
    masked_ = bits ^ mask_;
  }

  Obscured& operator+=(T delta)
    requires(!std::is_same_v<T, bool>)
  {
    set(static_cast<T>(get() + delta));
    return *this;
  }
  Obscured& operator-=(T delta)
    requires(!std::is_same_v<T, bool>)
  {
    set(static_cast<T>(get() - delta));
    return *this;
  }
  Obscured& operator++()
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  {
    return *this += 1;
  }
  T operator++(int)
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  {
    T old = get();
    *this += 1;
    return old;
  }
  Obscured& operator--()
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  {
    return *this -= 1;
  }

 private:
  Bits masked_ = 0;
  Bits mask_ = 0;
};

// Text variant: the bytes are masked with a key stream drawn from one seed.
template <>
class Obscured<std::string> {
 public:
  Obscured() { set({}); }
  Obscured(std::string_view value) { set(value); }    // NOLINT(google-explicit-constructor)
  Obscured(const std::string& value) { set(value); }  // NOLINT(google-explicit-constructor)
  Obscured(const char* value) { set(value); }         // NOLINT(google-explicit-constructor)
  Obscured(const Obscured& other) { set(other.get()); }
  Obscured& operator=(const Obscured& other) {
    set(other.get());
    return *this;
  }
  Obscured& operator=(std::string_view value) {
    set(value);
    return *this;
  }
  Obscured& operator=(const std::string& value) {
    set(value);
    return *this;
  }
  Obscured& operator=(const char* value) {
    set(value);
    return *this;
  }

  operator std::string() const { return get(); }  // NOLINT(google-explicit-constructor)

  // Returns the plain text.
  std::string get() const {
    std::string out = masked_;
    applyMask(out, seed_);
    return out;
  }
  // Stores the text under a fresh mask.
  void set(std::string_view value) {
    seed_ = detail::nextMask();
    masked_.assign(value);
    applyMask(masked_, seed_);
  }
  bool empty() const { return masked_.empty(); }

  friend bool operator==(const Obscured& a, std::string_view b) { return a.get() == b; }
  friend bool operator==(const Obscured& a, const char* b) { return a.get() == b; }
  friend bool operator==(const Obscured& a, const std::string& b) { return a.get() == b; }
  friend bool operator==(const Obscured& a, const Obscured& b) { return a.get() == b.get(); }

 private:
  static void applyMask(std::string& bytes, std::uint64_t seed) {
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (i % 8 == 0) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
      }
      bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^
                                   static_cast<unsigned char>(state >> (8 * (i % 8))));
    }
  }

  std::string masked_;
  std::uint64_t seed_ = 0;
};

using ObscuredInt = Obscured<std::int32_t>;
using ObscuredLong = Obscured<std::int64_t>;
using ObscuredFloat = Obscured<float>;
using ObscuredDouble = Obscured<double>;
using ObscuredBool = Obscured<bool>;
using ObscuredString = Obscured<std::string>;

}  // namespace platform
