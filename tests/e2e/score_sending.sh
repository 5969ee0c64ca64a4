#!/usr/bin/env bash
# A won match against the computer sends its score and hears its place, with
# the real game under Xvfb, OpenAL Soft's wave writer, a sound tree in which
# every clip is a tone of its own pitch, and a real courtwise-server that the
# game's courtwise.conf points at.
# Three whole sets are far too long to play by keys, so each player starts
# from a saved match standing at match point: the third set at 5:0 in games
# and 40:0 in points, the opponent worn out, one ball in flight straight
# ahead. The player loads it from the main menu and strikes with Space; the
# opponent misses, the match ends as a victory and the final score is said.
# Then the main menu's send-score item: Enter, Y, and after the wait the
# made-it clip and the place. A second send does nothing, and Escape quits.
# Ann wins 3 sets to 0 and takes place 1; Bob wins 2 sets to 1 and takes
# place 2 behind her. The server's top-ten page shows both.
# Usage: score_sending.sh GAME_DIR
set -uo pipefail

game_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=game_session.sh
. "$here/game_session.sh"

SERVER_PID=""
SCRATCH=$(mktemp -d /tmp/courtwise-scores.XXXXXX)
tones="$SCRATCH/tones"
PLAYER=""

finish() {
  session_end
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null
  rm -rf "$SCRATCH"
}
trap finish EXIT

fail() {
  echo "FAIL: $*"
  if [ -n "$PLAYER" ] && [ -n "$SESSION_DIR" ]; then
    tail -n 20 "$SESSION_DIR/$PLAYER.err" 2>/dev/null
    echo "$PLAYER heard (time, clip, side):"
    /usr/bin/python3 "$here/tone_tree.py" listen "$tones" "$SESSION_DIR/$PLAYER.wav"
  fi
  exit 1
}

# The clips the player's recording holds so far, one "name<TAB>side" a line.
# The applause is placed in 3D around the listener at random, and the stroke
# that wins the match is cut off by its ending at once, so neither is
# expected anywhere; the flying ball is looked for by sounds_between.
heard() {
  /usr/bin/python3 "$here/tone_tree.py" listen "$tones" "$SESSION_DIR/$PLAYER.wav" |
    cut -f2,3 | grep -v -e '^level1/apl' -e '^level1/blow2\.vgz' -e '^level1/ball\.vgz'
}

# Whether the player has heard these clips one after the other, with nothing
# between them; the clips are given as "name side" arguments.
heard_in_order() {
  local all block
  all=$(heard | tr '\t\n' ' ;')
  block=$(printf '%s;' "$@")
  [[ "$all" == *"$block"* ]]
}

# Waits until the clips have been heard in this order, at most SECONDS.
await_heard() {
  local seconds=$1 deadline
  shift
  deadline=$((SECONDS + seconds))
  until heard_in_order "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.5
  done
}

# The saved match "game.dat": 65 fields of 10 bytes, each a decimal number
# ended by a zero byte. The player leads the third set 5:0 in games and
# 40:0 in points, the opponent serves and has no strength left, and one ball
# flies in slot 5, at pan -500 from the middle of the baseline.
write_match_point() {
  local file=$1 player_sets=$2 opponent_sets=$3 difficulty=$4
  /usr/bin/python3 - "$file" "$player_sets" "$opponent_sets" "$difficulty" <<'PY'
import sys

path, player_sets, opponent_sets, difficulty = sys.argv[1], *map(int, sys.argv[2:])
fields = [1]
for slot in range(11):
    flying = slot == 5
    fields += [1 if flying else 0, 1000 * slot - 5500 if flying else 0, 16 + slot,
               -1000 if flying else 0]
fields += [
    0,                            # playerX
    300,                          # fatigueLimit
    5,                            # gameNumber
    player_sets + opponent_sets,  # setsPlayed
    0,                            # Score
    0,                            # fatigueCount
    difficulty,
    0,                            # ballLimit: the one ball in play
    3, 0,                         # points
    5, 0,                         # games
    player_sets, opponent_sets,
    0,                            # opponentStamina
    2,                            # server: the opponent
    0,                            # BackgroundVolume
    100,                          # EchoDelay
    1,                            # ballSpeed
    0,                            # playerServes
]
assert len(fields) == 65
with open(path, "wb") as out:
    for value in fields:
        out.write(str(value).encode().ljust(10, b"\0"))
PY
}

plus() {
  awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'
}

# When the clip was first heard, in seconds from the start of the recording.
time_heard() {
  /usr/bin/python3 "$here/tone_tree.py" listen "$tones" "$SESSION_DIR/$PLAYER.wav" |
    awk -F '\t' -v clip="$1" -v side="$2" '$2 == clip && $3 == side { print $1; exit }'
}

# Whether a clip played at RATE samples a second sounds in the left channel
# all through the time from FROM to TO. A flying ball is played slower than
# its tone was made, which moves its pitch off the one the listener of
# tone_tree.py looks for, so it is looked for here at the pitch it sounds at.
sounds_between() {
  local clip=$1 rate=$2 from=$3 to=$4
  /usr/bin/python3 - "$here" "$tones" "$SESSION_DIR/$PLAYER.wav" "$clip" "$rate" "$from" "$to" <<'PY'
import sys

import numpy

sys.path.insert(0, sys.argv[1])
import tone_tree

tone_dir, recording, clip = sys.argv[2:5]
rate, start, end = int(sys.argv[5]), float(sys.argv[6]), float(sys.argv[7])
pitch = dict(tone_tree.read_tones(tone_dir))[clip] * rate / tone_tree.TONE_RATE
sample_rate, left, _ = tone_tree.read_stereo(recording)
segment = left[int(start * sample_rate):int(end * sample_rate)]
if len(segment) < sample_rate // 10:
    sys.exit(f"only {len(segment) / sample_rate:.2f} s of recording to look at")
spectrum = numpy.abs(numpy.fft.rfft(segment * numpy.hanning(len(segment))))
frequencies = numpy.fft.rfftfreq(len(segment), 1 / sample_rate)
# The mixer's resampling step is not exact: a few hertz either way.
def level(frequency):
    return spectrum[numpy.abs(frequencies - frequency) <= 3].max()
full = tone_tree.TONE_AMPLITUDE * len(segment) / 4
present = level(pitch) > full * 10 ** (tone_tree.PRESENT_DB / 20)
alone = level(pitch) > 2 * max(level(pitch - 20), level(pitch + 20))
sys.exit(0 if present and alone else f"no tone at {pitch:.1f} Hz from {start} s to {end} s")
PY
}

top_ten_page() {
  /usr/bin/python3 -c 'import sys, urllib.request
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
print(opener.open(sys.argv[1], timeout=5).read().decode(), end="")' "$SERVER/"
}

# The server's top-ten page holds these rows (place, player, login, score,
# difficulty, level) and no others.
page_lists() {
  local page row
  page=$(top_ten_page) || fail "no top-ten page"
  for row in "$@"; do
    [[ "$page" == *"$row"* ]] || fail "the top-ten page lacks the row $row: $page"
  done
  [ "$(grep -c '<th scope="row">' <<<"$page")" = $# ] ||
    fail "the top-ten page does not hold exactly $# scores: $page"
}

row() {
  printf '<th scope="row">%s</th><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td>' "$@"
}

[ -x "$game_dir/courtwise" ] || fail "$game_dir/courtwise has not been built"
[ -x "$game_dir/courtwise-server" ] || fail "$game_dir/courtwise-server has not been built"
[ -x "$game_dir/courtwise-clip" ] || fail "$game_dir/courtwise-clip has not been built"
[ -f "$game_dir/game/made_it.vgz" ] || fail "the game folder lacks the sound tree"
/usr/bin/python3 "$here/tone_tree.py" make "$game_dir" "$tones" || fail "no tone tree"

server_start "$game_dir" "$SCRATCH" || fail "courtwise-server did not start"

# One player's whole evening: the saved match point won, the score sent.
# The final score is the number of sets won, said as that number's clip.
play_and_send() {
  local profile=$1 player_sets=$2 opponent_sets=$3 difficulty=$4 place=$5
  local score=$((player_sets + 1))

  session_begin "$tones" || fail "no virtual display for $PLAYER"
  rm -f "$SESSION_DIR/game/courtwise.conf" "$SESSION_DIR/game/Voxrelay"
  printf 'server = %s\n' "$SERVER" >"$SESSION_DIR/game/courtwise.conf"
  printf '%b' "$profile" >"$SESSION_DIR/game/config.dat"
  write_match_point "$SESSION_DIR/game/game.dat" "$player_sets" "$opponent_sets" "$difficulty"
  session_start_game "$PLAYER"
  session_wait_window || fail "no window for $PLAYER"

  # The menu starts on its first item once the intro and the hint are over;
  # Down reaches the load item.
  await_heard 15 "menu/start_game.vgz C" || fail "$PLAYER's main menu did not speak its first item"
  session_press Down Return
  await_heard 10 "menu/load_game.vgz C" "level1/bgrn.vgz C" "level1/s3.vgz R" "level1/s3.vgz L" \
    "level1/g6.vgz R" "level1/g6.vgz L" "level1/serv2.vgz R" "level1/serv2.vgz L" ||
    fail "$PLAYER did not hear the saved match resume in the third set's sixth game"
  [ -e "$SESSION_DIR/game/game.dat" ] && fail "the saved match was not used up by resuming it"

  # The ball flies straight ahead once the announcements are over; a second
  # of its flight lets it be heard. Space wins the point, the set and the
  # match: no swing at nothing, no crowd, the victory at once.
  sleep 1
  session_press space
  await_heard 10 "level1/serv2.vgz L" "game/victory1.vgz C" "score/say_final_score.vgz C" \
    "score/$score.vgz C" "score/say_points.vgz C" "menu/bgrn.vgz C" "menu/load_game.vgz C" ||
    fail "$PLAYER did not hear the winning stroke end the match in victory, the final score $score and the main menu"
  local announced won
  announced=$(time_heard level1/serv2.vgz L)
  won=$(time_heard game/victory1.vgz C)
  sounds_between level1/ball.vgz 22000 "$(plus "$announced" 0.4)" "$(plus "$won" -0.05)" ||
    fail "$PLAYER did not hear the ball fly until the winning stroke"

  # From the load item, four Downs reach the send-score item.
  session_press Down Down Down Down Return
  await_heard 10 "menu/send_score.vgz C" "game/check_connected.vgz C" ||
    fail "the send-score item did not ask $PLAYER to check the connection"
  session_press y
  await_heard 15 "game/sending_score.vgz C" "game/made_it.vgz C" "score/$place.vgz C" \
    "menu/send_score.vgz C" || fail "$PLAYER did not hear the score sent and place $place"

  # The score is sent once: the item is silent now.
  local before
  before=$(heard | wc -l)
  session_press Return
  sleep 1
  [ "$(heard | wc -l)" = "$before" ] || fail "the send-score item spoke again after the score was sent"

  kill -0 "$GAME_PID" 2>/dev/null || fail "$PLAYER's game ended"
  session_press Escape
  session_wait_exit 20 || fail "Escape in the main menu did not end $PLAYER's game"
  [ "$GAME_STATUS" = 0 ] || fail "$PLAYER's game ended with status $GAME_STATUS"
  heard_in_order "game/exit_game.vgz C" || fail "$PLAYER did not hear the exit sentence"
  grep -qE 'Sanitizer|runtime error:' "$SESSION_DIR/$PLAYER.err" &&
    fail "sanitizer report in $PLAYER's game"
  session_end
}

PLAYER=ann
play_and_send 'Ann\nLee\nann@example.org\nann7' 2 0 4 1
ann_row=$(row 1 'Ann Lee' ann7 3 4 3)
page_lists "$ann_row"

PLAYER=bob
play_and_send 'Bob\nRay\nbob@example.org\nbob8' 1 1 2 2
page_lists "$ann_row" "$(row 2 'Bob Ray' bob8 2 2 2)"
echo "PASS"
