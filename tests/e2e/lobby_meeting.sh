#!/usr/bin/env bash
# Two real games meet in the lobby: each under its own Xvfb with OpenAL Soft's
# wave writer, in a game folder of its own whose courtwise.conf gives it the
# link address 127.0.0.2 or 127.0.0.3, both on one real courtwise-server.
# Both players choose "play with a partner" and answer Y; the server then
# lists both. Bob (second in the list) presses Down and Enter to invite Ann
# (first); Ann's game takes the invitation and Ann answers Y. Until the
# partner match exists the match cannot start, so both games return to the
# main menu and leave the web lobby: the server's list is empty again, and
# both games still run and quit normally. Usage: lobby_meeting.sh GAME_DIR
set -uo pipefail

game_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=game_session.sh
. "$here/game_session.sh"

SERVER_PID=""
SCRATCH=$(mktemp -d /tmp/courtwise-meeting.XXXXXX)
declare -A SAVED

# game_session.sh keeps one session in globals; two are kept side by side
# by saving and restoring them.
save_session() {
  SAVED[$1]="$SESSION_DIR|$XVFB_PID|$GAME_PID|$WINDOW|$DISPLAY"
}
use_session() {
  IFS='|' read -r SESSION_DIR XVFB_PID GAME_PID WINDOW DISPLAY <<<"${SAVED[$1]}"
  export DISPLAY
}
finish() {
  for name in ann bob; do
    [ -n "${SAVED[$name]:-}" ] && { use_session "$name"; session_end; }
  done
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null
  rm -rf "$SCRATCH"
}
trap finish EXIT

fail() {
  echo "FAIL: $*"
  for name in ann bob; do
    [ -n "${SAVED[$name]:-}" ] && { use_session "$name"; tail -n 20 "$SESSION_DIR"/*.err 2>/dev/null; }
  done
  exit 1
}

listed() {
  python3 -c 'import sys, urllib.request
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
print(opener.open(sys.argv[1], timeout=5).read().decode(), end="")' \
    "$SERVER/courtwise/show1.php?login=ann7"
}

[ -x "$game_dir/courtwise" ] || fail "$game_dir/courtwise has not been built"
[ -x "$game_dir/courtwise-server" ] || fail "$game_dir/courtwise-server has not been built"
[ -f "$game_dir/level3/question.vgz" ] || fail "the game folder lacks the sound tree"

"$game_dir/courtwise-server" --listen 127.0.0.1:0 --db "$SCRATCH/lobby.db" \
  >"$SCRATCH/server.out" 2>&1 &
SERVER_PID=$!
for _ in $(seq 50); do
  grep -q '^listening on ' "$SCRATCH/server.out" && break
  sleep 0.1
done
SERVER="http://$(sed -n 's/^listening on //p' "$SCRATCH/server.out")"
[ "$SERVER" != "http://" ] || fail "courtwise-server did not start"

# One game folder each: its own settings and profile; speech stays off.
start_player() {
  local name=$1 profile=$2 address=$3
  session_begin "$game_dir" || fail "no virtual display for $name"
  rm -f "$SESSION_DIR/game/courtwise.conf" "$SESSION_DIR/game/Voxrelay"
  printf 'server = %s\nlink_address = %s\n' "$SERVER" "$address" >"$SESSION_DIR/game/courtwise.conf"
  printf '%b' "$profile" >"$SESSION_DIR/game/config.dat"
  session_start_game "$name"
  session_wait_window || fail "no window for $name"
  save_session "$name"
}
start_player ann 'Ann\nLee\nann@example.org\nann7' 127.0.0.2
start_player bob 'Bob\nRay\nbob@example.org\nbob8' 127.0.0.3

# Into the lobby: the intro cut, item 3, Enter, then Y to the question.
for name in ann bob; do
  use_session "$name"
  sleep 1
  session_press ctrl Down Down Down Return
  sleep 1
  session_press y
  sleep 2
done
list=$(listed)
[[ "$list" == 0\|ann7^Ann^Lee\|bob8^Bob^Ray* ]] || fail "the server does not list both players: $list"

# Bob: Down cuts the key help and lands on Ann; Enter invites her.
use_session bob
session_press Down Return
sleep 3
use_session ann
kill -0 "$GAME_PID" || fail "Ann's game ended"
session_press y
sleep 4

list=$(listed)
[ "$list" = "0|" ] || fail "after the yes the players are still listed: $list"
for name in ann bob; do
  use_session "$name"
  kill -0 "$GAME_PID" 2>/dev/null || fail "$name's game ended"
  grep -qi 'error\|sanitizer' "$SESSION_DIR/$name.err" && fail "$name's game reported an error"
  session_press Escape
  session_wait_exit 30 || fail "Escape in $name's main menu did not end the game"
  [ "$GAME_STATUS" = 0 ] || fail "$name's game ended with status $GAME_STATUS"
done
echo "PASS"
