#include "online/cloud_save.hpp"

#include <cmath>
#include <utility>

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/scene_loading.hpp"
#include "online/playfab_controller.hpp"
#include "platform/settings.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "player/level_completion.hpp"
#include "player/profile_transfer.hpp"
#include "text/digits.hpp"

namespace quillo::online {
namespace {

platform::Settings& store() {
  return platform::Settings::current();
}

std::string describe(const CloudSaveFormat::Summary& s) {
  return "مرحله " + text::displayNumber(s.levels) + "، " + text::displayNumber(s.coins) +
         " سکه و " + text::displayNumber(s.stars) + " ستاره";
}

// The figures of a record as the player is shown them.
CloudSaveFormat::Summary summaryOf(const GameData& record) {
  CloudSaveFormat::Summary s;
  for (const bool locked : record.levelLock) {
    s.levels += locked ? 0 : 1;
  }
  float stars = 0.0f;
  for (const float score : record.levelScore) {
    stars += score;
  }
  s.stars = static_cast<std::int32_t>(std::lround(stars));
  s.coins = record.coins;
  return s;
}

// The server's copy is further along when it has more levels open, or as many
// and more stars.
bool furtherAlong(const CloudSaveFormat::Summary& server, const CloudSaveFormat::Summary& local) {
  // Levels decide and stars break a tie: 12 levels with 20 stars beats 12 with 18, but 11 with 30
  // does not. Coins don't count. The result only picks the wording of the question.
  return server.levels > local.levels ||
         (server.levels == local.levels && server.stars > local.stars);
}

}  // namespace

CloudSave::CloudSave(PlayFabClient& client, std::filesystem::path data_dir)
    : client_(client), data_dir_(std::move(data_dir)) {
  // Completions counted before this object existed are the baseline, so they don't mark anything
  // as pending.
  seen_completions_ = LevelCompletion::CompletedCount();
}

CloudSave::~CloudSave() = default;

std::string CloudSave::signedInAccount() const {
  const PlayFabController* pfc = PlayFabController::PFC;
  // An empty result means "no account to sync"; other session kinds count as signed out here even
  // when the client is logged in.
  if (pfc == nullptr || pfc->session() != AccountSession::Email || !client_.IsClientLoggedIn()) {
    return {};
  }
  return client_.playFabId();
}

std::uint64_t CloudSave::syncedNumber() const {
  // The stored number belongs to the stored account. For another account it reads as 0, so any
  // numbered save on the server counts as unseen.
  if (store().plain().getString(kAccountKey) != account_) {
    return 0;
  }
  return static_cast<std::uint64_t>(std::max(0, store().plain().getInt(kNumberKey)));
}

void CloudSave::markSynced(std::uint64_t number, bool pending) {
  // Account, number and pending flag are written together, because syncedNumber() trusts the
  // number only beside its own account.
  store().plain().setString(kAccountKey, account_);
  store().plain().setInt(kNumberKey, static_cast<std::int32_t>(number));
  store().plain().setInt(kPendingKey, pending ? 1 : 0);
}

void CloudSave::setPending(bool pending) {
  store().plain().setInt(kPendingKey, pending ? 1 : 0);
}

CloudSaveFormat::Summary CloudSave::localSummary() const {
  CloudSaveFormat::Summary s;
  const GameDataController* g = GameDataController::instance;
  if (g == nullptr) {
    return s;
  }
  for (const auto& locked : g->levelLock) {
    // Counts the unlocked levels, not the locked ones.
    s.levels += locked.get() ? 0 : 1;
  }
  float stars = 0.0f;
  for (const auto& score : g->levelScore) {
    stars += score.get();
  }
  // Scores are summed as floats and rounded once at the end, so rounding errors don't add up per
  // level.
  s.stars = static_cast<std::int32_t>(std::lround(stars));
  s.coins = g->coins.get();
  return s;
}

void CloudSave::update(double now_sec) {
  now_ = now_sec;
  if (const auto done = LevelCompletion::CompletedCount(); done != seen_completions_) {
    seen_completions_ = done;
    setPending(true);
    ++changes_;
    next_upload_at_ = std::max(next_upload_at_, now_ + kSettleSec);
  }
  const std::string account = signedInAccount();
  if (account.empty()) {
    if (phase_ != Phase::SignedOut && !busy()) {
      phase_ = Phase::SignedOut;
    }
    return;
  }
  if (account != account_ && !busy()) {
    // A new sign-in: see what the server holds before anything goes up.
    account_ = account;
    offered_.reset();
    question_shown_ = false;
    next_check_at_ = now_;
    phase_ = Phase::SignedOut;
  }
  switch (phase_) {
    case Phase::SignedOut:
      if (now_ >= next_check_at_) {
        startCheck(false);
      }
      break;
    case Phase::Asking:
      if (!question_shown_) {
        showQuestion();
      }
      break;
    case Phase::Ready:
      if (store().plain().getInt(kPendingKey) != 0 && (force_ || now_ >= next_upload_at_)) {
        startCheck(true);
      }
      break;
    case Phase::Refused:
      if (!question_shown_) {
        showReplaceQuestion();
      }
      break;
    case Phase::Checking:
    case Phase::Uploading:
    case Phase::Held:
      break;
  }
}

// Reads the server before any upload. `then_upload` tells an upload's check from the sign-in
// check, and so decides which phase a failure returns to.
void CloudSave::startCheck(bool then_upload) {
  phase_ = Phase::Checking;
  // The callbacks hold a weak pointer to `alive_`, which expires with this object, so they test it
  // before they touch any member.
  std::weak_ptr<int> alive = alive_;
  const std::string account = account_;
  client_.GetUserData(
      GetUserDataRequest{},
      [this, alive, account, then_upload](const GetUserDataResult& r) {
        if (alive.expired() || account != account_) {
          return;
        }
        onServerData(r, then_upload);
      },
      [this, alive, account, then_upload](const PlayFabError& e) {
        if (alive.expired() || account != account_) {
          return;
        }
        spdlog::warn("cloud: cannot read the saved progress: {}; trying again later",
                     e.GenerateErrorReport());
        last_result_ = "check failed";
        force_ = false;
        // A failed read never leads to an upload, because the server's number is unknown. An
        // upload's check goes back to Ready and a sign-in check to SignedOut, each with its own
        // 60-second wait; the pending flag is untouched.
        if (then_upload) {
          phase_ = Phase::Ready;
          next_upload_at_ = now_ + kMinUploadGapSec;
        } else {
          phase_ = Phase::SignedOut;
          next_check_at_ = now_ + kMinUploadGapSec;
        }
      });
}

void CloudSave::onServerData(const GetUserDataResult& result, bool then_upload) {
  const std::uint64_t synced = syncedNumber();
  const std::uint64_t server = CloudSaveFormat::numberOf(result.Data);
  server_number_ = server;
  const auto header = result.Data.find(CloudSaveFormat::kHeaderKey);
  std::string header_text = header == result.Data.end() ? std::string() : header->second.Value;
  const bool agreed = !replace_agreed_.empty() && header_text == replace_agreed_;
  auto decoded = CloudSaveFormat::decode(result.Data);
  if (const auto* why = std::get_if<std::string>(&decoded); why != nullptr && !agreed) {
    // Whatever its number says, a copy this device cannot read is not ours to replace.
    refuseServerCopy(server, *why, std::move(header_text));
    return;
  }
  auto* copy = std::get_if<CloudSaveFormat::Copy>(&decoded);
  if (server > synced && copy != nullptr && !agreed) {
    // Another device saved since this one last did.
    std::string why;
    if (!checkProfileImport(copy->profile, why)) {
      refuseServerCopy(copy->number, why, std::move(header_text));
      return;
    }
    if (copy->summary == localSummary() && synced == 0 &&
        store().plain().getInt(kPendingKey) == 0) {
      markSynced(server, false);
      phase_ = Phase::Ready;
      return;
    }
    offerRestore(std::move(*copy));
    return;
  }
  if (store().plain().getString(kAccountKey) != account_) {
    // First sign-in of this account here and nothing newer on the server.
    markSynced(synced, true);
  }
  phase_ = Phase::Ready;
  if (then_upload || force_) {
    upload();
  }
}

void CloudSave::refuseServerCopy(std::uint64_t number, const std::string& why, std::string header) {
  spdlog::error(
      "cloud: the saved progress on the server (save {}) is refused: {}; it stays on the "
      "server, and this device's progress goes up only if the player agrees",
      number, why);
  refused_number_ = number;
  refused_why_ = why;
  refused_header_ = std::move(header);
  offered_.reset();
  force_ = false;
  last_result_ = "server copy refused";
  phase_ = Phase::Refused;
  question_shown_ = false;
  showReplaceQuestion();
}

void CloudSave::showReplaceQuestion() {
  DialogController* dialogs = DialogController::instance;
  if (phase_ != Phase::Refused || dialogs == nullptr || DialogController::AnyDialogShowing()) {
    return;  // asked once the scene can show it
  }
  // Short: the dialog holds three lines.
  const std::string content = std::string(
                                  "این نسخه‌ی بازی پیشرفت ذخیره‌شده‌ی شما روی سرور را "
                                  "نمی‌خواند. ") +
                              "پیشرفت این دستگاه جای آن را بگیرد؟";
  std::weak_ptr<int> alive = alive_;
  YesNoDialog* d = dialogs->ShowYesNoDialog(
      "پیشرفت روی سرور", content,
      [this, alive] {
        if (!alive.expired()) {
          answerReplace(true);
        }
      },
      [this, alive] {
        if (!alive.expired()) {
          answerReplace(false);
        }
      },
      DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
  question_shown_ = d != nullptr;
}

void CloudSave::answerReplace(bool replace) {
  if (phase_ != Phase::Refused) {
    return;
  }
  question_shown_ = false;
  if (!replace) {
    spdlog::info("cloud: the player keeps the server's save {}; nothing goes up in this run",
                 refused_number_);
    last_result_ = "server copy kept";
    phase_ = Phase::Held;
    return;
  }
  spdlog::warn("cloud: the player lets this device's progress replace the refused server save {}",
               refused_number_);
  last_result_ = "replacing refused copy";
  replace_agreed_ = refused_header_.empty() ? std::string("-") : refused_header_;
  markSynced(refused_number_, true);
  ++changes_;
  phase_ = Phase::Ready;
  next_upload_at_ = now_;
}

void CloudSave::offerRestore(CloudSaveFormat::Copy copy) {
  spdlog::info("cloud: the server holds save {} (this device last synced {}); asking the player",
               copy.number, syncedNumber());
  // The header's figures are only a claim; the question shows the checked profile's own.
  std::string why;
  if (const auto plan = checkProfileImport(copy.profile, why)) {
    copy.summary = summaryOf(plan->record);
  }
  offered_ = std::move(copy);
  question_shown_ = false;
  force_ = false;
  last_result_ = "restore offered";
  phase_ = Phase::Asking;
  showQuestion();
}

void CloudSave::showQuestion() {
  DialogController* dialogs = DialogController::instance;
  if (!offered_ || dialogs == nullptr || DialogController::AnyDialogShowing()) {
    return;  // asked once the scene can show it
  }
  const CloudSaveFormat::Summary here = localSummary();
  const bool further = furtherAlong(offered_->summary, here);
  std::string content =
      further
          ? "روی سرور پیشرفتی جلوتر از این دستگاه برای حساب شما ذخیره شده است: " +
                describe(offered_->summary) +
                ". آن را به این دستگاه می‌آورید؟"
          : "پیشرفتِ ذخیره‌شده روی سرور با این دستگاه فرق "
            "دارد. "
            "روی "
            "سرور: " +
                describe(offered_->summary) + "؛ روی این دستگاه: " + describe(here) +
                ". پیشرفت سرور جای پیشرفت این دستگاه را بگیرد؟";
  std::weak_ptr<int> alive = alive_;
  YesNoDialog* d = dialogs->ShowYesNoDialog(
      "بازیابی پیشرفت", content,
      [this, alive] {
        if (!alive.expired()) {
          answerRestore(true);
        }
      },
      [this, alive] {
        if (!alive.expired()) {
          answerRestore(false);
        }
      },
      DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
  question_shown_ = d != nullptr;
}

void CloudSave::answerRestore(bool yes) {
  // Ignores an answer that comes when no question is open, such as a second one.
  if (phase_ != Phase::Asking || !offered_) {
    return;
  }
  // The copy is moved out and the offer cleared first, because restore() changes the phase and
  // reloads the scene.
  const CloudSaveFormat::Copy copy = std::move(*offered_);
  offered_.reset();
  question_shown_ = false;
  if (yes) {
    restore(copy);
    return;
  }
  // The player keeps this device's progress; it goes up over the server's.
  spdlog::info("cloud: the player keeps this device's progress over server save {}", copy.number);
  last_result_ = "kept local";
  // Recording the refused save as synced keeps it from being offered again. Refusing save 7 leaves
  // synced at 7 and pending set, and the upload becomes save 8.
  markSynced(copy.number, true);
  ++changes_;
  phase_ = Phase::Ready;
  next_upload_at_ = now_;
}

void CloudSave::restore(const CloudSaveFormat::Copy& copy) {
  phase_ = Phase::Ready;
  std::string why;
  const auto plan = checkProfileImport(copy.profile, why);
  if (!plan) {
    refuseServerCopy(copy.number, why, std::string());
    return;
  }
  // What this device staged goes down first, so the import's save number is above it.
  if (GameDataController::instance != nullptr) {
    GameDataController::instance->Flush();
  }
  store().commitPending();
  if (auto error = applyProfileImport(*plan, data_dir_)) {
    spdlog::error(
        "cloud: cannot restore the saved progress: {}; this device's progress stays, and the "
        "server's copy is offered again in a minute",
        *error);
    last_result_ = "restore failed";
    // Not synced: an upload now would replace the copy the player asked for.
    phase_ = Phase::SignedOut;
    next_check_at_ = now_ + kMinUploadGapSec;
    return;
  }
  if (GameDataController::instance != nullptr) {
    GameDataController::instance->ReloadAfterImport();
  }
  GameState::Reset();
  markSynced(copy.number, false);
  store().commitPending();
  ++restores_;
  last_result_ = "restored";
  // A restore is a sync: the next upload keeps the minute's distance from it.
  next_upload_at_ = now_ + kMinUploadGapSec;
  spdlog::info("cloud: restored server save {}", copy.number);
  CUtils::ReloadScene(false);
}

void CloudSave::upload() {
  // One above both numbers, so it also rises when the server's data is behind or gone: synced 5
  // and server 0 gives 6.
  const std::uint64_t number = std::max(syncedNumber(), server_number_) + 1;
  const nlohmann::ordered_json doc = profileDocument(data_dir_);
  if (doc["record"].is_null()) {
    spdlog::warn("cloud: no player record to upload yet");
    phase_ = Phase::Ready;
    next_upload_at_ = now_ + kMinUploadGapSec;
    force_ = false;
    return;
  }
  // Bytes that aren't valid UTF-8 are replaced in the dump, which would otherwise throw.
  CloudSaveFormat::Copy copy{number, localSummary(),
                             doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
  auto keys = CloudSaveFormat::encode(copy);
  if (!keys) {
    spdlog::error("cloud: the profile ({} bytes) is too big for the server; not uploaded",
                  copy.profile.size());
    // The pending flag stays set, so the upload is tried again after the gap, when the profile may
    // be smaller.
    last_result_ = "too big";
    phase_ = Phase::Ready;
    next_upload_at_ = now_ + kMinUploadGapSec;
    force_ = false;
    return;
  }
  UpdateUserDataRequest request;
  request.Data = std::move(*keys);
  // Parts a bigger earlier save left behind go in the same call.
  for (std::size_t i = request.Data.size() - 1; i < CloudSaveFormat::kMaxParts; ++i) {
    request.KeysToRemove.push_back(CloudSaveFormat::kPartPrefix + std::to_string(i));
  }
  phase_ = Phase::Uploading;
  last_upload_at_ = now_;
  next_upload_at_ = now_ + kMinUploadGapSec;
  // Remembers which changes this upload carries. If it starts at 3 and a level finishes on the
  // way, the count is 4 on success and the save stays pending.
  const std::uint64_t carried = changes_;
  std::weak_ptr<int> alive = alive_;
  const std::string account = account_;
  client_.UpdateUserData(
      request,
      [this, alive, account, number, carried](const UpdateUserDataResult&) {
        if (alive.expired() || account != account_) {
          return;
        }
        force_ = false;
        server_number_ = number;
        ++uploads_;
        last_result_ = "uploaded";
        // A level finished while this was on its way is still to go.
        markSynced(number, changes_ != carried);
        phase_ = Phase::Ready;
        spdlog::info("cloud: uploaded save {}", number);
      },
      [this, alive, account](const PlayFabError& e) {
        if (alive.expired() || account != account_) {
          return;
        }
        // Left set, this flag would skip the wait in update() and retry on the next frame. The
        // pending flag is still set, so the retry comes after the gap.
        force_ = false;
        spdlog::warn("cloud: upload failed: {}; it is tried again later", e.GenerateErrorReport());
        last_result_ = "upload failed";
        phase_ = Phase::Ready;
      });
}

void CloudSave::leave(const std::function<bool()>& pump) {
  if (signedInAccount().empty() || account_.empty()) {
    return;
  }
  // A call already on its way is waited for; an upload it was checking for goes on.
  if (phase_ == Phase::Ready && store().plain().getInt(kPendingKey) != 0) {
    force_ = true;
    startCheck(true);
  }
  // A successful check turns straight into an upload, which is busy too, so one loop covers both
  // calls. It also ends when the server's save leads to a question.
  while (busy() && pump()) {
  }
  if (busy()) {
    spdlog::warn("cloud: no answer before the game closed; the upload is tried at the next start");
  }
}

nlohmann::json CloudSave::state() const {
  static constexpr const char* kPhases[] = {"signed_out", "checking", "asking", "ready",
                                            "uploading",  "refused",  "held"};
  nlohmann::json s = {
      {"phase", kPhases[static_cast<int>(phase_)]},
      {"account", account_},
      {"number", store().plain().getString(kAccountKey) == account_ && !account_.empty()
                     ? store().plain().getInt(kNumberKey)
                     : 0},
      {"server_number", server_number_},
      {"pending", store().plain().getInt(kPendingKey) != 0},
      {"last_result", last_result_},
      {"uploads", uploads_},
      {"restores", restores_},
      {"restore_offered", phase_ == Phase::Asking},
      {"refused", phase_ == Phase::Refused || phase_ == Phase::Held
                      ? nlohmann::json{{"number", refused_number_}, {"why", refused_why_}}
                      : nlohmann::json()},
      {"local",
       {{"levels", localSummary().levels},
        {"coins", localSummary().coins},
        {"stars", localSummary().stars}}}};
  s["last_upload_sec"] = last_upload_at_ ? nlohmann::json(*last_upload_at_) : nlohmann::json();
  if (offered_) {
    s["offered"] = {{"number", offered_->number},
                    {"levels", offered_->summary.levels},
                    {"coins", offered_->summary.coins},
                    {"stars", offered_->summary.stars}};
  }
  return s;
}

CloudSaveComponent::CloudSaveComponent(std::filesystem::path data_dir)
    : logic_(std::make_unique<CloudSave>(accountPlayFab(), std::move(data_dir))) {
  // The provider reads `logic_`, which is declared before the token and so is destroyed after it.
  state_ = engine::Inspector::shared().addStateProvider(
      [this](nlohmann::json& state) { state["cloud"] = logic_->state(); });
}

void CloudSaveComponent::update() {
  logic_->update(engine::App::get().time().unscaledTime);
}

}  // namespace quillo::online
