#!/usr/bin/env bash
# The real program end to end: a window captioned "Courtwise" on a virtual
# display, keys typed into it reaching the game (heard in what OpenAL Soft
# renders into a wave file), and both ways out ending with status 0 and no
# sanitizer report. Usage: game_window_test.sh GAME_DIR
set -uo pipefail

game_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=game_session.sh
. "$here/game_session.sh"
trap session_end EXIT

levels() { python3 "$here/wave_levels.py" "$@"; }
expect_clean_stderr() {
  if grep -qE 'Sanitizer|runtime error:' "$SESSION_DIR/$1.err"; then
    session_fail "sanitizer report from the $1 run"
  fi
}

[ -x "$game_dir/courtwise" ] || session_fail "$game_dir/courtwise has not been built"
for clip in game/game_intro.vgz game/exit_game.vgz menu/arrows.vgz menu/bgrn.vgz; do
  [ -f "$game_dir/$clip" ] || session_fail "the game folder lacks the sound tree ($clip)"
done

session_begin "$game_dir" || session_fail "no virtual display"

# Left alone, the game keeps running until its window is closed.
session_start_game idle
session_wait_window || session_fail "no window in the run without keys"
sleep 3
kill -0 "$GAME_PID" 2>/dev/null || session_fail "the game ended on its own without any key"
[ "$(levels level "$SESSION_DIR/idle.wav" 0 3)" != "0.000000" ] || session_fail "the intro was not heard"
session_close_window || session_fail "could not ask the window to close"
session_wait_exit 20 || session_fail "the game did not end when its window was closed"
[ "$GAME_STATUS" = 0 ] || session_fail "closing the window ended the game with status $GAME_STATUS"
expect_clean_stderr idle

# Control leaves the intro for the main menu, Down moves in it, Escape quits:
# the exit sentence is heard to its end, then the game ends by itself. During
# the intro Escape does nothing, so the game ending proves both keys arrived.
session_start_game keys
session_wait_window || session_fail "no window in the run with keys"
sleep 1
session_press ctrl Down
sleep 1
escape_at=$(levels seconds "$SESSION_DIR/keys.wav")
session_press Escape
session_wait_exit 30 || session_fail "Escape in the main menu did not end the game"
[ "$GAME_STATUS" = 0 ] || session_fail "quitting ended the game with status $GAME_STATUS"
expect_clean_stderr keys
end_at=$(levels seconds "$SESSION_DIR/keys.wav")
awk -v a="$escape_at" -v b="$end_at" 'BEGIN { exit !(b - a >= 0.5) }' ||
  session_fail "the game ended ${escape_at}s..${end_at}s without waiting for the exit sentence"
exit_level=$(levels level "$SESSION_DIR/keys.wav" "$escape_at" "$end_at")
awk -v l="$exit_level" 'BEGIN { exit !(l > 0.001) }' || session_fail "the exit sentence was silent ($exit_level)"

echo "PASS: window shown, keys heard (exit sentence ${escape_at}s..${end_at}s, level $exit_level), both exits status 0"
