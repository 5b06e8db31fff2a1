#include "wordstack/wordstack_driver.hpp"

#include <string>

#include "engine/app.hpp"
#include "engine/inspector.hpp"
#include "engine/node.hpp"
#include "engine/ui/text.hpp"
#include "player/game_data_controller.hpp"
#include "text/utf8.hpp"
#include "wordstack/game_controller.hpp"
#include "wordstack/game_manager.hpp"
#include "wordstack/grid_handler.hpp"
#include "wordstack/home_screen.hpp"
#include "wordstack/level_complete_panel.hpp"
#include "wordstack/word_list.hpp"

namespace quillo::wordstack {
namespace {

using nlohmann::json;

json cellsJson(const std::vector<CellPos>& cells) {
  json out = json::array();
  for (CellPos p : cells) {
    out.push_back({p.row, p.col});
  }
  return out;
}

// Each row becomes one string here, with "·" for an empty cell, whereas the saved format keeps a
// list of cells and writes "" for an empty one.
json boardRowsJson(const BoardData& b) {
  json rows = json::array();
  for (const auto& row : b.board) {
    std::string s;
    for (char32_t c : row) {
      s += c == 0 ? std::string("·") : text::toUtf8(c);
    }
    rows.push_back(s);
  }
  return {{"rows", b.rows}, {"cols", b.cols}, {"grid", rows}};
}

json publish() {
  GameManager_* m = GameManager_::instance;
  GameController_* c = GameController_::instance;
  if (!m || !c) {
    return nullptr;
  }
  json s;
  std::string screen = "home";
  if (c->OnGameScreen()) {
    screen = "game";
  } else if (c->homeScreen) {
    if (auto* home = c->homeScreen->getComponent<HomeScreen>();
        home && home->OpenPackIndex() >= 0) {
      screen = "levels";
      s["open_pack"] = home->OpenPackIndex() + 1;
    }
  }
  s["screen"] = screen;
  s["last_completed"] = m->LastCompletedLevel();
  s["levels"] = m->NumLevels();
  s["coins"] = GameDataController::instance ? GameDataController::instance->coins.get() : 0;
  s["extra"] = {{"counter", m->ExtraWordsCounter()}, {"needed", m->extraWordsAmount}};
  json hints = json::object();
  for (const HintInfo& h : m->hintInfos) {
    hints[h.id] = {{"amount", m->HintAmount(h.id)}, {"price", GameManager_::HintPrice(h.id)}};
  }
  s["hints"] = hints;
  json packs = json::array();
  for (std::size_t i = 0; i < m->packInfos.size(); ++i) {
    const PackInfo& p = m->packInfos[i];
    packs.push_back({{"name", p.displayName},
                     {"from", p.FromLevelNumber},
                     {"to", p.ToLevelNumber},
                     {"done", m->LevelsDoneInPack(static_cast<int>(i))},
                     {"locked", m->IsLevelLocked(p.FromLevelNumber)}});
  }
  s["packs"] = packs;
  const int level = c->LevelNumber();
  s["level"] = level;
  if (level > 0) {
    int pack = 0, index = 0;
    if (m->GetPackAndLevel(level, pack, index)) {
      s["pack"] = pack + 1;
    }
    s["locked_next"] = m->IsLevelLocked(level + 1);
    s["hint"] = c->Level() ? c->Level()->Hint() : "";
  }
  s["making_board"] = c->BoardPending();
  s["shuffling"] = c->ShufflePending();
  s["free_shuffle"] = c->ShuffleIsFree();
  s["moving"] = c->grid ? c->grid->IsMoving() : false;
  const LevelSaveData* save = c->Save();
  s["board"] = save && save->boardData ? boardRowsJson(*save->boardData) : json(nullptr);
  json selectable = json::array();
  for (const SelectableWord& w : c->Selectable()) {
    selectable.push_back({{"word", w.word},
                          {"vertical", w.isVertical},
                          {"reversed", w.isReversed},
                          {"cells", cellsJson(w.cells())}});
  }
  s["selectable"] = selectable;
  json words = json::array();
  json found = json::array();
  if (c->wordList) {
    for (const auto& e : c->wordList->Entries()) {
      words.push_back({{"word", e.word}, {"found", e.found}, {"revealed", e.revealed}});
      if (e.found) {
        found.push_back(e.word);
      }
    }
  }
  s["words"] = words;
  s["found"] = found;
  if (save) {
    s["found_extra"] = save->foundExtraWords;
    json tiles = json::object();
    for (const auto& [w, n] : save->tileHints) {
      tiles[w] = n;
    }
    s["tile_hints"] = tiles;
  }
  json marks = json::array();
  if (c->grid) {
    for (const auto& row : c->grid->Cells()) {
      for (const auto& cell : row) {
        if (cell.letterTile) {
          if (engine::Node* mark = cell.letterTile->child("HintMark"); mark && mark->activeSelf()) {
            marks.push_back({cell.row, cell.col});
          }
        }
      }
    }
  }
  s["tile_marks"] = marks;
  const bool panel = c->completePanel && c->completePanel->Showing();
  s["panel"] = {{"shown", panel},
                {"first", panel && c->completePanel->First()},
                {"prize", panel ? c->completePanel->Prize() : 0}};
  s["toast"] = c->toastLabel && c->toastLabel->node().parent() &&
                       c->toastLabel->node().parent()->activeSelf()
                   ? c->toastLabel->logicalText()
                   : std::string();
  s["last"] = {{"word", c->LastWord()}, {"judgement", judgementName(c->LastJudgement())}};
  return s;
}

bool cellArg(const json& request, const char* key, CellPos& out) {
  auto it = request.find(key);
  if (it == request.end() || !it->is_array() || it->size() != 2) {
    return false;
  }
  // No board is a thousand cells across; past that a cast could wrap.
  const auto a = engine::boundedInt((*it)[0], -1000, 1000);
  const auto b = engine::boundedInt((*it)[1], -1000, 1000);
  if (!a || !b) {
    return false;
  }
  out = {static_cast<int>(*a), static_cast<int>(*b)};
  return true;
}

// Advances the app by fixed steps of 1/60 second, independent of real time, and stops early once
// the app has been asked to quit.
void tick(engine::App& app, int n) {
  for (int i = 0; i < n && !app.quitRequested(); ++i) {
    app.tick(1.0 / 60.0);
  }
}

json error(std::string text) {
  return {{"ok", false}, {"error", std::move(text)}};
}

}  // namespace

void WordStackStatePublisher::awake() {
  token_ = engine::Inspector::shared().addStateProvider([](json& state) {
    // With no mode running the "wordstack" key is left out of the state instead of being set to
    // null.
    if (json s = publish(); !s.is_null()) {
      state["wordstack"] = std::move(s);
    }
  });
}

void RegisterWordStackDriverCommands() {
  static engine::Inspector::Token select =
      engine::Inspector::shared().addCommand("select", [](const json& request) -> json {
        CellPos from, to;
        if (!cellArg(request, "from", from) || !cellArg(request, "to", to)) {
          return error("select needs \"from\" and \"to\" as [row, column]");
        }
        engine::App* app = engine::App::instance();
        GridHandler* grid = GridHandler::instance;
        GameController_* c = GameController_::instance;
        if (!app || !grid || !c || !c->OnGameScreen()) {
          return error("there is no word-stack board on screen");
        }
        // A finger waits for the tiles to land before it drags again.
        for (int i = 0; i < 240 && grid->IsMoving(); ++i) {
          tick(*app, 1);
        }
        const auto& cells = grid->Cells();
        const int rows = static_cast<int>(cells.size());
        const int cols = rows > 0 ? static_cast<int>(cells[0].size()) : 0;
        auto inside = [&](CellPos p) {
          return p.row >= 0 && p.col >= 0 && p.row < rows && p.col < cols;
        };
        if (!inside(from) || !inside(to)) {
          return error("select: a cell is outside the " + std::to_string(rows) + "x" +
                       std::to_string(cols) + " board");
        }
        const int judged = c->Judged();
        app->input().pointerDown(grid->CellCenter(from));
        tick(*app, 1);
        app->input().pointerMove(grid->CellCenter(to));
        tick(*app, 1);
        app->input().pointerUp(grid->CellCenter(to));
        tick(*app, 1);
        if (c->Judged() == judged) {
          return {{"ok", true}, {"word", ""}, {"judgement", "none"}};
        }
        return {{"ok", true},
                {"word", c->LastWord()},
                {"judgement", judgementName(c->LastJudgement())}};
      });
  static engine::Inspector::Token level =
      engine::Inspector::shared().addCommand("ws_level", [](const json& request) -> json {
        GameManager_* m = GameManager_::instance;
        if (!m) {
          return error("the word-stack mode is not on screen");
        }
        const auto number = engine::commandInt(request, "level", 1, m->NumLevels());
        if (!number || !m->Level(static_cast<int>(*number))) {
          return error("ws_level needs \"level\" from 1 to " + std::to_string(m->NumLevels()));
        }
        const int level_number = static_cast<int>(*number);
        if (!m->StartLevel(level_number)) {
          return error("level " + std::to_string(level_number) + " is locked");
        }
        return {{"ok", true}, {"level", level_number}};
      });
}

}  // namespace quillo::wordstack
