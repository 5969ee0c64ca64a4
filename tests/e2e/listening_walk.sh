#!/usr/bin/env bash
# The real program listened to: on a copy of the sound tree in which every
# clip is a tone of its own pitch, a player walks the main menu, chooses a
# level in the difficulty menu and starts a match; the recording of OpenAL
# Soft's wave writer must hold exactly the clips the player should hear, in
# that order, each on its side. Usage: listening_walk.sh GAME_DIR
set -uo pipefail

game_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=game_session.sh
. "$here/game_session.sh"
trap 'session_end; rm -rf "$tones"' EXIT
tones=$(mktemp -d /tmp/courtwise-tones.XXXXXX)

[ -x "$game_dir/courtwise" ] || session_fail "$game_dir/courtwise has not been built"
[ -x "$game_dir/courtwise-clip" ] || session_fail "$game_dir/courtwise-clip has not been built"
/usr/bin/python3 "$here/tone_tree.py" make "$game_dir" "$tones" || session_fail "no tone tree"

session_begin "$tones" || session_fail "no virtual display"
session_start_game walk
session_wait_window || session_fail "no window"
# The intro, the main menu's hint and its first item, each a 0.2 s tone.
sleep 1.5
session_press Down Down Up Up Return
sleep 1
session_press Down Return
# The match's opening: set 1, game 1 and the serve, each right then left.
sleep 2
session_close_window || session_fail "could not ask the window to close"
session_wait_exit 20 || session_fail "the game did not end when its window was closed"
[ "$GAME_STATUS" = 0 ] || session_fail "the game ended with status $GAME_STATUS"
grep -qE 'Sanitizer|runtime error:' "$SESSION_DIR/walk.err" && session_fail "sanitizer report"

/usr/bin/python3 "$here/tone_tree.py" listen "$tones" "$SESSION_DIR/walk.wav" >"$SESSION_DIR/heard.tsv" ||
  session_fail "the recording could not be read"
cut -f2,3 "$SESSION_DIR/heard.tsv" >"$SESSION_DIR/heard"
cat >"$SESSION_DIR/expected" <<'HEARD'
game/game_intro.vgz	C
menu/arrows.vgz	C
menu/bgrn.vgz	C
menu/start_game.vgz	C
menu/load_game.vgz	C
menu/play_with_partner.vgz	C
menu/load_game.vgz	C
menu/start_game.vgz	C
difficulty/difficulty_arrows.vgz	C
difficulty/easy.vgz	C
difficulty/middle.vgz	C
level1/bgrn.vgz	C
level1/s1.vgz	R
level1/s1.vgz	L
level1/g1.vgz	R
level1/g1.vgz	L
level1/serv1.vgz	R
level1/serv1.vgz	L
HEARD
if ! diff "$SESSION_DIR/expected" "$SESSION_DIR/heard" >"$SESSION_DIR/heard.diff"; then
  echo "heard (time, clip, side):"
  cat "$SESSION_DIR/heard.tsv"
  echo "difference from what the player should hear:"
  cat "$SESSION_DIR/heard.diff"
  session_fail "the clips heard are not the ones of the walk"
fi
echo "PASS: heard $(wc -l <"$SESSION_DIR/heard") clips in order and on their sides"
