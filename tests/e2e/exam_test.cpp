// The daily exam played through the driver against a real dev server.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "autoplay.hpp"
#include "dev_server_process.hpp"
#include "driver_session.hpp"
#include "game_state.hpp"
#include "support/huge_png.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json readJson(const fs::path& p) {
  // A missing or malformed file gives a discarded value, not an exception.
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return json::parse(s.str(), nullptr, false);
}

// The right answers of a served exam by question text: the choice text, or
// "true"/"false" for a true-or-false question.
std::map<std::string, std::string> answerKeyOf(const json& exam) {
  std::map<std::string, std::string> key;
  for (const json& q : exam["Questions"]) {
    if (q["isToF"].get<bool>()) {
      key[q["Question"]] = q["ToFAnswer"].get<bool>() ? "true" : "false";
    } else {
      for (const json& a : q["Answers"]) {
        if (a["Correct"].get<bool>()) {
          key[q["Question"]] = a["Text"];
        }
      }
    }
  }
  return key;
}

std::map<std::string, std::string> answerKey(const std::string& file) {
  return answerKeyOf(readJson(fs::path(QUILLO_SOURCE_DIR) / "server" / "exam" / file));
}

json exam(e2e::DriverSession& game) {
  json s = game.send({{"cmd", "state"}});
  // Gives null when the state has no exam, and also when the game has died, since contains is
  // false on a null value.
  return s.contains("exam") ? s["exam"] : json();
}

// Runs the game until the exam's state holds, bounded in real time (the network's).
json waitExam(e2e::DriverSession& game, const std::function<bool(const json&)>& pred,
              double max_real_sec = 30.0) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(max_real_sec * 1000));
  json e = exam(game);
  // The is_object test comes first, so a predicate may index into the exam without checking for
  // null. On a timeout the last state is returned as it is, which is why callers check the same
  // condition again.
  while (!(e.is_object() && pred(e)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    game.send({{"cmd", "wait"}, {"seconds", 0.1}});
    e = exam(game);
  }
  return e;
}

// What the exam shows; nothing while it is not up.
bool view(const json& e, const char* v) {
  // value throws on anything but an object, so the order of the two tests matters.
  return e.is_object() && e.value("view", "") == v;
}

void openExam(e2e::DriverSession& game, const std::string& url, int number) {
  json a = game.send({{"cmd", "exam_open"}, {"url", url}, {"number", number}});
  // A failed ASSERT leaves only this helper; the calling test runs on and fails at its own checks.
  ASSERT_TRUE(a.value("ok", false)) << a.dump();
  game.send({{"cmd", "frames"}, {"n", 3}});
}

// result stays null when the deadline passes before the result's buttons show, so callers check
// that it is an object before trusting the rest.
struct Played {
  int answered = 0;
  json result;
};

// Answers every question as the key says (wrong when `wrong` is true), going
// on after each answer, until the result's buttons show.
Played playThrough(e2e::DriverSession& game, const std::map<std::string, std::string>& key,
                   bool wrong = false) {
  // Every turn reads the state afresh and does one thing: finish, press Continue, let time pass,
  // or answer. Nothing is remembered between turns but the count, so pictures that load late or
  // questions the game leaves out need no special handling.
  Played out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (std::chrono::steady_clock::now() < deadline) {
    json e = exam(game);
    // Waiting for the buttons, not just the result view, lets callers press Restart or Back
    // straight away.
    if (view(e, "result") && e["result"]["end_buttons"].get<bool>()) {
      out.result = e["result"];
      break;
    }
    if (view(e, "game") && e.value("post_buttons", false)) {
      json a = game.send({{"cmd", "press"}, {"node", "Canvas/Game/Post/Continue"}});
      EXPECT_TRUE(a.value("ok", false)) << a.dump();
      continue;
    }
    // No question can be answered yet, or this one already has been. Real time passes for the
    // network and game time for the animations and clocks.
    if (!view(e, "game") || !e.contains("choices") || e["answered"].get<bool>() ||
        e["waiting_for_image"].get<bool>()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      game.send({{"cmd", "wait"}, {"seconds", 0.25}});
      continue;
    }
    // at throws for a question that is not in the key, which fails the test instead of sending a
    // guess.
    const std::string want = key.at(e["question"].get<std::string>());
    json a;
    if (e["kind"] == "tof") {
      // The comparison with wrong flips the answer: for a key of "true" it sends true when wrong
      // is false, and false when wrong is true.
      a = game.send({{"cmd", "answer"}, {"value", (want == "true") != wrong}});
    } else {
      const json choices = e["choices"];
      int index = -1;
      for (std::size_t i = 0; i < choices.size(); ++i) {
        // Picks the choice that matches the key, or with wrong set the first one that does not. If
        // none fits, index stays -1 and is sent like that.
        if ((choices[i]["text"] == want) != wrong) {
          index = static_cast<int>(i);
          break;
        }
      }
      a = game.send({{"cmd", "answer"}, {"index", index}});
    }
    EXPECT_TRUE(a.value("ok", false)) << a.dump();
    // The default equals the expected value, so an answer without a "right" field passes this
    // check.
    EXPECT_EQ(a.value("right", !wrong), !wrong) << e["question"];
    ++out.answered;
  }
  return out;
}

json obscured(const fs::path& data) {
  json shown = e2e::dataShow(data);
  return shown.is_object() ? shown["settings"]["obscured"] : json();
}

int obscuredInt(const json& o, const char* key) {
  // A key that was never saved reads as 0, and so does a null record.
  return o.contains(key) ? o[key]["value"].get<int>() : 0;
}

TEST(ExamJourney, AFreshPlayerPlaysTheDaysExamOncePaidOnceAndRefusedTheSecondTime) {
  auto server_dir = e2e::makeTempDir("exam-server");
  e2e::DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  const auto today = e2e::titleExam(server.url());
  const std::string url = today.url;
  // Whichever of the week's exams today is.
  ASSERT_NE(url.find("/exam/day"), std::string::npos) << url;
  const auto key = answerKey(url.substr(url.rfind('/') + 1));
  auto data = e2e::makeTempDir("exam-player");
  int coins_before = 0;
  {
    e2e::DriverSession game({"--server", server.url(), "--no-render"}, data);
    coins_before = game.send({{"cmd", "state"}})["coins"].get<int>();
    // In through the daily mission, inside today's window.
    ASSERT_TRUE(game.send({{"cmd", "press"}, {"node", "Canvas/WordStack"}}).value("ok", false));
    json s = game.waitForState([](const json& st) {
      return st.contains("mission") && st["mission"].contains("exam_button") &&
             st["mission"]["exam_button"].value("enabled", false) &&
             st["mission"].contains("league") && st["mission"]["league"].is_object();
    });
    ASSERT_TRUE(s["mission"]["exam_button"]["enabled"].get<bool>()) << s.dump();
    EXPECT_EQ(s["mission"]["league"]["score"], 0);
    // A scene still fading in takes no taps; on a loaded machine the gate can
    // be ready before the fade is over, so the player taps again.
    for (int tries = 0; tries < 10; ++tries) {
      ASSERT_TRUE(game.send({{"cmd", "press"}, {"node", "Canvas/Home/DailyMissionGate/Exam"}})
                      .value("ok", false));
      const json st =
          game.waitForState([](const json& x) { return x["scene"].value("index", -1) == 12; }, 3.0);
      if (st["scene"].value("index", -1) == 12) {
        break;
      }
    }
    // The question file and the first pictures come first: a loaded machine
    // (the sanitizer suite on two cores) can take a while.
    json e = waitExam(
        game, [](const json& x) { return view(x, "game"); }, 90.0);
    ASSERT_TRUE(view(e, "game")) << "the exam did not start: "
                                 << game.send({{"cmd", "state"}}).dump();
    EXPECT_TRUE(e["scored"].get<bool>());
    EXPECT_EQ(e["time_left"], 15);
    EXPECT_EQ(e["lives"], 3);
    Played p = playThrough(game, key);
    const int asked = static_cast<int>(key.size());
    EXPECT_EQ(p.answered, asked);
    ASSERT_TRUE(p.result.is_object());
    EXPECT_EQ(p.result["right"], asked);
    EXPECT_EQ(p.result["total"], asked * 10);
    EXPECT_EQ(p.result["prize"], asked * 10);
    EXPECT_EQ(p.result["stars"], json({1.0, 1.0, 1.0}));
    s = game.send({{"cmd", "state"}});
    EXPECT_EQ(s["coins"], coins_before + asked * 10);

    // Playing it again from the result is practice: nothing more is paid.
    json a = game.send({{"cmd", "press"}, {"node", "Canvas/Result/EndButtons/Restart"}});
    ASSERT_TRUE(a.value("ok", false)) << a.dump();
    e = waitExam(game, [](const json& x) { return view(x, "game"); });
    EXPECT_FALSE(e["scored"].get<bool>());
    p = playThrough(game, key);
    EXPECT_EQ(p.result["prize"], 0);
    EXPECT_EQ(game.send({{"cmd", "state"}})["coins"], coins_before + asked * 10);

    // The way out is the daily-mission scene, never the end of the game.
    a = game.send({{"cmd", "press"}, {"node", "Canvas/Result/EndButtons/Back"}});
    ASSERT_TRUE(a.value("ok", false)) << a.dump();
    game.send({{"cmd", "wait"}, {"seconds", 1.5}});
    // The daily mission's league line shows the points, and today's exam is
    // shut for this player.
    s = game.waitForState([asked](const json& st) {
      return st.contains("mission") && st["mission"].contains("league") &&
             st["mission"]["league"].is_object() &&
             st["mission"]["league"].value("score", -1) == asked * 10;
    });
    EXPECT_EQ(s["scene"]["index"], 3);
    EXPECT_EQ(s["mission"]["league"]["score"], asked * 10) << s["mission"].dump();
    EXPECT_FALSE(s["mission"]["exam_button"]["enabled"].get<bool>());

    // The same exam the same day is refused without a download.
    openExam(game, url, today.number);
    e = waitExam(game, [](const json& x) { return !view(x, "loading"); });
    EXPECT_TRUE(view(e, "refused")) << e.dump();
    EXPECT_EQ(e["download"]["downloads"], 0);
    game.send({{"cmd", "back"}});
    game.send({{"cmd", "wait"}, {"seconds", 1.5}});
    s = game.send({{"cmd", "state"}});
    EXPECT_EQ(s["scene"]["index"], 3) << "the back key leads to the daily mission";
    EXPECT_EQ(s["coins"], coins_before + asked * 10);
    EXPECT_EQ(game.quit(), 0);
  }
  const json o = obscured(data);
  EXPECT_EQ(obscuredInt(o, "UserLeagueScore"), static_cast<int>(key.size()) * 10)
      << "league points of the scored run only";
  EXPECT_EQ(obscuredInt(o, "UserlastUserExamNumber"), today.number) << "today's exam is taken";
  EXPECT_EQ(obscuredInt(o, "CurrencyHandler"), coins_before + static_cast<int>(key.size()) * 10)
      << "the coin check's record moved with the prize";
  fs::remove_all(data);
  fs::remove_all(server_dir);
}

TEST(ExamJourney, AFailedDownloadShowsTheErrorAndLeavesTheExamOpen) {
  auto server_dir = e2e::makeTempDir("exam-fail-server");
  e2e::DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  // One session serves all the cases, so anything a failure leaves behind would show in the next
  // case.
  e2e::DriverSession game({"--server", server.url(), "--no-render"});
  struct Case {
    const char* what;
    std::string url;
  } cases[] = {
      {"404", server.url() + "/exam/no-such-day.json"},
      {"500", server.url() + "/exam/status/500"},
      {"garbage", server.url() + "/exam/test/broken.png"},
      {"not JSON but a picture", server.url() + "/exam/img/tea.png"},
      {"nothing listening", "http://127.0.0.1:1/exam/day1.json"},
  };
  // Every case opens exam number 5, and so does the good file afterwards. If one failure had
  // marked that number as taken, the last open would be refused instead of starting a scored exam.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openExam(game, c.url, 5);
    json e = waitExam(game, [](const json& x) { return !view(x, "loading"); });
    EXPECT_TRUE(view(e, "error")) << e.dump();
    EXPECT_TRUE(e["download"]["error_panel"].get<bool>());
    // The error panel's way out: the daily mission.
    json a = game.send({{"cmd", "press"}, {"node", "Canvas/ErrorPanel/Card/Back"}});
    EXPECT_TRUE(a.value("ok", false)) << a.dump();
    game.send({{"cmd", "wait"}, {"seconds", 1.0}});
    // Scene 3 is the daily mission; each case has to be back there before the next exam is opened.
    EXPECT_EQ(game.send({{"cmd", "state"}})["scene"]["index"], 3);
  }
  // None of them marked the exam taken: the good file still plays.
  openExam(game, e2e::titleExamUrl(server.url()), 5);
  json e = waitExam(game, [](const json& x) { return view(x, "game"); });
  EXPECT_TRUE(view(e, "game")) << e.dump();
  EXPECT_TRUE(e["scored"].get<bool>());
  EXPECT_EQ(game.quit(), 0);
  fs::remove_all(server_dir);
}

// Peak resident memory of a process in MB (VmHWM), -1 when unknown.
long peakMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stol(line.substr(6)) / 1024;
    }
  }
  return -1;
}

TEST(ExamJourney, PicturesOfHugeSizesAreRefusedTheirQuestionsSkippedAndTheExamGoesOn) {
  // The served exam's folder with two hostile pictures: real PNGs whose
  // pixels would take 2.7 GB and 1.2 GB.
  auto server_dir = e2e::makeTempDir("exam-huge-server");
  const fs::path exam_dir = server_dir / "exam";
  fs::copy(fs::path(QUILLO_SOURCE_DIR) / "server" / "exam", exam_dir, fs::copy_options::recursive);
  const std::pair<const char*, std::uint32_t> huge[] = {{"huge-30000", 30000},
                                                        {"huge-20000", 20000}};
  json file = readJson(exam_dir / "day1.json");
  int replaced = 0;
  for (json& q : file["Questions"]) {
    if (replaced < 2 && !q["Image"].get<std::string>().empty()) {
      const auto& [name, side] = huge[replaced++];
      std::ofstream(exam_dir / "img" / (std::string(name) + ".png"), std::ios::binary)
          << testsupport::hugePng(side, side);
      q["Image"] = std::string("{server}/exam/img/") + name + ".png";
    }
  }
  ASSERT_EQ(replaced, 2);
  std::ofstream(exam_dir / "hostile.json") << file.dump();
  e2e::DevServerProcess server(server_dir, {"--exam-dir", exam_dir.string()});
  ASSERT_TRUE(server.up());

  e2e::DriverSession game({"--server", server.url(), "--no-render"});
  const long peak_before = peakMb(game.pid());
  openExam(game, server.url() + "/exam/hostile.json", 1);
  json e = waitExam(
      game, [](const json& x) { return view(x, "game"); }, 90.0);
  ASSERT_TRUE(view(e, "game")) << game.send({{"cmd", "state"}}).dump();
  const auto key = answerKeyOf(file);
  const Played p = playThrough(game, key);
  ASSERT_TRUE(p.result.is_object()) << "the exam came to its end";
  const int asked = static_cast<int>(key.size());
  EXPECT_EQ(p.answered, asked - 2) << "every other question was asked";
  EXPECT_EQ(p.result["right"], asked - 2);
  e = exam(game);
  EXPECT_EQ(e["skipped"], 2);
  EXPECT_EQ(e["download"]["faulty_links"].size(), 2u) << e.dump();
  const long peak = peakMb(game.pid());
  ASSERT_GT(peak, 0);
  RecordProperty("game_peak_mb", std::to_string(peak));
  std::fprintf(stderr, "exam with huge pictures: the game's peak %ld MB (%ld MB before)\n", peak,
               peak_before);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's shadow memory and its quarantine of freed blocks (up to
  // 256 MB) are no part of the game's: only the growth counts, with room for
  // the quarantine. Decoding the 20000x20000 picture alone would take 1.6 GB.
  EXPECT_LT(peak - peak_before, 400) << "MB grown during the exam";
#else
  (void)peak_before;
  EXPECT_LT(peak, 200) << "MB at the peak";
#endif
  EXPECT_EQ(game.quit(), 0) << "the game stayed up";
  fs::remove_all(server_dir);
}

TEST(ExamJourney, TheServerStoppedMidDownloadShowsTheErrorAndTheGameGoesOn) {
  auto server_dir = e2e::makeTempDir("exam-stop-server");
  // The server holds each answer back for three seconds, which leaves time to see the download
  // under way and to stop the server in the middle of it.
  e2e::DevServerProcess server(server_dir, {"--answer-delay-ms", "3000"});
  ASSERT_TRUE(server.up());
  const std::string url = e2e::titleExamUrl(server.url());
  e2e::DriverSession game({"--server", server.url(), "--no-render"});
  openExam(game, url, 1);
  json e = waitExam(game, [](const json& x) { return x["download"]["downloading"].get<bool>(); });
  // Without a download in progress the kill below would prove nothing.
  ASSERT_TRUE(e["download"]["downloading"].get<bool>()) << e.dump();
  server.kill();  // gone while the file is on its way
  e = waitExam(game, [](const json& x) { return !view(x, "loading"); });
  EXPECT_TRUE(view(e, "error")) << e.dump();
  // Still playable: the back key leads out, and the map opens from there.
  game.send({{"cmd", "back"}});
  game.send({{"cmd", "wait"}, {"seconds", 1.0}});
  json s = game.send({{"cmd", "state"}});
  EXPECT_EQ(s["scene"]["index"], 3);
  EXPECT_EQ(game.quit(), 0);
  // The game has ended but the session object still exists, so its folder is there to read; the
  // destructor removes it at the end of the test.
  const json o = obscured(game.dataDir());
  EXPECT_NE(obscuredInt(o, "UserlastUserExamNumber"), 1) << "a failed download takes nothing";
  fs::remove_all(server_dir);
}

// Four sessions share one data folder: the first fills the picture cache, the second runs from it
// alone, the third meets a damaged file and the fourth repairs it. Each opens the exam under a new
// number, since one already taken is refused.
TEST(ExamJourney, ASecondRunAfterARestartFindsEveryPictureInTheCache) {
  auto server_dir = e2e::makeTempDir("exam-cache-server");
  e2e::DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  const std::string url = server.url() + "/exam/day2.json";
  const auto key = answerKey("day2.json");
  auto data = e2e::makeTempDir("exam-cache-player");
  fs::path cache = data / "cache" / "exam_images";
  int pictures = 0;
  {
    e2e::DriverSession game({"--server", server.url(), "--no-render"}, data);
    openExam(game, url, 1);
    Played p = playThrough(game, key);
    ASSERT_TRUE(p.result.is_object());
    json e = exam(game);
    // Asked while the game still runs, to be compared with the files on disk once it has quit.
    pictures = e["download"]["image_requests"].get<int>();
    EXPECT_GT(pictures, 3);
    EXPECT_TRUE(e["download"]["faulty_links"].empty());
    EXPECT_EQ(game.quit(), 0);
  }
  int files = 0;
  std::vector<fs::path> cached;
  // The order of a directory listing is not fixed, so cached.front() below may be any of the
  // pictures.
  for (const auto& f : fs::directory_iterator(cache)) {
    // An MD5 has 128 bits, written as 32 hexadecimal digits.
    EXPECT_EQ(f.path().filename().string().size(), 32u) << "named by the MD5 of the address";
    cached.push_back(f.path());
    ++files;
  }
  EXPECT_EQ(files, pictures) << "one file a picture";
  {
    // The next day's exam with the same pictures: nothing is downloaded again.
    e2e::DriverSession game({"--server", server.url(), "--no-render"}, data);
    openExam(game, url, 2);
    Played p = playThrough(game, key);
    ASSERT_TRUE(p.result.is_object());
    EXPECT_EQ(p.answered, static_cast<int>(key.size()));
    EXPECT_EQ(exam(game)["download"]["image_requests"], 0);
    EXPECT_EQ(game.quit(), 0);
  }
  // A picture cut short on disk is deleted when it does not load, its
  // question is left out, and the run after fetches it whole again.
  ASSERT_FALSE(cached.empty());
  // A third of the file is left, so the picture is still found in the cache and fails only when it
  // is loaded.
  fs::resize_file(cached.front(), fs::file_size(cached.front()) / 3);
  {
    e2e::DriverSession game({"--server", server.url(), "--no-render"}, data);
    openExam(game, url, 3);
    Played p = playThrough(game, key);
    ASSERT_TRUE(p.result.is_object());
    const json e = exam(game);
    // One damaged picture costs exactly one question, which holds as long as the picture picked
    // belongs to a single question.
    EXPECT_EQ(e["skipped"], 1);
    EXPECT_EQ(p.answered, static_cast<int>(key.size()) - 1);
    // With a key of 10 questions, 9 can be answered and full marks are 90, so nine right answers
    // still earn all three stars.
    EXPECT_DOUBLE_EQ(p.result["full_marks"].get<double>(),
                     10.0 * static_cast<double>(key.size() - 1))
        << "full marks count only the questions that could be answered";
    EXPECT_EQ(p.result["stars"], json({1.0, 1.0, 1.0}));
    EXPECT_FALSE(fs::exists(cached.front()));
    EXPECT_EQ(game.quit(), 0);
  }
  {
    e2e::DriverSession game({"--server", server.url(), "--no-render"}, data);
    openExam(game, url, 4);
    Played p = playThrough(game, key);
    // Only the deleted picture is fetched. It comes back under the same path because the name is
    // derived from its address.
    EXPECT_EQ(exam(game)["download"]["image_requests"], 1);
    EXPECT_EQ(p.answered, static_cast<int>(key.size()));
    EXPECT_TRUE(fs::exists(cached.front()));
    EXPECT_EQ(game.quit(), 0);
  }
  fs::remove_all(data);
  fs::remove_all(server_dir);
}

TEST(ExamJourney, TheBackKeyPausesAQuestionAndTheTimeRunsOutAsAWrongAnswer) {
  auto server_dir = e2e::makeTempDir("exam-pause-server");
  e2e::DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  e2e::DriverSession game({"--server", server.url(), "--no-render"});
  openExam(game, server.url() + "/exam/day4.json", 1);
  // The clock is checked against 15 below, so the test waits until the choices are there and the
  // picture has loaded before it pauses.
  json e = waitExam(game, [](const json& x) {
    return view(x, "game") && x.contains("choices") && !x["waiting_for_image"].get<bool>();
  });
  ASSERT_TRUE(e.contains("choices")) << e.dump();
  game.send({{"cmd", "back"}});
  // A running clock would be down to 10 after these five seconds.
  game.send({{"cmd", "wait"}, {"seconds", 5.0}});
  e = exam(game);
  EXPECT_TRUE(e["paused"].get<bool>());
  EXPECT_EQ(e["time_left"], 15) << "the clock stands still while paused";
  // The default of true makes an answer without an "ok" field fail here: while paused, the game
  // has to refuse outright.
  EXPECT_FALSE(game.send({{"cmd", "answer"}, {"index", 0}}).value("ok", true));
  game.send({{"cmd", "back"}});
  // The second back key resumes the question with all 15 seconds left, so half a second more than
  // that is enough to run out.
  game.send({{"cmd", "wait"}, {"seconds", 15.5}});
  e = exam(game);
  EXPECT_FALSE(e["paused"].get<bool>());
  EXPECT_TRUE(e["answered"].get<bool>()) << "time ran out";
  // The timeout is charged once: one wrong answer, and one life of the three.
  EXPECT_EQ(e["wrong"], 1);
  EXPECT_EQ(e["lives"], 2);
  for (const json& c : e["choices"]) {
    EXPECT_FALSE(c["touchable"].get<bool>()) << "no choice takes a touch after the timeout";
  }
  EXPECT_EQ(game.quit(), 0);
  fs::remove_all(server_dir);
}

// Starting again from the pause panel during the day's scored run would make
// the rest practice: the game says so and asks; no keeps the run, yes starts
// the practice one.
TEST(ExamJourney, StartingAgainDuringTheScoredRunAsksFirst) {
  auto server_dir = e2e::makeTempDir("exam-restart-server");
  e2e::DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  e2e::DriverSession game({"--server", server.url()});
  openExam(game, server.url() + "/exam/day4.json", 1);
  json e = waitExam(game, [](const json& x) {
    return view(x, "game") && x.contains("choices") && !x["waiting_for_image"].get<bool>();
  });
  ASSERT_TRUE(e.contains("choices")) << e.dump();
  ASSERT_TRUE(e["scored"].get<bool>());
  const std::string restart = "Canvas/Game/PausePanel/Card/Restart";
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    game.send({{"cmd", "back"}});
    game.send({{"cmd", "wait"}, {"seconds", 0.5}});
    ASSERT_TRUE(exam(game)["paused"].get<bool>());
    ASSERT_TRUE(e2e::press(game, restart));
    json s = game.send({{"cmd", "state"}});
    ASSERT_TRUE(e2e::has(e2e::dialogs(s), "YesNo")) << s["dialogs"].dump();
    const std::string asked = e2e::textAt(game, "YesNoDialog/Panel/Message");
    EXPECT_NE(asked.find("سکه"), std::string::npos) << asked;
    EXPECT_NE(asked.find("تمرین"), std::string::npos) << asked;
    if (!yes) {
      e2e::keepScreenshot(game, "exam_restart_question");
    }
    EXPECT_TRUE(exam(game)["scored"].get<bool>()) << "nothing is thrown away before the answer";
    ASSERT_TRUE(e2e::press(game, yes ? "YesNoDialog/Panel/Yes" : "YesNoDialog/Panel/No"));
    if (!yes) {
      e = exam(game);
      EXPECT_TRUE(e["scored"].get<bool>()) << "no keeps the scored run";
      EXPECT_TRUE(e["paused"].get<bool>()) << "back on the pause panel";
      ASSERT_TRUE(e2e::press(game, "Canvas/Game/PausePanel/Card/Resume"));
    }
  }
  e = waitExam(game, [](const json& x) { return view(x, "game") && !x["scored"].get<bool>(); });
  EXPECT_FALSE(e["scored"].get<bool>()) << "yes starts the practice run";
  EXPECT_EQ(e["index"], 0);
  EXPECT_EQ(game.quit(), 0);
  fs::remove_all(server_dir);
}

}  // namespace
