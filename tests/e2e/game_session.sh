# Shell functions that run the real game program on a virtual display, with
# OpenAL Soft rendering into a wave file instead of a sound card. Sourced by
# the end-to-end test and by tools/measure-idle-cpu.
#
#   session_begin GAME_DIR [--own-profile]
#                                scratch folder, Xvfb on a free display (its
#                                screen 640x480x24, or SESSION_SCREEN), a copy
#                                of the game folder with a sample profile (with
#                                --own-profile, a copy of the folder's own
#                                config.dat when it has one)
#   session_start_game NAME      starts the game; its sound goes to NAME.wav
#   session_wait_window          waits for the window "Courtwise" to show
#   session_press KEY...         xdotool key names, sent to that window
#   session_hold KEY SECONDS     holds a key down that long, then lets it go
#   session_close_window         WM_DELETE_WINDOW, as the close button does
#   session_wait_exit SECONDS    waits for the game to end; sets GAME_STATUS
#   session_end                  stops what is still running, removes the scratch folder
#   server_start GAME_DIR FOLDER starts the folder's courtwise-server on a free
#                                port of 127.0.0.1, its database and output in
#                                FOLDER; sets SERVER (its address) and SERVER_PID

SESSION_HELPERS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SESSION_DIR=""
XVFB_PID=""
GAME_PID=""
GAME_STATUS=""
WINDOW=""

# Ends a test with its reason and the last lines the game wrote to stderr.
session_fail() {
  echo "FAIL: $*"
  [ -n "$SESSION_DIR" ] && tail -n 30 "$SESSION_DIR"/*.err 2>/dev/null
  exit 1
}

session_begin() {
  local game_dir display entry own_profile=${2:-}
  game_dir=$(cd "$1" && pwd) || return 1
  SESSION_DIR=$(mktemp -d /tmp/courtwise-session.XXXXXX)
  # Xvfb picks a free display itself and writes its number once it is ready,
  # so that sessions started side by side never collide.
  Xvfb -displayfd 3 -screen 0 "${SESSION_SCREEN:-640x480x24}" -nolisten tcp 3>"$SESSION_DIR/display" \
    >"$SESSION_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    display=$(head -n 1 "$SESSION_DIR/display")
    [ -n "$display" ] && break
    sleep 0.1
  done
  [ -n "$display" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$display"
  # The program finds its folder from its own path, so it is copied; the
  # sound tree is shared.
  mkdir "$SESSION_DIR/game"
  for entry in "$game_dir"/*; do
    case "$(basename "$entry")" in
      courtwise | config.dat) ;;
      *) ln -s "$entry" "$SESSION_DIR/game/" ;;
    esac
  done
  cp "$game_dir/courtwise" "$SESSION_DIR/game/courtwise"
  # A copy, never a link: the player's own profile is left as it is.
  if [ "$own_profile" = --own-profile ] && [ -f "$game_dir/config.dat" ]; then
    cp "$game_dir/config.dat" "$SESSION_DIR/game/config.dat"
  else
    printf 'Ann\nLee\nann@example.org\nann7' >"$SESSION_DIR/game/config.dat"
  fi
}

session_start_game() {
  local name=$1
  cat >"$SESSION_DIR/$name.conf" <<CONF
[general]
drivers=wave
channels=stereo
sample-type=int16
frequency=44100
[wave]
file=$SESSION_DIR/$name.wav
CONF
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$SESSION_HELPERS/lsan.supp" \
    ALSOFT_DRIVERS=wave ALSOFT_CONF="$SESSION_DIR/$name.conf" \
    "$SESSION_DIR/game/courtwise" >"$SESSION_DIR/$name.out" 2>"$SESSION_DIR/$name.err" &
  GAME_PID=$!
  GAME_STATUS=""
  WINDOW=""
}

session_wait_window() {
  WINDOW=$(timeout 20 xdotool search --sync --onlyvisible --name '^Courtwise$' | head -n 1)
  [ -n "$WINDOW" ] || { echo "the window \"Courtwise\" did not show" >&2; return 1; }
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
}

session_press() {
  local key
  for key in "$@"; do
    xdotool key --clearmodifiers "$key"
    sleep 0.3
  done
}

session_hold() {
  local key=$1 seconds=$2
  xdotool keydown "$key" || return 1
  sleep "$seconds"
  xdotool keyup "$key"
}

session_close_window() {
  python3 "$SESSION_HELPERS/close_window.py" "$WINDOW"
}

session_wait_exit() {
  local seconds=$1 i
  for i in $(seq $((seconds * 10))); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      wait "$GAME_PID" && GAME_STATUS=0 || GAME_STATUS=$?
      GAME_PID=""
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# A game stuck in a message box does not answer SIGTERM.
session_stop_game() {
  [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null || return 0
  kill "$GAME_PID" 2>/dev/null
  for _ in $(seq 20); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$GAME_PID" 2>/dev/null
  wait "$GAME_PID" 2>/dev/null
}

session_end() {
  session_stop_game
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  [ -n "$SESSION_DIR" ] && rm -rf "$SESSION_DIR"
  GAME_PID=""
  XVFB_PID=""
}

server_start() {
  local game_dir=$1 folder=$2
  SERVER=""
  "$game_dir/courtwise-server" --listen 127.0.0.1:0 --db "$folder/server.db" \
    >"$folder/server.out" 2>&1 &
  SERVER_PID=$!
  for _ in $(seq 50); do
    grep -q '^listening on ' "$folder/server.out" && break
    sleep 0.1
  done
  SERVER="http://$(sed -n 's/^listening on //p' "$folder/server.out")"
  [ "$SERVER" != "http://" ]
}
