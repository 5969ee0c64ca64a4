#!/usr/bin/env bash
# The real program on a 1920 x 1080 screen: its window opens three times its
# own size, so that a player with some sight can read the chat, and the keys
# still reach the game (Control leaves the intro, Down moves in the main menu,
# Escape quits after the exit sentence). With "window_scale = 2" in its
# settings it opens twice its size. Usage: large_screen_window.sh GAME_DIR
set -uo pipefail

game_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=game_session.sh
. "$here/game_session.sh"
trap session_end EXIT

[ -x "$game_dir/courtwise" ] || session_fail "$game_dir/courtwise has not been built"
SESSION_SCREEN=1920x1080x24 session_begin "$game_dir" || session_fail "no virtual display"

window_geometry() {
  xwininfo -id "$WINDOW" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}

session_start_game large
session_wait_window || session_fail "no window on the large screen"
geometry=$(window_geometry)
[ "$geometry" = 645x684 ] || session_fail "the window is $geometry on a 1920x1080 screen, not 645x684"

sleep 1
session_press ctrl Down Escape
session_wait_exit 30 || session_fail "the keys did not reach the game on the large screen"
[ "$GAME_STATUS" = 0 ] || session_fail "quitting ended the game with status $GAME_STATUS"
if grep -qE 'Sanitizer|runtime error:' "$SESSION_DIR/large.err"; then
  session_fail "sanitizer report from the large-screen run"
fi

# The session's settings are a link to the build's; the player's own file
# replaces it.
rm -f "$SESSION_DIR/game/courtwise.conf"
echo "window_scale = 2" >"$SESSION_DIR/game/courtwise.conf"
session_start_game asked
session_wait_window || session_fail "no window with window_scale = 2"
asked=$(window_geometry)
session_close_window || session_fail "could not ask the window to close"
session_wait_exit 20 || session_fail "the game did not end when its window was closed"
[ "$asked" = 430x456 ] || session_fail "with window_scale = 2 the window is $asked, not 430x456"

echo "PASS: window $geometry on 1920x1080 ($asked with window_scale = 2), keys reached the game, status 0"
