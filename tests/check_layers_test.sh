#!/usr/bin/env bash
# check_layers_test.sh SCRIPT: runs the layering check over small fixture trees and fails when
# it misses a wrong include, link or cycle, or flags a clean tree.
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# put TREE FILE TEXT: writes one fixture file.
put() { mkdir -p "$(dirname "$work/$1/$2")"; printf '%s\n' "$3" > "$work/$1/$2"; }

# expect TREE CODE [TEXT]: the check exits with CODE on TREE and, when given, prints TEXT.
expect() {
  local out code
  out=$(python3 "$script" "$work/$1" 2>&1)
  code=$?
  if [ "$code" != "$2" ]; then
    echo "FAIL $1: exit $code, wanted $2"; echo "$out"; failures=$((failures + 1)); return
  fi
  if [ $# -ge 3 ] && ! grep -qF -- "$3" <<<"$out"; then
    echo "FAIL $1: no line with '$3'"; echo "$out"; failures=$((failures + 1))
  fi
}

# Every allowed kind of include, and the layering's own CMake links.
put clean runtime/R.h '#include <vector>'
put clean core/C.h '#include "runtime/R.h"'
put clean player/P.h '#include "core/C.h"'
put clean backend/client/T.h '#include "server/S.h"'
put clean server/S.h $'#include "server/Other.h"\n#include "cardgame/rules/G.h"'
put clean cardgame/rules/G.h '#include "core/GameEnums.h"'
put clean cardgame/M.h '#include "cardgame/rules/G.h"'
put clean server/CMakeLists.txt 'target_link_libraries(server PUBLIC memory_rules)'
put clean backend/B.h $'#include "backend/client/T.h"\n#include "player/P.h"'
put clean ui/U.cpp $'#include "backend/B.h"\n#include "services/V.h"'
put clean app/A.cpp '#include "platform/X.h"'
put clean backend/CMakeLists.txt 'target_link_libraries(backend PUBLIC backend_client player core runtime)'
expect clean 0 "check-layers: clean"

cp -r "$work/clean" "$work/upward"
put upward core/C.h $'#include "runtime/R.h"\n#include "ui/U.h"'
expect upward 1 "core/C.h:2: core/ may not include ui/U.h"

cp -r "$work/clean" "$work/client"
put client backend/client/T.h '#include "backend/B.h"'
expect client 1 "backend/client/T.h:1: backend/client/ may not include backend/B.h"

cp -r "$work/clean" "$work/server"
put server server/S.h '#include "runtime/R.h"'
expect server 1 "server/ may not include runtime/R.h"

# The rules model takes one enumeration from core/ and nothing else above the standard library;
# the server takes the rules model and nothing else of cardgame/.
cp -r "$work/clean" "$work/rules"
put rules cardgame/rules/G.h $'#include "core/GameEnums.h"\n#include "core/Game.h"'
expect rules 1 "cardgame/rules/G.h:2: cardgame/rules/ may not include core/Game.h"
cp -r "$work/clean" "$work/rules-up"
put rules-up cardgame/rules/G.h '#include "cardgame/M.h"'
expect rules-up 1 "cardgame/rules/ may not include cardgame/M.h"
cp -r "$work/clean" "$work/server-game"
put server-game server/S.h '#include "cardgame/M.h"'
expect server-game 1 "server/ may not include cardgame/M.h"
cp -r "$work/clean" "$work/rules-link"
put rules-link cardgame/rules/CMakeLists.txt 'target_link_libraries(memory_rules PUBLIC core)'
expect rules-link 1 "library memory_rules may not link core"

cp -r "$work/clean" "$work/link"
put link backend/CMakeLists.txt $'target_link_libraries(backend PUBLIC backend_client player\n  core runtime ui)'
expect link 1 "library backend may not link ui"

# A file-level cycle between two folders (its upward half is reported on its own as well).
cp -r "$work/clean" "$work/cycle"
put cycle core/C.h $'#include "runtime/R.h"\n#include "player/P.h"'
expect cycle 1 "include cycle across folders: core/C.h -> player/P.h"

[ "$failures" = 0 ] && echo "check_layers_test: all cases behave"
exit "$failures"
