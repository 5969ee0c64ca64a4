#!/usr/bin/env bash
# The real program walked through its menus by a player at the keyboard:
# Control cuts the intro, Down four times reaches "learn the game sounds",
# Enter opens the learn menu (the menu music stops there, so once its item
# has been said the game is silent), Escape comes back to the main menu (the
# music is heard again), and Escape quits after the exit sentence with
# status 0. Usage: menu_walk.sh GAME_DIR
set -uo pipefail

game_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=game_session.sh
. "$here/game_session.sh"
trap session_end EXIT

wave() { echo "$SESSION_DIR/walk.wav"; }
now() { python3 "$here/wave_levels.py" seconds "$(wave)"; }
# The level of the last second rendered.
last_second_level() {
  local end
  end=$(now)
  python3 "$here/wave_levels.py" level "$(wave)" "$(awk -v e="$end" 'BEGIN { print e - 1 }')" "$end"
}
louder_than() { awk -v l="$1" -v t="$2" 'BEGIN { exit !(l > t) }'; }

[ -x "$game_dir/courtwise" ] || session_fail "$game_dir/courtwise has not been built"
for clip in game/game_intro.vgz game/exit_game.vgz menu/arrows.vgz menu/bgrn.vgz \
  menu/learn_game_sounds.vgz levels/level_arrows.vgz levels/1.vgz; do
  [ -f "$game_dir/$clip" ] || session_fail "the game folder lacks the sound tree ($clip)"
done

session_begin "$game_dir" || session_fail "no virtual display"
session_start_game walk
session_wait_window || session_fail "no window"
sleep 1

# The main menu: the item is said over the music, then the music goes on.
session_press ctrl Down Down Down Down
sleep 3
menu_level=$(last_second_level)
louder_than "$menu_level" 0.001 || session_fail "no menu music in the main menu ($menu_level)"

# The learn menu: Down cuts its hint short with lesson 1; then silence.
session_press Return
sleep 1
session_press Down
sleep 4
learn_level=$(last_second_level)
louder_than "$learn_level" 0.0005 && session_fail "the learn menu is not silent after its item ($learn_level)"

# Back in the main menu, the music again.
session_press Escape
sleep 3
back_level=$(last_second_level)
louder_than "$back_level" 0.001 || session_fail "no menu music after the learn menu ($back_level)"

escape_at=$(now)
session_press Escape
session_wait_exit 30 || session_fail "Escape in the main menu did not end the game"
[ "$GAME_STATUS" = 0 ] || session_fail "quitting ended the game with status $GAME_STATUS"
grep -qE 'Sanitizer|runtime error:' "$SESSION_DIR/walk.err" && session_fail "sanitizer report"
end_at=$(now)
awk -v a="$escape_at" -v b="$end_at" 'BEGIN { exit !(b - a >= 1.0) }' ||
  session_fail "the game ended ${escape_at}s..${end_at}s without waiting for the exit sentence"

echo "PASS: menu music $menu_level, learn menu silent ($learn_level), music again $back_level, quit after the exit sentence (${escape_at}s..${end_at}s)"
