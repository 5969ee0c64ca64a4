#!/usr/bin/env bash
# Two real games meet in the lobby and play: each under its own Xvfb with
# OpenAL Soft's wave writer, in a game folder of its own whose courtwise.conf
# gives it the link address 127.0.0.2 or 127.0.0.3, both on one real
# courtwise-server, both on a sound tree in which every clip is a tone of its
# own pitch, so that each recording can be read back clip by clip.
# Both players choose "play with a partner" and answer Y; the server then
# lists both. Bob (second in the list) presses Down and Enter to invite Ann
# (first); Ann's game takes the invitation and Ann answers Y. Both games are
# then in the match: each hears its opening; Bob serves with Enter; Ann hears
# his stroke and the ball, runs to it by ear and strikes it back; Bob lets it
# pass, and both games say 15:0 from their sides; Bob serves again, Ann lets
# it pass, and both say 15 all. P on one game pauses both. F4 opens the chat
# on both; a line Ann types reaches Bob's game and his speech server reads it
# aloud (into a file); F3 closes the chat on both. Escape on Bob's game leads
# Ann's to the lost-connection clip. Both return to the main menu, the
# server's list is empty again, and both games quit normally.
# Usage: lobby_meeting.sh GAME_DIR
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
    [ -n "${SAVED[$name]:-}" ] && { echo "$name heard:"; heard "$name"; }
  done
  exit 1
}

# The clips a game's recording holds so far, one "name<TAB>side" a line.
heard() {
  /usr/bin/python3 "$here/tone_tree.py" listen "$tones" "$SESSION_DIR/$1.wav" | cut -f2,3
}
# Whether the game has heard these clips one after the other, with nothing
# between them; the clips are given as "name side" arguments.
heard_in_order() {
  local name=$1 all block
  shift
  all=$(heard "$name" | tr '\t\n' ' ;')
  block=$(printf '%s;' "$@")
  [[ "$all" == *"$block"* ]]
}

# The points said so far: the crowd and the ball overlap the score's words,
# so those alone are compared.
said() {
  heard "$1" | grep -E '^level1/(0|15|30|40)\.vgz'
}
# Waits up to SECONDS for the game to have said these points in a row: the
# player's, then the partner's, each as a pair of echoes, right then left.
wait_said() {
  local name=$1 seconds=$2 deadline block="" point
  shift 2
  use_session "$name"
  deadline=$((SECONDS + seconds))
  for point in "$@"; do
    block+="level1/$point.vgz R;level1/$point.vgz L;"
  done
  until [[ "$(said "$name" | tr '\t\n' ' ;')" == *"$block"* ]]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 1
  done
}

# The player runs towards the ball by ear, from where its tone sits between
# the two channels, and strikes it with Space once it is straight ahead: the
# striking range is 600 either side. A run moves the ball 250 a step, a step
# each 100 ms; running left brings a ball on the left towards the middle.
strike_back() {
  local name=$1 pan distance key deadline=$((SECONDS + 10))
  use_session "$name"
  while [ "$SECONDS" -lt "$deadline" ]; do
    pan=$(/usr/bin/python3 "$here/tone_tree.py" pan "$tones" "$SESSION_DIR/$name.wav" level1/ball.vgz)
    if [ "$pan" = none ]; then
      sleep 0.2
      continue
    fi
    distance=${pan#-}
    if [ "$distance" -le 300 ]; then
      session_press space
      return 0
    fi
    key=Left
    [ "$pan" -gt 0 ] && key=Right
    session_hold "$key" "$(awk -v d="$distance" 'BEGIN { printf "%.2f", int((d + 125) / 250) / 10 }')"
    # The recording reaches the file a little later than the game plays it.
    sleep 0.5
  done
  return 1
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
[ -x "$game_dir/courtwise-clip" ] || fail "$game_dir/courtwise-clip has not been built"
tones="$SCRATCH/tones"
/usr/bin/python3 "$here/tone_tree.py" make "$game_dir" "$tones" || fail "no tone tree"

server_start "$game_dir" "$SCRATCH" || fail "courtwise-server did not start"

# One game folder each: its own settings and profile. Ann's speech stays
# off; Bob's speech server speaks into a file instead of a voice.
start_player() {
  local name=$1 profile=$2 address=$3
  session_begin "$tones" || fail "no virtual display for $name"
  rm -f "$SESSION_DIR/game/courtwise.conf"
  # The speech server finds the game folder from its own path, so it is
  # copied there as the game is.
  rm -f "$SESSION_DIR/game/Voxrelay"
  [ "$name" = bob ] && cp "$tones/Voxrelay" "$SESSION_DIR/game/Voxrelay"
  printf 'server = %s\nlink_address = %s\n' "$SERVER" "$address" >"$SESSION_DIR/game/courtwise.conf"
  printf '%b' "$profile" >"$SESSION_DIR/game/config.dat"
  session_start_game "$name"
  session_wait_window || fail "no window for $name"
  save_session "$name"
}
start_player ann 'Ann\nLee\nann@example.org\nann7' 127.0.0.2
BOB_VOICE="$SCRATCH/bob-voice.txt"
COURTWISE_VOXRELAY_RECORD=$BOB_VOICE start_player bob 'Bob\nRay\nbob@example.org\nbob8' 127.0.0.3

# Into the lobby: the intro and the hint (short tones) have ended by now;
# the menu starts on its first item, so two Downs reach the partner item;
# Enter, then Y to the question.
for name in ann bob; do
  use_session "$name"
  sleep 1
  session_press Down Down Return
  sleep 1
  session_press y
  sleep 2
done
list=$(listed)
[[ "$list" == 0\|ann7^Ann^Lee\|bob8^Bob^Ray* ]] || fail "the server does not list both players: $list"

# Bob: the key help (a short tone) has ended and the lobby has moved on to
# its first entry, Ann; Enter invites her.
use_session bob
session_press Return
sleep 3
use_session ann
kill -0 "$GAME_PID" || fail "Ann's game ended"
session_press y
sleep 4

# Both games are in the match: each hears the first set, the first game,
# and who serves: Bob, the inviter.
sleep 4
for name in ann bob; do
  use_session "$name"
  kill -0 "$GAME_PID" 2>/dev/null || fail "$name's game ended"
done
use_session bob
heard_in_order bob "level1/s1.vgz R" "level1/s1.vgz L" "level1/g1.vgz R" "level1/g1.vgz L" \
  "level1/serv1.vgz R" "level1/serv1.vgz L" || fail "Bob did not hear the opening of a match he serves in"
use_session ann
heard_in_order ann "level1/s1.vgz R" "level1/s1.vgz L" "level1/g1.vgz R" "level1/g1.vgz L" \
  "level2/serv2.vgz R" "level2/serv2.vgz L" || fail "Ann did not hear the opening of a match Bob serves in"

# Bob serves with Enter: Ann hears his stroke, then the ball coming.
use_session bob
session_press Return
sleep 2
use_session ann
heard_in_order ann "level2/serv2.vgz L" "level1/blow.vgz C" ||
  fail "Ann did not hear Bob's serve"
heard ann | sed -n '/^level1\/blow\.vgz/,$p' | grep -q '^level1/ball\.vgz' ||
  fail "Ann did not hear the ball Bob served"

# Ann runs to the ball by ear and strikes it back with Space: Bob hears her
# stroke, then the ball coming to him.
strike_back ann || fail "Ann did not reach the ball Bob served"
use_session bob
sleep 1
heard bob | sed -n '/^level1\/new_ball\.vgz/,$p' | grep -q '^level1/blow\.vgz' ||
  fail "Bob did not hear Ann strike the ball back"

# Bob lets the ball pass and loses the point: his game settles it and tells
# Ann's. Each game says its own points first: Bob 0, 15; Ann 15, 0.
wait_said bob 30 0 15 ||
  fail "Bob's game did not say 0:15 when he missed the ball"
wait_said ann 10 15 0 ||
  fail "Ann's game did not say 15:0 when Bob missed the ball"

# Bob serves again and Ann lets the ball pass: now her game settles the
# point, and both say 15 all.
use_session bob
session_press Return
wait_said ann 30 15 15 ||
  fail "Ann's game did not say 15:15 when she missed the ball"
wait_said bob 10 15 15 ||
  fail "Bob's game did not say 15:15 when Ann missed the ball"
use_session ann

# P on Ann's game pauses both: each hears the pause clips last. P again
# resumes both.
session_press p
sleep 1
for name in ann bob; do
  use_session "$name"
  [ "$(heard "$name" | tail -n 2 | sort | tr '\t\n' ' ;')" = "game/pause.vgz C;level2/pause.vgz C;" ] ||
    fail "$name's game did not pause when Ann pressed P"
done
use_session ann
session_press p
sleep 1

# F4 on Ann's game opens the chat on both games. Ann starts writing with F5,
# which Bob hears, and sends a line with Enter; Bob hears it arrive, and F9
# has his speech server read it aloud. F3 on Bob's game closes the chat on
# both, and the match goes on.
session_press F4
sleep 1
for name in ann bob; do
  use_session "$name"
  heard "$name" | tail -n 3 | grep -q '^level4/welcome\.vgz' || fail "F4 did not open the chat on $name's game"
done
use_session ann
session_press F5
use_session bob
sleep 1
heard bob | tail -n 1 | grep -q '^level4/record\.vgz' || fail "Bob did not hear that Ann is writing"
line='Nice serve, Bob! Schöner Ball.'
use_session ann
xdotool type --delay 60 "$line"
session_press Return
use_session bob
sleep 1
heard bob | sed -n '/^level4\/welcome\.vgz/,$p' | grep -q '^level4/signal1\.vgz' ||
  fail "Bob did not hear Ann's line arrive"
session_press F9
sleep 1
grep -qxF "say $line" "$BOB_VOICE" || fail "Bob's speech server did not read Ann's line: $(cat "$BOB_VOICE")"
session_press F3
sleep 2
for name in ann bob; do
  use_session "$name"
  heard "$name" | sed -n '/^level4\/welcome\.vgz/,$p' | grep -q '^level4/close\.vgz' ||
    fail "F3 on Bob's game did not close the chat on $name's game"
done

# Escape on Bob's game: Ann's hears the lost-connection clip, then both
# games end the match and are back on the main menu's partner item.
use_session bob
session_press Escape
sleep 5
use_session ann
heard_in_order ann "level2/lost_connection.vgz C" "game/say_game_over.vgz C" ||
  fail "Ann did not hear the lost connection when Bob left"
for name in ann bob; do
  use_session "$name"
  [ "$(heard "$name" | tail -n 2 | tr '\t\n' ' ;')" = "menu/bgrn.vgz C;menu/play_with_partner.vgz C;" ] ||
    fail "$name's game is not back in the main menu"
done
list=$(listed)
[ "$list" = "0|" ] || fail "after the match the players are still listed: $list"
for name in ann bob; do
  use_session "$name"
  kill -0 "$GAME_PID" 2>/dev/null || fail "$name's game ended"
  grep -qi 'error\|sanitizer' "$SESSION_DIR/$name.err" && fail "$name's game reported an error"
  session_press Escape
  session_wait_exit 30 || fail "Escape in $name's main menu did not end the game"
  [ "$GAME_STATUS" = 0 ] || fail "$name's game ended with status $GAME_STATUS"
done
echo "PASS"
