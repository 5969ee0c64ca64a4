#!/usr/bin/env bash
# tools/render-demo on the build's game folder: it must end with status 0 and
# leave a WAVE file long enough to hold the whole walk (intro, menus, rally,
# exit sentence) with sound in it. Usage: render_demo_test.sh GAME_DIR
set -uo pipefail

game_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
readonly shortest_seconds=20
readonly quietest_level=0.001

fail() {
  echo "FAIL: $*"
  exit 1
}

out_dir=$(mktemp -d /tmp/courtwise-demo-test.XXXXXX)
trap 'rm -rf "$out_dir"' EXIT
out="$out_dir/demo.wav"

"$here/../../tools/render-demo" "$game_dir" "$out" || fail "render-demo failed"
[ -f "$out" ] || fail "render-demo reported success but wrote no $out"
seconds=$(python3 "$here/wave_levels.py" seconds "$out") || fail "$out is not a WAVE file"
awk -v s="$seconds" -v m="$shortest_seconds" 'BEGIN { exit !(s > m) }' ||
  fail "the demo lasts ${seconds}s, expected more than ${shortest_seconds}s"
heard() { awk -v l="$1" -v q="$quietest_level" 'BEGIN { exit !(l > q) }'; }
level_between() { python3 "$here/wave_levels.py" level "$out" "$1" "$2"; }

level=$(level_between 0 "$seconds")
heard "$level" || fail "the demo is silent (level $level)"
# The game's first sound is the intro and its last the exit sentence.
intro_level=$(level_between 0 3)
heard "$intro_level" || fail "no intro in the first 3 s (level $intro_level)"
exit_level=$(level_between "$(awk -v s="$seconds" 'BEGIN { print s - 3 }')" "$seconds")
heard "$exit_level" || fail "no exit sentence in the last 3 s (level $exit_level)"

echo "PASS: demo of ${seconds}s, level $level (intro $intro_level, exit sentence $exit_level)"
