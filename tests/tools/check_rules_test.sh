#!/usr/bin/env bash
# The house rules catch what they are for: each case builds a small tree with
# one include, runs scripts/check-rules on it and expects it to pass or fail.
set -uo pipefail
rules=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-rules
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect  file  line  what  [text the report must hold]
check() {
  local expect=$1 file=$2 line=$3 what=$4 says=${5:-}
  local tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/scripts" "$tree/src/$(dirname "$file")"
  cp "$rules" "$tree/scripts/check-rules"
  printf '%s\n' "$line" >"$tree/src/$file"
  (cd "$tree" && git init -q . && git add -A)
  local out rc
  out=$("$tree/scripts/check-rules" 2>&1)
  rc=$?
  if { [ "$expect" = pass ] && [ $rc -ne 0 ]; } || { [ "$expect" = fail ] && [ $rc -eq 0 ]; } ||
    { [ -n "$says" ] && [[ "$out" != *"$says"* ]]; }; then
    echo "FAIL: $what (expected $expect, exit $rc)"
    echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

check fail puzzle/cell.cpp '#include "levelmap/level_map.hpp"' "a feature includes another feature" \
  "src/puzzle/cell.cpp:1: the feature puzzle includes the feature levelmap"
check fail wordstack/board.cpp '#include "puzzle/pan.hpp"' "the word-stack mode includes the puzzle" \
  "the feature wordstack includes the feature puzzle"
check fail framework/sound.cpp '#include "puzzle/pan.hpp"' "the framework includes a feature" \
  "framework includes puzzle, which is not below it"
check fail player/prefs.cpp '#include "framework/sound.hpp"' "player data includes the framework" \
  "player includes framework, which is not below it"
check fail engine/node.cpp '#include "platform/settings.hpp"' "the engine includes the platform layer" \
  "engine includes platform, which is not below it"
check fail text/shaper.cpp '#include "app/game.hpp"' "text includes the app" "text includes app"
check fail ads/video.cpp '  #  include "levelmap/spin_wheel.hpp"' "an indented include is read too" "ads includes levelmap"
check fail newthing/a.cpp '#include "engine/node.hpp"' "a folder with no layer" "src/newthing has no layer"
check fail puzzle/a.cpp '#include <SDL.h>' "SDL outside the engine" "outside headers"
check fail account/account_dialog.cpp '#include "social/league.hpp"' "the account screens include another feature" \
  "the feature account includes the feature social"
check pass account/account_dialog.cpp '#include "online/playfab_controller.hpp"' "the account screens include the online layer"
check pass puzzle/pan.cpp '#include "framework/sound.hpp"' "a feature includes the framework"
check pass levelmap/prize.cpp '#include "ads/rewarded_videos.hpp"' "a feature includes ads"
check pass app/game.cpp '#include "puzzle/pan.hpp"' "the app includes a feature"
check pass puzzle/pan.cpp '#include "puzzle/cell.hpp"' "a folder includes itself"
check pass levels/game_level.cpp '#include "text/utf8.hpp"' "level files include text"

[ $failures -eq 0 ]
