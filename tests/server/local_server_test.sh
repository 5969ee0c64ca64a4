#!/usr/bin/env bash
# tools/local-server starts courtwise-server from the game folder when the
# settings point at this machine and nothing listens there, says so, and
# leaves everything alone otherwise.
# Usage: local_server_test.sh REPOSITORY COURTWISE_SERVER_PROGRAM
set -euo pipefail
repo="$1"
program="$2"
scratch="$(mktemp -d)"
started_pid=""
cleanup() {
  [ -n "$started_pid" ] && kill "$started_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The game folder holds a stand-in that records its process id, then runs the
# real server.
game="$scratch/game"
mkdir -p "$game"
cat >"$game/courtwise-server" <<SCRIPT
#!/usr/bin/env bash
echo \$\$ >"$scratch/server.pid"
exec "$program" "\$@"
SCRIPT
chmod +x "$game/courtwise-server"
export XDG_DATA_HOME="$scratch/data"

port="$(free_port)"
# The last valid server line counts; one the game would refuse changes nothing.
printf '# Courtwise settings\n# server = http://127.0.0.1:1\nidentifier = ann\n  server\t= http://127.0.0.1:%s/  \r\nserver = ftp://127.0.0.1:2\nserver = http://127.0.0.1:3 # x\n' \
  "$port" >"$game/courtwise.conf"
out="$("$repo/tools/local-server" "$game")"
[ -f "$scratch/server.pid" ] || fail "no server was started: $out"
started_pid="$(cat "$scratch/server.pid")"
[[ "$out" == "Started a local courtwise-server on 127.0.0.1:$port, process $started_pid "* ]] ||
  fail "said: $out"
listening "$port" || fail "nothing listens on $port"
[ -f "$XDG_DATA_HOME/courtwise/courtwise-server.db" ] || fail "the database is not where it was said"

# A second call finds it running and says nothing.
rm "$scratch/server.pid"
out="$("$repo/tools/local-server" "$game")"
[ -z "$out" ] || fail "second call said: $out"
[ ! -f "$scratch/server.pid" ] || fail "a second server was started"

# A server elsewhere, or one spoken to over TLS, is none of its business.
for address in "http://courts.example.org:$(free_port)" "https://127.0.0.1:$(free_port)"; do
  printf 'server = %s\n' "$address" >"$game/courtwise.conf"
  out="$("$repo/tools/local-server" "$game")"
  [ -z "$out" ] && [ ! -f "$scratch/server.pid" ] || fail "started a server for $address"
done

echo "local-server: ok"
