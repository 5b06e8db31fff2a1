#include "platform/settings.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.hpp"
#include "platform/crypto.hpp"
#include "platform/data_paths.hpp"

namespace platform {
namespace {

// The one slot that current, install, uninstall and installed share. It is returned by reference
// so that they can replace or empty it. Being a function-local static, it is built on first use
// and destroyed at normal program exit, which runs the destructor of Settings and its last commit.
std::unique_ptr<Settings>& installedSettings() {
  static std::unique_ptr<Settings> settings;
  return settings;
}

// Payload of a value: one type byte (variant index + 1), then the value in
// little-endian order or the UTF-8 text.
std::string encodePayload(const SettingValue& value) {
  // The type byte comes from the position in the variant, so the order of the alternatives is part
  // of the stored format and must agree with the cases in decodePayload. The int32 300 (0x012C) is
  // the first alternative and becomes the bytes 01 2C 01 00 00.
  std::string out(1, static_cast<char>(value.index() + 1));
  std::visit(
      [&out](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          out += v;
        } else if constexpr (std::is_same_v<V, bool>) {
          out += static_cast<char>(v ? 1 : 0);
        } else {
          std::uint64_t bits = 0;
          // Copying the raw bytes lets integers and floating-point numbers share one path without
          // any numeric conversion. On a little-endian host they land in the low bytes of bits,
          // which the loop below emits lowest first.
          std::memcpy(&bits, &v, sizeof(V));
          for (std::size_t i = 0; i < sizeof(V); ++i) {
            out += static_cast<char>((bits >> (8 * i)) & 0xFF);
          }
        }
      },
      value);
  return out;
}

template <typename V>
std::optional<SettingValue> readNumber(std::string_view body) {
  // The length must match exactly, so a cut or overlong number is refused instead of being padded
  // or truncated. The body 2C 01 00 00 passes for an int32 and gives 0x012C, which is 300; three
  // bytes would give nullopt.
  if (body.size() != sizeof(V)) {
    return std::nullopt;
  }
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < sizeof(V); ++i) {
    bits |= std::uint64_t{static_cast<unsigned char>(body[i])} << (8 * i);
  }
  V v;
  std::memcpy(&v, &bits, sizeof(V));
  return SettingValue(v);
}

// The reverse of encodePayload. Anything that encodePayload could not have produced yields
// nullopt: an empty payload, an unknown type byte, a number of the wrong length, or a bool other
// than 0 or 1. A string may be empty, since its type byte alone is a whole payload.
std::optional<SettingValue> decodePayload(std::string_view payload) {
  if (payload.empty()) {
    return std::nullopt;
  }
  const std::string_view body = payload.substr(1);
  switch (static_cast<unsigned char>(payload[0])) {
    case 1:
      return readNumber<std::int32_t>(body);
    case 2:
      return readNumber<std::int64_t>(body);
    case 3:
      return readNumber<float>(body);
    case 4:
      return readNumber<double>(body);
    case 5:
      if (body.size() != 1 || static_cast<unsigned char>(body[0]) > 1) {
        return std::nullopt;
      }
      return SettingValue(body[0] == 1);
    case 6:
      return SettingValue(std::string(body));
    default:
      return std::nullopt;
  }
}

Bytes toBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Writes the length as four little-endian bytes before the text, so "ab" becomes 02 00 00 00 61
// 62. The memcpy is skipped for empty text because an empty view may hold a null pointer.
void appendLengthPrefixed(Bytes& out, std::string_view text) {
  const auto n = static_cast<std::uint32_t>(text.size());
  const std::size_t at = out.size();
  out.resize(at + 4 + text.size());
  for (std::size_t i = 0; i < 4; ++i) {
    out[at + i] = static_cast<std::uint8_t>(n >> (8 * i));
  }
  if (!text.empty()) {
    std::memcpy(out.data() + at + 4, text.data(), text.size());
  }
}

// XORs data with a key stream of HMAC blocks over (nonce, counter).
void applyKeyStream(std::span<const std::uint8_t> mask_key, std::span<const std::uint8_t> nonce,
                    std::span<std::uint8_t> data) {
  // The block input is the nonce followed by a four-byte counter, and each HMAC yields 32 bytes of
  // stream. For 40 bytes of data, counter 0 covers bytes 0 to 31 and counter 1 covers the last 8.
  // XOR undoes itself, so a second call with the same key and nonce restores the data; masking and
  // unmasking both use this function.
  Bytes block_input(nonce.begin(), nonce.end());
  block_input.resize(nonce.size() + 4);
  for (std::size_t offset = 0, counter = 0; offset < data.size(); offset += 32, ++counter) {
    for (int i = 0; i < 4; ++i) {
      block_input[nonce.size() + static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>(counter >> (8 * i));
    }
    const Digest32 block = Crypto::hmacSha256(mask_key, block_input);
    for (std::size_t i = 0; i < 32 && offset + i < data.size(); ++i) {
      data[offset + i] ^= block[i];
    }
  }
}

// Binds a payload to its key, so a value moved under another key no longer matches its tag. The
// length prefix keeps the boundary clear: without it, key "ab" with payload "c" and key "a" with
// payload "bc" would feed the same bytes to the HMAC.
Digest32 obscuredTag(std::span<const std::uint8_t> tag_key, std::string_view key,
                     std::string_view payload) {
  Bytes input;
  appendLengthPrefixed(input, key);
  input.insert(input.end(), payload.begin(), payload.end());
  return Crypto::hmacSha256(tag_key, input);
}

// Runs one statement, logging a failure with its text.
bool exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    spdlog::error("settings: {} failed: {}", sql, error != nullptr ? error : "unknown error");
    // SQLite allocates the message, so it has to be released with sqlite3_free, and only after the
    // log line has used it. A null pointer is accepted there.
    sqlite3_free(error);
    return false;
  }
  return true;
}

// Finalises a prepared statement on every path out.
class Statement {
 public:
  // A failed prepare is logged and leaves the object false, so callers must test it before they
  // bind or step. The destructor may still run, since finalising a null statement does nothing.
  // Copying is disabled because two owners would finalise the same statement twice.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      spdlog::error("settings: cannot prepare {}: {}", sql, sqlite3_errmsg(db));
      stmt_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool stepDone(sqlite3* db, sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  // Reset makes the statement ready for the next key, and for a failed step it reports the same
  // error again, so the message below and a noteDamage call by the caller still see it. Clearing
  // the bindings drops pointers into buffers that the caller bound with SQLITE_STATIC and that may
  // soon be gone.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc != SQLITE_DONE) {
    spdlog::error("settings: write failed: {}", sqlite3_errmsg(db));
    return false;
  }
  return true;
}

// Moves what stands at path to a name no earlier one took, so nothing kept
// aside before is overwritten.
bool keepAside(const std::filesystem::path& path, std::filesystem::path& aside) {
  for (int n = 0; n < 1000; ++n) {
    aside = path;
    aside += n == 0 ? ".damaged" : ".damaged." + std::to_string(n);
    std::error_code ec;
    if (std::filesystem::symlink_status(aside, ec).type() !=
        std::filesystem::file_type::not_found) {
      continue;
    }
    std::filesystem::rename(path, aside, ec);
    return !ec;
  }
  return false;
}

std::optional<Bytes> loadOrCreateInstallKey(const std::filesystem::path& dir) {
  const std::filesystem::path path = dir / Settings::kKeyFile;
  auto loaded = AtomicFile::load(path);
  // A key that cannot be read now may be readable in a moment (a restore or a
  // sync tool at work, a busy disk): the values it protects are worth a wait.
  int tries = 1;
  for (auto wait = std::chrono::milliseconds(50); tries < 6; wait *= 2, ++tries) {
    const auto* error = std::get_if<AtomicFile::ReadError>(&loaded);
    if (error == nullptr || error->missing) {
      break;
    }
    std::this_thread::sleep_for(wait);
    loaded = AtomicFile::load(path);
  }
  if (const auto* error = std::get_if<AtomicFile::ReadError>(&loaded); error && !error->missing) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) {
      // The key is there but will not read: replacing it would lose what it
      // protects for good, so it is left alone and the stores are not opened.
      spdlog::error(
          "settings: the integrity key {} cannot be read after {} tries ({}); it is left in "
          "place and the stores are not opened",
          path.string(), tries, error->text);
      return std::nullopt;
    }
    // Something that is no file stands where the key belongs: kept aside, a new key made.
    std::filesystem::path aside;
    if (!keepAside(path, aside)) {
      spdlog::error("settings: the integrity key cannot be read ({}) nor moved aside", error->text);
      return std::nullopt;
    }
    spdlog::error(
        "settings: the integrity key cannot be read ({}); it is kept as {}, a new key is made "
        "and protected values written with the old one will read as absent",
        error->text, aside.string());
  }
  if (auto* text = std::get_if<std::string>(&loaded)) {
    Bytes key;
    std::string_view trimmed(*text);
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) {
      trimmed.remove_suffix(1);
    }
    if (Hex::decode(trimmed, key) && key.size() == 32) {
      return key;
    }
    // Keep the damaged key for a maintainer; values tagged with it will read as absent.
    std::filesystem::path aside;
    if (!keepAside(path, aside)) {
      spdlog::error("settings: the integrity key {} is damaged and cannot be moved aside",
                    path.string());
      return std::nullopt;
    }
    spdlog::error(
        "settings: the integrity key {} is damaged; it is kept as {}, a new key is made and "
        "protected values written with the old one will read as absent",
        path.string(), aside.string());
  }
  Bytes key(32);
  if (!Crypto::randomBytes(key)) {
    spdlog::error("settings: the system's random generator failed; cannot make an integrity key");
    return std::nullopt;
  }
  if (auto error = AtomicFile::write(path, Hex::encode(key) + "\n", AtomicFile::Mode::Private)) {
    spdlog::error("settings: cannot write the integrity key: {}", *error);
    return std::nullopt;
  }
  return key;
}

}  // namespace

// ---------------------------------------------------------------- PlainStore

void PlainStore::put(std::string_view key, SettingValue value) {
  // An equal value returns before anything is marked, so setting the same value every frame causes
  // no database write. Equality covers the type as well: the int 1 and the float 1.0 are different
  // values, and the later one replaces the earlier.
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (it->second == value) {
      return;
    }
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  owner_.markPlain(key);
}

// The pointer refers to the entry inside values_, so it must not be kept across a call that
// removes or clears entries. Null means that the key is absent.
const SettingValue* PlainStore::find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void PlainStore::setInt(std::string_view key, std::int32_t value) {
  put(key, value);
}
void PlainStore::setFloat(std::string_view key, float value) {
  put(key, value);
}
void PlainStore::setString(std::string_view key, std::string_view value) {
  put(key, std::string(value));
}

// Reads are strict about type and never convert. A key set with setFloat gives the fallback here,
// exactly as a missing key does; the other getters behave the same way.
std::int32_t PlainStore::getInt(std::string_view key, std::int32_t fallback) const {
  const SettingValue* v = find(key);
  return v != nullptr && std::holds_alternative<std::int32_t>(*v) ? std::get<std::int32_t>(*v)
                                                                  : fallback;
}

float PlainStore::getFloat(std::string_view key, float fallback) const {
  const SettingValue* v = find(key);
  return v != nullptr && std::holds_alternative<float>(*v) ? std::get<float>(*v) : fallback;
}

std::string PlainStore::getString(std::string_view key, std::string_view fallback) const {
  const SettingValue* v = find(key);
  return v != nullptr && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v)
                                                                 : std::string(fallback);
}

bool PlainStore::has(std::string_view key) const {
  return find(key) != nullptr;
}

void PlainStore::remove(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    return;
  }
  // The key is marked even though its value is gone: writePending finds no value for a marked key
  // and turns that into a DELETE. Removing an absent key marks nothing.
  values_.erase(it);
  owner_.markPlain(key);
}

void PlainStore::deleteAll() {
  values_.clear();
  // The flag makes writePending empty the whole table, so marks for single keys are no longer
  // needed. Values put after this call are marked again and written after that delete in the same
  // transaction, so they survive it.
  owner_.dirty_plain_.clear();
  owner_.clear_plain_ = true;
}

void PlainStore::forEach(
    const std::function<void(const std::string&, const SettingValue&)>& fn) const {
  for (const auto& [key, value] : values_) {
    fn(key, value);
  }
}

// ------------------------------------------------------------- ObscuredStore

void ObscuredStore::put(std::string_view key, SettingValue value) {
  // Compares encoded payloads rather than variants. The type byte is part of the payload, so a
  // change of type alone still counts as a change, while an identical value is neither stored nor
  // marked again.
  std::string payload = encodePayload(value);
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (it->second.get() == payload) {
      return;
    }
    it->second.set(payload);
  } else {
    values_.emplace(std::string(key), ObscuredString(payload));
  }
  owner_.markObscured(key);
}

std::optional<SettingValue> ObscuredStore::get(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) {
    return std::nullopt;
  }
  return decodePayload(it->second.get());
}

namespace {
// T is deduced from the fallback, so the fallback's type decides which alternative is accepted. A
// value of another type counts as absent.
template <typename T>
T valueOr(const std::optional<SettingValue>& v, T fallback) {
  return v && std::holds_alternative<T>(*v) ? std::get<T>(*v) : fallback;
}
}  // namespace

std::int32_t ObscuredStore::getInt(std::string_view key, std::int32_t fallback) const {
  return valueOr(get(key), fallback);
}
std::int64_t ObscuredStore::getLong(std::string_view key, std::int64_t fallback) const {
  return valueOr(get(key), fallback);
}
float ObscuredStore::getFloat(std::string_view key, float fallback) const {
  return valueOr(get(key), fallback);
}
double ObscuredStore::getDouble(std::string_view key, double fallback) const {
  return valueOr(get(key), fallback);
}
bool ObscuredStore::getBool(std::string_view key, bool fallback) const {
  return valueOr(get(key), fallback);
}
std::string ObscuredStore::getString(std::string_view key, std::string_view fallback) const {
  return valueOr(get(key), std::string(fallback));
}

bool ObscuredStore::has(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void ObscuredStore::remove(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    return;
  }
  values_.erase(it);
  owner_.markObscured(key);
}

void ObscuredStore::deleteAll() {
  values_.clear();
  owner_.dirty_obscured_.clear();
  owner_.clear_obscured_ = true;
}

void ObscuredStore::forEach(
    const std::function<void(const std::string&, const SettingValue&)>& fn) const {
  for (const auto& [key, masked] : values_) {
    // The value is decoded into a temporary, so the reference given to the callback is good only
    // during that call.
    if (auto value = decodePayload(masked.get())) {
      fn(key, *value);
    }
  }
}

// ------------------------------------------------------------ ScrambledStore

namespace {
// Both keys and values are stored as a 12-byte tag followed by the masked body, in Base64. The
// tag, cut from 32 bytes, serves as the nonce of the mask and as the integrity check. Changing
// this length or the prefix would make entries already stored unreadable.
constexpr std::size_t kTagBytes = 12;
constexpr char kScrambledPrefix = '~';
}  // namespace

std::string ScrambledStore::scrambledKey(std::string_view key) const {
  auto cached = key_cache_.find(key);
  if (cached != key_cache_.end()) {
    return cached->second;
  }
  // Deterministic and reversible: a tag of the key is the nonce of its mask, so
  // the same key always lands on the same stored key and export can read it back.
  const Digest32 tag = Crypto::hmacSha256(owner_.keys_.wrapper_key_tag, Crypto::view(key));
  // A six-byte key gives a block of 12 + 6 = 18 bytes, which is 24 Base64 characters, or 25 with
  // the prefix. The cache spares the two HMAC steps on repeated lookups and never goes stale, as
  // the result depends only on the key and on the derived keys, which are set when the settings
  // are opened.
  Bytes block(tag.begin(), tag.begin() + kTagBytes);
  Bytes body = toBytes(key);
  applyKeyStream(owner_.keys_.wrapper_key_mask, std::span(block.data(), kTagBytes), body);
  block.insert(block.end(), body.begin(), body.end());
  std::string stored = std::string(1, kScrambledPrefix) + Base64::encode(block);
  key_cache_.emplace(std::string(key), stored);
  return stored;
}

// Reverses scrambledKey: the first 12 bytes unmask the rest, and the tag is then computed anew
// from the recovered key and compared. Ordinary plain keys lack the prefix and are turned away at
// once; one that happens to start with it fails at the decoding or at the tag. A block of exactly
// 12 bytes is allowed and stands for an empty key.
std::optional<std::string> ScrambledStore::unscrambleKey(std::string_view stored) const {
  if (stored.empty() || stored[0] != kScrambledPrefix) {
    return std::nullopt;
  }
  Bytes block;
  if (!Base64::decode(stored.substr(1), block) || block.size() < kTagBytes) {
    return std::nullopt;
  }
  Bytes body(block.begin() + kTagBytes, block.end());
  applyKeyStream(owner_.keys_.wrapper_key_mask, std::span(block.data(), kTagBytes), body);
  const std::string key(body.begin(), body.end());
  const Digest32 tag = Crypto::hmacSha256(owner_.keys_.wrapper_key_tag, Crypto::view(key));
  if (!Crypto::equalConstantTime(std::span(tag.data(), kTagBytes),
                                 std::span(block.data(), kTagBytes))) {
    return std::nullopt;
  }
  return key;
}

void ScrambledStore::put(std::string_view key, SettingValue value) {
  const std::string payload = encodePayload(value);
  // The tag is taken over the clear payload and must exist before masking, because it is also the
  // nonce. The same key and value therefore always give the same text, which lets PlainStore::put
  // recognise an unchanged value and skip the write.
  const Digest32 tag = obscuredTag(owner_.keys_.wrapper_value_tag, key, payload);
  Bytes block(tag.begin(), tag.begin() + kTagBytes);
  Bytes body = toBytes(payload);
  applyKeyStream(owner_.keys_.wrapper_value_mask, std::span(block.data(), kTagBytes), body);
  block.insert(block.end(), body.begin(), body.end());
  owner_.plain_.put(scrambledKey(key), Base64::encode(block));
}

std::optional<SettingValue> ScrambledStore::get(std::string_view key) const {
  const SettingValue* stored = owner_.plain_.find(scrambledKey(key));
  if (stored == nullptr) {
    return std::nullopt;
  }
  const auto* stored_text = std::get_if<std::string>(stored);
  // A cached value counts only while the stored text is the one it was decoded from. This is why
  // put, remove, deleteAll and a reload need not touch the cache: new text simply misses and is
  // decoded again.
  if (auto hit = decoded_.find(key);
      hit != decoded_.end() && stored_text != nullptr && hit->second.first == *stored_text) {
    return hit->second.second;
  }
  Bytes block;
  // The type is tested first so that std::get cannot throw on a number stored under this key. At
  // least 13 bytes are required, the tag plus the payload's type byte. Past this check stored_text
  // is known to be non-null, which the cache insert below relies on.
  if (!std::holds_alternative<std::string>(*stored) ||
      !Base64::decode(std::get<std::string>(*stored), block) || block.size() < kTagBytes + 1) {
    spdlog::warn("settings: the value of {} is damaged; reading it as absent", key);
    return std::nullopt;
  }
  Bytes body(block.begin() + kTagBytes, block.end());
  applyKeyStream(owner_.keys_.wrapper_value_mask, std::span(block.data(), kTagBytes), body);
  const std::string payload(body.begin(), body.end());
  const Digest32 tag = obscuredTag(owner_.keys_.wrapper_value_tag, key, payload);
  if (!Crypto::equalConstantTime(std::span(tag.data(), kTagBytes),
                                 std::span(block.data(), kTagBytes))) {
    spdlog::warn("settings: the value of {} failed its integrity check; reading it as absent", key);
    return std::nullopt;
  }
  auto value = decodePayload(payload);
  if (value) {
    decoded_.insert_or_assign(std::string(key), std::make_pair(*stored_text, *value));
  }
  return value;
}

std::int32_t ScrambledStore::getInt(std::string_view key, std::int32_t fallback) const {
  return valueOr(get(key), fallback);
}
float ScrambledStore::getFloat(std::string_view key, float fallback) const {
  return valueOr(get(key), fallback);
}
std::string ScrambledStore::getString(std::string_view key, std::string_view fallback) const {
  return valueOr(get(key), std::string(fallback));
}

// Only looks for the stored key and does not check the value, so it can return true for an entry
// that get rejects as damaged.
bool ScrambledStore::has(std::string_view key) const {
  return owner_.plain_.has(scrambledKey(key));
}

void ScrambledStore::remove(std::string_view key) {
  owner_.plain_.remove(scrambledKey(key));
}

void ScrambledStore::forEach(
    const std::function<void(const std::string&, const SettingValue&)>& fn) const {
  // Entries are collected first, so the callback sees them in the order of their clear keys rather
  // than of the scrambled ones, and the loop that calls it no longer walks the plain store.
  // Entries whose key or value fails its check are left out.
  std::map<std::string, SettingValue> decoded;
  for (const auto& [stored, value] : owner_.plain_.values_) {
    if (auto key = unscrambleKey(stored)) {
      if (auto v = get(*key)) {
        decoded.emplace(*key, std::move(*v));
      }
    }
  }
  for (const auto& [key, value] : decoded) {
    fn(key, value);
  }
}

// ------------------------------------------------------------------ Settings

Settings::Settings() : plain_(*this), obscured_(*this), scrambled_(*this) {}

Settings::~Settings() {
  // A clean exit never loses what the last frame changed.
  commitPending();
  // Loops over a copy, so a writer that removes itself from writers_ during the call does not
  // upset the iteration. The writers are told after the last commit and before the database
  // closes.
  for (CommitWriter* writer : std::vector<CommitWriter*>(writers_)) {
    writer->settingsClosing(this);
  }
  if (db_ != nullptr) {
    sqlite3_close(db_);
  }
}

void Settings::deriveKeys(std::span<const std::uint8_t> install_key) {
  // One install key, a separate derived key per purpose.
  auto derive = [&](std::string_view label, std::array<std::uint8_t, 32>& out) {
    // The labels are part of the stored format: a changed label gives a different key, and
    // everything masked or tagged with the old one fails its check. Separate labels keep a tag
    // made for one purpose from being valid for another.
    out = Crypto::hmacSha256(install_key, Crypto::view(label));
  };
  derive("quillo settings: obscured tag", keys_.obscured_tag);
  derive("quillo settings: obscured mask", keys_.obscured_mask);
  derive("quillo settings: wrapper key tag", keys_.wrapper_key_tag);
  derive("quillo settings: wrapper key mask", keys_.wrapper_key_mask);
  derive("quillo settings: wrapper value tag", keys_.wrapper_value_tag);
  derive("quillo settings: wrapper value mask", keys_.wrapper_value_mask);
}

std::unique_ptr<Settings> Settings::openInMemory() {
  std::unique_ptr<Settings> settings(new Settings());
  Bytes key(32);
  if (!Crypto::randomBytes(key)) {
    spdlog::warn(
        "settings: the system's random generator failed; in-memory stores use a fixed key");
  }
  settings->deriveKeys(key);
  return settings;
}

std::unique_ptr<Settings> Settings::openFolderOrMemory(const std::filesystem::path& dir) {
  if (auto settings = openFolder(dir)) {
    return settings;
  }
  spdlog::error(
      "settings: cannot open the stores in {}; this session's settings are kept in "
      "memory only",
      dir.string());
  return openInMemory();
}

// Returns null when the folder or key cannot be had, or when the database fails for a reason other
// than damage. Only damage leads on to salvage and a new database.
std::unique_ptr<Settings> Settings::openFolder(const std::filesystem::path& dir) {
  if (!DataPaths::ensureDir(dir)) {
    return nullptr;
  }
  DataPaths::makePrivate(dir);
  auto key = loadOrCreateInstallKey(dir);
  if (!key) {
    return nullptr;
  }
  std::unique_ptr<Settings> settings(new Settings());
  settings->folder_ = dir;
  settings->deriveKeys(*key);
  if (settings->openDatabase((dir / kDatabaseFile).string()) && settings->loadRows()) {
    return settings;
  }
  // The latest SQLite error decides what happens next. A lock or a permission problem must not get
  // a healthy database renamed, so without signs of damage the function stops here.
  settings->noteDamage();
  if (!settings->damaged_) {
    return nullptr;
  }
  // Whatever rows could be read before the damage are written into the new
  // database, so only what sat on the damaged pages is lost.
  settings->plain_.values_.clear();
  settings->obscured_.values_.clear();
  // If the table holds rows 1 to 10 and those numbered 4 to 6 sit on a damaged page, the forward
  // scan gives 1 to 3 and the backward scan 10 down to 7. Rows met twice do no harm, since
  // loadRows keeps the entry already there.
  settings->salvageRows();
  if (!settings->startNewDatabase()) {
    return nullptr;
  }
  return settings;
}

void Settings::salvageRows() {
  if (db_ == nullptr) {
    return;
  }
  // A scan stops at a damaged page; a second one from the other end gets the
  // rows beyond it, so only the rows on the damaged pages are lost.
  loadRows(false);
  loadRows(true);
  damaged_ = true;
}

bool Settings::startNewDatabase() {
  // A damaged database is kept for a maintainer and a new one is started, so
  // the game keeps saving instead of running in memory from now on.
  spdlog::error(
      "settings: the settings database in {} is damaged; it is kept as {}.damaged and a new "
      "one is started with the {} readable value(s)",
      folder_.string(), kDatabaseFile, plain_.values_.size() + obscured_.values_.size());
  // The handle must be closed before the files move, because an open one would go on using the
  // renamed files.
  if (db_ != nullptr) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
  // The log and its index belong to the old database and have to move with it; left behind, they
  // would sit beside a new database of the same name. A side file that does not exist only sets
  // the error code.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::error_code ec;
    const std::filesystem::path file = folder_ / (std::string(kDatabaseFile) + suffix);
    std::filesystem::rename(file, std::filesystem::path(file.string() + ".damaged"), ec);
  }
  damaged_ = false;
  if (!openDatabase((folder_ / kDatabaseFile).string())) {
    if (db_ != nullptr) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
    return false;
  }
  // The new tables are empty, so a pending clear has nothing left to do. Every value in memory is
  // marked instead, which makes writePending copy the whole state and not just the latest changes.
  clear_plain_ = false;
  clear_obscured_ = false;
  for (const auto& [key, value] : plain_.values_) {
    markPlain(key);
  }
  for (const auto& [key, value] : obscured_.values_) {
    markObscured(key);
  }
  if (!writePending()) {
    spdlog::error("settings: cannot write the readable values into the new database");
    return false;
  }
  dirty_plain_.clear();
  dirty_obscured_.clear();
  return true;
}

bool Settings::openDatabase(const std::string& path) {
  // The player's files are the player's alone: a new database starts owner-only
  // (SQLite gives its log the same bits), an existing one is tightened.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string file = path + suffix;
    if (*suffix == '\0') {
      const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (fd >= 0) {
        ::close(fd);
      }
    }
    ::chmod(file.c_str(), 0600);
  }
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    spdlog::error("settings: cannot open {}: {}", path,
                  db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory");
    return false;
  }
  // Short: a commit that meets a lock (another process reading the profile) is
  // retried at the next frame rather than stalling this one.
  sqlite3_busy_timeout(db_, 200);
  // The log is folded into the database as it grows (every 1000 pages), not at
  // close, so quitting never waits for a checkpoint.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // FULL makes each frame's commit durable across a power cut, which keeps the
  // database from ever being older than the save file written after it.
  // Deleted rows are overwritten, not left readable in free space.
#ifdef __EMSCRIPTEN__
  // The browser's file system has no shared memory for the log's index; one
  // connection holding the database alone keeps it in the heap instead.
  if (!exec(db_, "PRAGMA locking_mode=EXCLUSIVE")) {
    return false;
  }
#endif
  return exec(db_, "PRAGMA secure_delete=ON") && exec(db_, "PRAGMA journal_mode=WAL") &&
         exec(db_, "PRAGMA synchronous=FULL") && exec(db_, "PRAGMA journal_size_limit=1048576") &&
         exec(db_,
              "CREATE TABLE IF NOT EXISTS plain(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)") &&
         exec(db_,
              "CREATE TABLE IF NOT EXISTS obscured(key TEXT PRIMARY KEY NOT NULL, value BLOB NOT "
              "NULL, tag BLOB NOT NULL)") &&
         quickCheck();
}

bool Settings::quickCheck() {
  // A damaged page otherwise shows only later, as rows that stop loading or
  // commits that fail for good.
  Statement check(db_, "PRAGMA quick_check");
  if (!check) {
    noteDamage();
    return false;
  }
  std::string verdict;
  const int rc = sqlite3_step(check.get());
  // The check reports its findings as rows: a single "ok" for a sound database, otherwise a
  // description of a problem. The first row is therefore enough for a verdict.
  if (rc == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    verdict = text != nullptr ? text : "";
  } else {
    noteDamage();
    return false;
  }
  if (verdict != "ok") {
    spdlog::error("settings: the integrity check of the settings database failed: {}", verdict);
    // Set directly, because the query itself succeeded and the connection holds no corruption
    // error for noteDamage to find.
    damaged_ = true;
    return false;
  }
  return true;
}

void Settings::noteDamage() {
  // The low byte is the primary code, so extended codes count too: 267 & 0xFF is 11,
  // SQLITE_CORRUPT. The connection remembers only its latest result, so this must run right after
  // the failing call and before another statement replaces it.
  const int code = db_ != nullptr ? (sqlite3_errcode(db_) & 0xFF) : 0;
  if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) {
    damaged_ = true;
  }
}

// Adds rows to the maps without marking them, so loading causes no writes. emplace leaves existing
// entries alone, so callers that want a true reload must clear the maps first. A false result
// means that a scan could not start or finish; single rejected obscured rows do not cause it.
bool Settings::loadRows(bool backwards) {
  // Both tables are read even when the first fails, so a salvage gets all it can.
  bool ok = true;
  {
    Statement select(db_, backwards ? "SELECT key, value FROM plain ORDER BY rowid DESC"
                                    : "SELECT key, value FROM plain");
    if (!select) {
      noteDamage();
      return false;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
      const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
      if (k == nullptr) {
        continue;
      }
      std::string key(k, static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 0)));
      // The value column has no declared type, so SQLite keeps the storage class that was bound,
      // and that class tells the types apart. With an INTEGER column, the float 1.0 would come
      // back as the integer 1 and getFloat would return its fallback.
      switch (sqlite3_column_type(select.get(), 1)) {
        case SQLITE_INTEGER: {
          const sqlite3_int64 v = sqlite3_column_int64(select.get(), 1);
          plain_.values_.emplace(std::move(key), static_cast<std::int32_t>(v));
          break;
        }
        case SQLITE_FLOAT:
          plain_.values_.emplace(std::move(key),
                                 static_cast<float>(sqlite3_column_double(select.get(), 1)));
          break;
        default: {
          const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
          // The size is asked for after the text, since fetching the text may convert the value
          // and change its length. Using the size rather than a terminator keeps zero bytes inside
          // a string.
          const auto n = static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 1));
          plain_.values_.emplace(std::move(key), std::string(t != nullptr ? t : "", n));
          break;
        }
      }
    }
    if (rc != SQLITE_DONE) {
      spdlog::error("settings: reading the plain settings stopped: {}", sqlite3_errmsg(db_));
      noteDamage();
      ok = false;
    }
  }
  Statement select(db_, backwards ? "SELECT key, value, tag FROM obscured ORDER BY rowid DESC"
                                  : "SELECT key, value, tag FROM obscured");
  if (!select) {
    noteDamage();
    return false;
  }
  int rejected = 0;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    if (k == nullptr) {
      continue;
    }
    const std::string key(k, static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 0)));
    const auto* v = static_cast<const std::uint8_t*>(sqlite3_column_blob(select.get(), 1));
    // A zero-length blob comes back as a null pointer with size 0, which makes an empty range here
    // and then fails the check below.
    Bytes stored(v, v + sqlite3_column_bytes(select.get(), 1));
    const auto* t = static_cast<const std::uint8_t*>(sqlite3_column_blob(select.get(), 2));
    const Bytes tag(t, t + sqlite3_column_bytes(select.get(), 2));
    // Undoes the masking of writePending, with the row's key as the nonce. The tag covers the
    // clear payload, so unmasking has to come before the comparison.
    applyKeyStream(keys_.obscured_mask, Crypto::view(key), stored);
    const std::string payload(stored.begin(), stored.end());
    const Digest32 expected = obscuredTag(keys_.obscured_tag, key, payload);
    // The payload must also decode, so that an entry accepted here can always be read by
    // ObscuredStore::get. A rejected row is skipped in memory only; nothing is marked, so the load
    // does not delete it from the table.
    if (!Crypto::equalConstantTime(expected, tag) || !decodePayload(payload)) {
      spdlog::warn(
          "settings: the obscured value of {} failed its integrity check; reading it as "
          "absent",
          key);
      ++rejected;
      continue;
    }
    obscured_.values_.emplace(key, ObscuredString(payload));
  }
  if (rc != SQLITE_DONE) {
    spdlog::error("settings: reading the obscured settings stopped: {}", sqlite3_errmsg(db_));
    noteDamage();
    ok = false;
  }
  if (rejected > 0) {
    spdlog::warn("settings: {} obscured value(s) were rejected", rejected);
  }
  return ok;
}

// Only the key is recorded; the value is looked up when the commit runs. Ten changes to one key
// within a frame thus cost one write, of the last value.
void Settings::markPlain(std::string_view key) {
  if (dirty_plain_.find(key) == dirty_plain_.end()) {
    dirty_plain_.emplace(std::string(key), true);
  }
}

void Settings::markObscured(std::string_view key) {
  if (dirty_obscured_.find(key) == dirty_obscured_.end()) {
    dirty_obscured_.emplace(std::string(key), true);
  }
}

bool Settings::hasPending() const {
  if (!dirty_plain_.empty() || !dirty_obscured_.empty() || clear_plain_ || clear_obscured_) {
    return true;
  }
  return std::any_of(writers_.begin(), writers_.end(),
                     [](const CommitWriter* w) { return w->hasPendingWrite(); });
}

void Settings::discardPending() {
  dirty_plain_.clear();
  dirty_obscured_.clear();
  clear_plain_ = false;
  clear_obscured_ = false;
  if (db_ != nullptr) {
    // The maps are emptied first because loadRows would otherwise keep the unsaved values. Without
    // a database there is nothing to return to, so the values in memory stay and only the marks
    // go.
    plain_.values_.clear();
    obscured_.values_.clear();
    loadRows();
  }
}

// Writes all marked changes in one transaction, or none of them. It leaves the marks in place, so
// the caller clears them on success and can try again after a failure. With no database it reports
// success, as memory is then the only store.
bool Settings::writePending() {
  if (db_ == nullptr) {
    return true;
  }
  // IMMEDIATE takes the write lock at the start, so another process holding it is noticed here
  // rather than after some of the rows have been written.
  if (!exec(db_, "BEGIN IMMEDIATE")) {
    noteDamage();
    return false;
  }
  bool ok = true;
  // The clears must come before the upserts below; the other way round they would delete values
  // put after deleteAll.
  if (clear_plain_) {
    ok = ok && exec(db_, "DELETE FROM plain");
  }
  if (clear_obscured_) {
    ok = ok && exec(db_, "DELETE FROM obscured");
  }
  {
    Statement upsert(db_,
                     "INSERT INTO plain(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET "
                     "value = excluded.value");
    Statement erase(db_, "DELETE FROM plain WHERE key = ?1");
    ok = ok && upsert && erase;
    for (auto it = dirty_plain_.begin(); ok && it != dirty_plain_.end(); ++it) {
      const std::string& key = it->first;
      const SettingValue* value = plain_.find(key);
      sqlite3_stmt* stmt = value != nullptr ? upsert.get() : erase.get();
      // SQLITE_STATIC means that SQLite reads the buffer in place without copying it. The key and
      // value live in maps that do not change during this loop, and stepDone clears the bindings
      // before the next round.
      sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (value != nullptr) {
        if (const auto* i = std::get_if<std::int32_t>(value)) {
          sqlite3_bind_int(stmt, 2, *i);
        } else if (const auto* f = std::get_if<float>(value)) {
          sqlite3_bind_double(stmt, 2, static_cast<double>(*f));
        } else {
          const auto& s = std::get<std::string>(*value);
          sqlite3_bind_text(stmt, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
      }
      ok = stepDone(db_, stmt);
      if (!ok) {
        noteDamage();
      }
    }
  }
  {
    Statement upsert(db_,
                     "INSERT INTO obscured(key, value, tag) VALUES(?1, ?2, ?3) ON CONFLICT(key) DO "
                     "UPDATE SET value = excluded.value, tag = excluded.tag");
    Statement erase(db_, "DELETE FROM obscured WHERE key = ?1");
    ok = ok && upsert && erase;
    for (auto it = dirty_obscured_.begin(); ok && it != dirty_obscured_.end(); ++it) {
      const std::string& key = it->first;
      auto found = obscured_.values_.find(key);
      if (found == obscured_.values_.end()) {
        sqlite3_bind_text(erase.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        ok = stepDone(db_, erase.get());
        if (!ok) {
          noteDamage();
        }
        continue;
      }
      const std::string payload = found->second.get();
      // The tag is computed before masking, in the order that loadRows reverses. The payload, tag
      // and masked bytes are locals of this round and must outlive the step, as they are bound
      // without a copy.
      const Digest32 tag = obscuredTag(keys_.obscured_tag, key, payload);
      Bytes stored = toBytes(payload);
      applyKeyStream(keys_.obscured_mask, Crypto::view(key), stored);
      sqlite3_bind_text(upsert.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_blob(upsert.get(), 2, stored.data(), static_cast<int>(stored.size()),
                        SQLITE_STATIC);
      sqlite3_bind_blob(upsert.get(), 3, tag.data(), static_cast<int>(tag.size()), SQLITE_STATIC);
      ok = stepDone(db_, upsert.get());
      if (!ok) {
        noteDamage();
      }
    }
  }
  if (ok && exec(db_, "COMMIT")) {
    return true;
  }
  // Has to come before the rollback, which would replace the error that tells damage from a
  // passing failure such as a full disk.
  noteDamage();
  exec(db_, "ROLLBACK");
  return false;
}

bool Settings::commitAndScrub() {
  // This also stops when the settings were saved but a commit writer failed, and the log is then
  // left as it is.
  if (!commitPending()) {
    return false;
  }
  if (db_ == nullptr) {
    return true;
  }
  // The log still holds the pages as they were before the delete; folding it
  // into the database and truncating it leaves no old copy behind.
  return exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)");
}

// The database goes first, and the writers run only once it has succeeded, so their files never
// get ahead of the settings. When only a writer has work, no transaction is opened. The marks are
// cleared after success alone, so a failed commit is repeated in full next time.
bool Settings::commitPending() {
  const bool settings_dirty =
      !dirty_plain_.empty() || !dirty_obscured_.empty() || clear_plain_ || clear_obscured_;
  if (settings_dirty) {
    bool written = writePending();
    if (!written && damaged_ && !folder_.empty()) {
      // Every later commit would fail the same way: the memory holds the
      // whole state, so it goes into a new database.
      written = startNewDatabase();
    }
    if (!written) {
      // Logs only the first of a run of failures; with a retry each frame the log would otherwise
      // fill up. The next success arms the message again.
      if (!last_commit_failed_) {
        spdlog::error("settings: cannot write the settings; keeping the changes for the next try");
      }
      last_commit_failed_ = true;
      // The files that must agree with these settings wait as well.
      return false;
    }
    last_commit_failed_ = false;
    dirty_plain_.clear();
    dirty_obscured_.clear();
    clear_plain_ = false;
    clear_obscured_ = false;
  }
  bool ok = true;
  for (CommitWriter* writer : writers_) {
    if (writer->hasPendingWrite()) {
      // The call stands before "&& ok" on purpose: with the operands swapped, one failed writer
      // would keep all later ones from running.
      ok = writer->writeAfterCommit() && ok;
    }
  }
  return ok;
}

// Adding a writer twice has no effect, so it is not called twice per commit. Writers run in the
// order they were added. Only the pointer is kept and nothing here deletes it, so a writer must be
// removed before it is destroyed.
void Settings::addCommitWriter(CommitWriter* writer) {
  if (std::find(writers_.begin(), writers_.end(), writer) == writers_.end()) {
    writers_.push_back(writer);
  }
}

void Settings::removeCommitWriter(CommitWriter* writer) {
  std::erase(writers_, writer);
}

// Creates and installs an in-memory instance when none is there, so callers always get a usable
// object. The reference is good only until install or uninstall changes the slot.
Settings& Settings::current() {
  auto& settings = installedSettings();
  if (!settings) {
    spdlog::warn("settings: no data folder was opened; settings are kept in memory only");
    settings = openInMemory();
  }
  return *settings;
}

void Settings::install(std::unique_ptr<Settings> settings) {
  // An instance already installed is destroyed by this assignment, and its destructor commits what
  // was still pending.
  installedSettings() = std::move(settings);
}

std::unique_ptr<Settings> Settings::uninstall() {
  // Moving out empties the slot, and the caller becomes the owner. A commit that fails here is
  // tried once more when the returned object is destroyed.
  auto settings = std::move(installedSettings());
  if (settings) {
    settings->commitPending();
  }
  return settings;
}

bool Settings::installed() {
  // Looks at the slot directly, because current would fill it and the answer would then always be
  // true.
  return installedSettings() != nullptr;
}

}  // namespace platform
