#include "app/headless_driver.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <istream>
#include <map>
#include <ostream>
#include <typeinfo>

#include <cxxabi.h>
#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/inspector.hpp"
#include "engine/node.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "platform/device_clock.hpp"
#include "platform/share_service.hpp"
#include "text/utf8.hpp"

namespace quillo::app {
namespace {

nlohmann::json error(std::string message) {
  return {{"ok", false}, {"error", std::move(message)}};
}

nlohmann::json rectJson(const engine::Rect& r) {
  auto round1 = [](float v) { return std::round(v * 10.f) / 10.f; };
  return nlohmann::json::array({round1(r.x), round1(r.y), round1(r.w), round1(r.h)});
}

nlohmann::json colorJson(engine::Color c) {
  return nlohmann::json::array({c.r, c.g, c.b, c.a});
}

std::string typeName(const engine::Component& c) {
  int status = 0;
  // The demangled name is allocated with malloc, hence the free() once it is copied. On failure
  // the raw type name is used, and freeing the null pointer does nothing.
  char* name = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
  std::string out = (status == 0 && name) ? name : typeid(c).name();
  std::free(name);
  return out;
}

// The most game time one command may run: an hour, 216000 frames.
constexpr double kMaxDrivenSec = 3600.0;
constexpr std::int64_t kMaxDrivenFrames = 216000;
// Pointer positions far off the canvas still read; past this they are nonsense.
constexpr double kMaxCoordinate = 100000.0;
// The device clock moves at most ten years at a time.
constexpr double kMaxClockStepSec = 10.0 * 366 * 24 * 3600;

// True when a tap at the node's centre would reach it (nothing drawn over it).
bool reachable(engine::App& app, const engine::Node& node) {
  engine::Rect r = node.worldRect();
  engine::Rect canvas{0.f, 0.f, engine::kCanvasWidth, engine::kCanvasHeight};
  // A node wholly outside the canvas, or without width or height, has no spot to tap, so the
  // raycast is skipped.
  if (r.intersect(canvas).w <= 0.f || r.intersect(canvas).h <= 0.f) {
    return false;
  }
  engine::Node* hit = app.raycast(r.center());
  // The hit may be a descendant, such as the label on a button, so the walk climbs the parents
  // until it meets the node.
  for (engine::Node* n = hit; n; n = n->parent()) {
    if (n == &node) {
      return true;
    }
  }
  return false;
}

// An inactive or destroyed node ends the walk for its whole branch. Parents are listed before
// their children.
void collectButtons(engine::App& app, const engine::Node& node, nlohmann::json& out) {
  if (!node.activeSelf() || node.isDestroyed()) {
    return;
  }
  for (const auto& c : node.components()) {
    if (c->isActiveAndEnabled() && c->isClickable() && reachable(app, node)) {
      out.push_back(
          {{"path", node.path()}, {"label", c->label()}, {"rect", rectJson(node.worldRect())}});
      // One entry per node, even when several of its components are clickable.
      break;
    }
  }
  for (const auto& ch : node.children()) {
    collectButtons(app, *ch, out);
  }
}

}  // namespace

int HeadlessDriver::run(std::istream& in, std::ostream& out) {
  std::string line;
  // The game may quit by itself too (the back key on the intro).
  while (!quit_ && !app_.quitRequested() && std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
      continue;
    }
    out << handleLine(line).dump() << '\n';
    // Flushed after each answer, so that a program at the other end of a pipe can wait for it
    // before sending the next command.
    out.flush();
  }
  // Failed commands show up only in their answers; they do not change the exit code.
  return 0;
}

nlohmann::json HeadlessDriver::handleLine(std::string_view line) {
  // With exceptions off, bad JSON comes back as a discarded value. Arrays and bare numbers do
  // parse, so the object check is needed as well.
  nlohmann::json cmd = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (cmd.is_discarded() || !cmd.is_object()) {
    return error("not a JSON object");
  }
  // Checked before handle() runs, because both handle() and the catch block below read the name as
  // a string.
  auto name = cmd.find("cmd");
  if (name == cmd.end() || !name->is_string()) {
    return error("missing \"cmd\"");
  }
  try {
    return handle(cmd);
  } catch (const std::exception& e) {
    // A command must never take the driver down; report and go on.
    spdlog::error("driver: command {} failed: {}", name->get<std::string>(), e.what());
    return error(e.what());
  }
}

void HeadlessDriver::frames(int n) {
  // A quit request ends the loop early, so a command may run fewer frames than it asked for.
  for (int i = 0; i < n && !app_.quitRequested(); ++i) {
    // Driven frames run faster than real time, so pictures on the worker are
    // waited for between them: a script sees each frame as a player at 60
    // frames a second would, whatever the machine's speed.
    app_.resources().finishPrefetches(std::chrono::seconds(10));
    app_.tick(kFrameSec);
  }
}

// Press and release fall in separate frames, so code that looks at the pointer once a frame sees
// both. A tap therefore costs two frames.
void HeadlessDriver::tap(float x, float y) {
  app_.input().pointerDown({x, y});
  frames(1);
  app_.input().pointerUp({x, y});
  frames(1);
}

nlohmann::json HeadlessDriver::drag(const nlohmann::json& points) {
  if (!points.is_array() || points.size() < 2) {
    return error("drag needs \"points\": at least two [x, y] pairs");
  }
  std::vector<engine::Vec2> pts;
  for (const auto& p : points) {
    if (!p.is_array() || p.size() != 2) {
      return error("each point must be [x, y]");
    }
    const auto x = engine::boundedNumber(p[0], -kMaxCoordinate, kMaxCoordinate);
    const auto y = engine::boundedNumber(p[1], -kMaxCoordinate, kMaxCoordinate);
    if (!x || !y) {
      return error("each point must be [x, y], each within 100000 of the canvas");
    }
    pts.push_back({static_cast<float>(*x), static_cast<float>(*y)});
  }
  // One pointer event a frame, as a finger would report them.
  app_.input().pointerDown(pts.front());
  frames(1);
  for (size_t i = 1; i < pts.size(); ++i) {
    app_.input().pointerMove(pts[i]);
    frames(1);
  }
  app_.input().pointerUp(pts.back());
  frames(1);
  return {{"ok", true}};
}

nlohmann::json HeadlessDriver::spell(const std::string& word) {
  // The wheel starts as an empty array in the snapshot and is filled by a state provider, so it
  // stays empty where no provider supplies one.
  nlohmann::json state = snapshot();
  const auto& wheel = state["wheel"];
  if (!wheel.is_array() || wheel.empty()) {
    return error("no letter wheel on screen");
  }
  // Letters are compared as code points, since a Persian letter takes more than one byte in UTF-8.
  std::u32string letters = quillo::text::toCodePoints(word);
  if (letters.empty()) {
    return error("spell needs a non-empty \"word\"");
  }
  // Each slot serves one letter: a word that has the same letter twice needs two slots carrying
  // it.
  std::vector<bool> used(wheel.size(), false);
  nlohmann::json points = nlohmann::json::array();
  for (char32_t ch : letters) {
    bool found = false;
    for (size_t i = 0; i < wheel.size(); ++i) {
      std::u32string slot = quillo::text::toCodePoints(wheel[i].value("letter", ""));
      if (!used[i] && slot.size() == 1 && slot[0] == ch) {
        used[i] = true;
        points.push_back({wheel[i]["x"], wheel[i]["y"]});
        found = true;
        break;
      }
    }
    if (!found) {
      return error("the wheel cannot spell " + word);
    }
  }
  // drag() wants at least two points, so a one-letter word repeats its own: down, a move on the
  // spot, up.
  if (points.size() == 1) {
    points.push_back(points[0]);
  }
  return drag(points);
}

// The active scene is searched first, so its node wins over a persistent one at the same path.
engine::Node* HeadlessDriver::findNode(std::string_view path) const {
  if (engine::Scene* s = app_.scenes().activeScene()) {
    if (engine::Node* n = s->root().find(path)) {
      return n;
    }
  }
  return app_.scenes().persistentRoot().find(path);
}

nlohmann::json HeadlessDriver::tree(const engine::Node& node) const {
  nlohmann::json j = {
      {"name", node.name()}, {"active", node.activeSelf()}, {"rect", rectJson(node.worldRect())}};
  nlohmann::json comps = nlohmann::json::array();
  for (const auto& c : node.components()) {
    comps.push_back(typeName(*c));
    // The string as the code set it, before shaping, so tests read Persian
    // in logical order.
    if (const auto* t = dynamic_cast<const engine::Text*>(c.get()); t && !j.contains("text")) {
      j["text"] = t->logicalText();
      j["text_color"] = colorJson(t->color);
      if (!t->text().empty()) {
        // Whether its lines fit its box as laid out now, and at what size.
        constexpr float kSlack = 1.5f;
        const engine::Rect r = node.layoutRect();
        j["fits"] = t->preferredHeight() <= r.h + kSlack &&
                    (t->wrap() || t->preferredWidth() <= r.w + kSlack);
        j["font_size"] = t->usedFontSize();
        j["wraps"] = t->wrap();
        j["asked_size"] = t->fontSize();
      }
    }
    // What a picture or plain rect draws, so that tests can measure contrast.
    if (const auto* img = dynamic_cast<const engine::Image*>(c.get());
        img && !j.contains("image_color")) {
      j["image_color"] = colorJson(img->drawColor());
      if (!img->sprite.empty()) {
        j["sprite"] = img->sprite;
      }
    }
  }
  if (!comps.empty()) {
    j["components"] = comps;
  }
  if (!node.children().empty()) {
    nlohmann::json kids = nlohmann::json::array();
    for (const auto& ch : node.children()) {
      if (!ch->isDestroyed()) {
        kids.push_back(tree(*ch));
      }
    }
    j["children"] = kids;
  }
  return j;
}

nlohmann::json HeadlessDriver::finishDeferred(const nlohmann::json& defer) {
  if (defer.value("cmd", std::string()) == "frames") {
    return {{"ok", true}, {"frame", app_.time().frameCount}};
  }
  return {{"ok", true}, {"time", app_.time().time}};
}

nlohmann::json HeadlessDriver::snapshot() {
  nlohmann::json s = {{"ok", true}};
  const engine::Scene* scene = app_.scenes().activeScene();
  s["scene"] = {{"index", scene ? scene->buildIndex() : -1}, {"name", scene ? scene->name() : ""}};
  s["frame"] = app_.time().frameCount;
  s["time"] = app_.time().time;
  s["dialogs"] = nlohmann::json::array();
  s["coins"] = nullptr;
  s["level"] = nullptr;
  s["board"] = nlohmann::json::array();
  s["wheel"] = nlohmann::json::array();
  s["preview"] = "";
  nlohmann::json buttons = nlohmann::json::array();
  collectButtons(app_, app_.scenes().persistentRoot(), buttons);
  if (scene) {
    collectButtons(app_, scene->root(), buttons);
  }
  s["buttons"] = buttons;
  // What a share left on the clipboard, as a paste elsewhere would find it.
  s["clipboard"] = platform::clipboardText();
  engine::Inspector::shared().fillState(s);
  return s;
}

nlohmann::json HeadlessDriver::handle(const nlohmann::json& cmd) {
  const std::string name = cmd["cmd"].get<std::string>();
  if (name == "frames") {
    const auto n = engine::commandInt(cmd, "n", 0, kMaxDrivenFrames);
    if (!n) {
      return error("frames needs a whole \"n\" from 0 to " + std::to_string(kMaxDrivenFrames));
    }
    if (real_time_waits_) {
      return {{"ok", true}, {"defer", {{"cmd", name}, {"frames", static_cast<int>(*n)}}}};
    }
    frames(static_cast<int>(*n));
    return {{"ok", true}, {"frame", app_.time().frameCount}};
  }
  if (name == "wait") {
    const auto seconds = engine::commandNumber(cmd, "seconds", 0.0, kMaxDrivenSec);
    if (!seconds) {
      return error("wait needs \"seconds\" from 0 to 3600");
    }
    if (real_time_waits_) {
      return {{"ok", true}, {"defer", {{"cmd", name}, {"seconds", *seconds}}}};
    }
    frames(static_cast<int>(std::ceil(*seconds / kFrameSec - 1e-9)));
    return {{"ok", true}, {"time", app_.time().time}};
  }
  if (name == "tap") {
    const auto x = engine::commandNumber(cmd, "x", -kMaxCoordinate, kMaxCoordinate);
    const auto y = engine::commandNumber(cmd, "y", -kMaxCoordinate, kMaxCoordinate);
    if (!x || !y) {
      return error("tap needs \"x\" and \"y\", each within 100000 of the canvas");
    }
    tap(static_cast<float>(*x), static_cast<float>(*y));
    return {{"ok", true}};
  }
  if (name == "drag") {
    return drag(cmd.value("points", nlohmann::json()));
  }
  if (name == "press") {
    auto path = cmd.value("node", std::string());
    engine::Node* node = findNode(path);
    if (!node || !node->activeInHierarchy() || node->isDestroyed()) {
      return error("no active node at " + path);
    }
    engine::Vec2 c = node->worldRect().center();
    tap(c.x, c.y);
    return {{"ok", true}};
  }
  if (name == "hold") {
    // A long press: down on the node's centre, held for "seconds", then up.
    auto path = cmd.value("node", std::string());
    engine::Node* node = findNode(path);
    if (!node || !node->activeInHierarchy() || node->isDestroyed()) {
      return error("no active node at " + path);
    }
    const auto seconds = engine::commandNumber(cmd, "seconds", 0.0, 10.0);
    if (!seconds) {
      return error("hold needs \"seconds\" from 0 to 10");
    }
    engine::Vec2 c = node->worldRect().center();
    app_.input().pointerDown({c.x, c.y});
    frames(std::max(1, static_cast<int>(std::ceil(*seconds / kFrameSec - 1e-9))));
    app_.input().pointerUp({c.x, c.y});
    frames(1);
    return {{"ok", true}};
  }
  if (name == "type") {
    // Typed text, as a keyboard would send it to the focused text box.
    if (!cmd.contains("text") || !cmd["text"].is_string()) {
      return error("type needs a \"text\"");
    }
    app_.input().text(cmd["text"].get<std::string>());
    frames(1);
    return {{"ok", true}};
  }
  if (name == "key") {
    // A key a text box listens to, as the keyboard sends it.
    static const std::map<std::string, int> kKeys = {{"backspace", '\b'}, {"enter", '\r'}};
    auto it = cmd.find("key");
    auto key =
        it != cmd.end() && it->is_string() ? kKeys.find(it->get<std::string>()) : kKeys.end();
    if (key == kKeys.end()) {
      return error("key needs a \"key\": \"backspace\" or \"enter\"");
    }
    const auto times = cmd.contains("times") ? engine::commandInt(cmd, "times", 1, 1000)
                                             : std::optional<std::int64_t>(1);
    if (!times) {
      return error("key needs whole \"times\" from 1 to 1000");
    }
    for (std::int64_t i = 0; i < *times; ++i) {
      app_.input().key(key->second);
      frames(1);
    }
    return {{"ok", true}};
  }
  if (name == "back") {
    app_.input().back();
    frames(1);
    return {{"ok", true}};
  }
  if (name == "spell") {
    auto it = cmd.find("word");
    if (it == cmd.end() || !it->is_string()) {
      return error("spell needs a \"word\"");
    }
    return spell(it->get<std::string>());
  }
  if (name == "state") {
    // What was heard and seen since the last look; internal snapshots (spell)
    // leave the notes for the next state.
    nlohmann::json s = snapshot();
    s["sounds"] = engine::Inspector::shared().takeNotes("sounds");
    s["effects"] = engine::Inspector::shared().takeNotes("effects");
    return s;
  }
  if (name == "tree") {
    nlohmann::json out = {{"ok", true}};
    if (const engine::Scene* scene = app_.scenes().activeScene()) {
      out["scene"] = tree(scene->root());
    }
    out["persistent"] = tree(app_.scenes().persistentRoot());
    return out;
  }
  if (name == "screenshot") {
    auto file = cmd.value("file", std::string());
    if (file.empty()) {
      return error("screenshot needs a \"file\"");
    }
    if (!app_.renderEnabled()) {
      return error("rendering is off");
    }
    app_.requestScreenshot(file);
    frames(1);
    if (!app_.lastScreenshotOk()) {
      return error("cannot write " + file);
    }
    return {{"ok", true}, {"file", file}};
  }
  if (name == "clock") {
    const auto seconds = engine::commandNumber(cmd, "seconds", -kMaxClockStepSec, kMaxClockStepSec);
    if (!seconds) {
      return error("clock needs \"seconds\", at most ten years either way");
    }
    platform::DeviceClock::advance(*seconds);
    return {{"ok", true}, {"offset", platform::DeviceClock::offsetSec()}};
  }
  if (name == "quit") {
    quit_ = true;
    app_.requestQuit();
    return {{"ok", true}};
  }
  // Commands that the game's scenes publish while they are alive (e.g. "play").
  if (engine::Inspector::shared().hasCommand(name)) {
    nlohmann::json answer = engine::Inspector::shared().runCommand(name, cmd);
    if (!answer.is_object() || !answer.contains("ok")) {
      return error(name + " gave no answer");
    }
    return answer;
  }
  if (name == "play") {
    return error("there is no level map in this scene");
  }
  return error("unknown command: " + name);
}

}  // namespace quillo::app
