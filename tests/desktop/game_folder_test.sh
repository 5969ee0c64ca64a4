#!/usr/bin/env bash
# The game folder the build makes holds only programs, sound folders and
# settings; `cmake --install` under two prefixes and the CPack tarball give
# the same tree, with the game folder, the launcher, the desktop entry and the
# icon; the launcher gives a player a folder of their own in which the game
# finds itself (copies of the programs, not links), keeps the player's files
# and settings, refreshes changed programs and leaves a switched-off program
# switched off. Usage: game_folder_test.sh BUILD_DIR GAME_DIR
set -uo pipefail

build_dir=$(cd "$1" && pwd)
game_dir=$(cd "$2" && pwd)
scratch=$(mktemp -d /tmp/courtwise-folder.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
is_program() { [ -f "$1" ] && [ -x "$1" ] && [ "$(head -c 4 "$1")" = $'\x7fELF' ]; }

[ -x "$game_dir/courtwise" ] || { echo "FAIL: $game_dir/courtwise has not been built"; exit 1; }

# 1. The build's game folder: programs, sound folders of clips and plain
# wave files, settings, and the player's own files; nothing of the build.
for entry in "$game_dir"/*; do
  name=${entry##*/}
  if [ -d "$entry" ]; then
    stray=$(find "$entry" -type f ! -name '*.vgz' ! -name '*.wav' | head -n 3)
    [ -z "$stray" ] || [ "$name" = from ] || fail "the sound folder $name holds other files: $stray"
  elif is_program "$entry"; then
    :
  else
    case "$name" in
      *.conf | config.dat | game.dat) ;;
      *) fail "the game folder holds $name, which is neither a program, a sound folder nor a setting" ;;
    esac
  fi
done
for program in courtwise courtwisecfg courtwise-clip; do
  is_program "$game_dir/$program" || fail "the game folder lacks the program $program"
done

# 2. Two prefixes and the tarball give one tree.
tree() { (cd "$1" && find . -printf '%y %m %p\n' | sort); }
for prefix in "$scratch/usr" "$scratch/opt/games"; do
  cmake --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "cmake --install --prefix $prefix failed"; }
done
(cd "$scratch" && cpack -G TGZ --config "$build_dir/CPackConfig.cmake" -B "$scratch/package" \
  >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack failed"; }
mkdir "$scratch/unpacked"
tarball=$(ls "$scratch"/package/*.tar.gz 2>/dev/null | head -n 1)
[ -n "$tarball" ] && tar -xzf "$tarball" -C "$scratch/unpacked" || fail "no tarball to unpack"
for other in "$scratch/opt/games" "$scratch/unpacked"; do
  diff <(tree "$scratch/usr") <(tree "$other") >"$scratch/tree.diff" ||
    { head -n 20 "$scratch/tree.diff"; fail "$other differs from the tree under $scratch/usr"; }
  diff -r "$scratch/usr" "$other" >/dev/null || fail "the files under $other differ in content"
done

installed=$scratch/usr
folder=$installed/libexec/courtwise
for path in bin/courtwise share/applications/courtwise.desktop share/icons/hicolor/32x32/apps/courtwise.png \
  libexec/courtwise/courtwise libexec/courtwise/courtwisecfg libexec/courtwise/courtwise-clip; do
  [ -e "$installed/$path" ] || fail "the installed tree lacks $path"
done
# The installed game folder is the build's, less the player's own files.
listing() { (cd "$1" && find . ! -name config.dat ! -name game.dat ! -path './from*' -printf '%y %p\n' | sort); }
diff <(listing "$game_dir") <(listing "$folder") >"$scratch/folder.diff" ||
  { head -n 20 "$scratch/folder.diff"; fail "the installed game folder differs from the build's"; }
cmp -s "$game_dir/menu/arrows.vgz" "$folder/menu/arrows.vgz" || fail "an installed clip differs from the build's"

entry=$installed/share/applications/courtwise.desktop
for line in '^Type=Application$' '^Name=Courtwise$' '^Exec=courtwise$' '^Icon=courtwise$' \
  '^Categories=Game;' '^Comment=.\{20,\}' '^Terminal=false$'; do
  grep -q "$line" "$entry" || fail "the desktop entry lacks a line matching $line"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses the desktop entry"
else
  fail "desktop-file-validate is missing; run tools/install-deps"
fi
python3 - "$installed/share/icons/hicolor/32x32/apps/courtwise.png" <<'PY' || fail "the icon is not a sound 32x32 PNG"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "signature"
pos, pixels, size = 8, b"", None
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    assert struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0] == zlib.crc32(kind + body), kind
    if kind == b"IHDR":
        size = struct.unpack(">II", body[:8])
    elif kind == b"IDAT":
        pixels += body
    pos += 12 + length
assert size == (32, 32), size
rows = zlib.decompress(pixels)
assert len(rows) == 32 * (1 + 32 * 3), len(rows)
assert len(set(rows[1:97])) > 1, "a blank picture"
PY

# 3. The launcher, for a player with no display and no profile yet: the
# configuration tool and the game both end for want of a display, and the
# player's folder is ready.
home=$scratch/home
launch() { env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_DATA_HOME="$home/data" "$installed/bin/courtwise" \
  >"$scratch/launch.out" 2>"$scratch/launch.err"; }
mkdir -p "$home"
printf 'volume=3\n' >"$folder/courtwise.conf"
launch && fail "the launcher ended with status 0 although the game had no display"
grep -q 'display' "$scratch/launch.err" || fail "the game did not say it has no display: $(cat "$scratch/launch.err")"
player=$home/data/courtwise
for program in courtwise courtwisecfg courtwise-clip; do
  if [ -L "$player/$program" ] || ! cmp -s "$folder/$program" "$player/$program"; then
    fail "$program in the player's folder is not a copy of the installed one"
  fi
done
for sounds in menu level1 game; do
  [ "$(readlink -f "$player/$sounds")" = "$(readlink -f "$folder/$sounds")" ] ||
    fail "the player's $sounds does not lead to the installed sound folder"
done
[ "$(cat "$player/courtwise.conf")" = "volume=3" ] || fail "the settings file was not copied"

# The player's files and settings stay, a changed program is refreshed, a
# program switched off by renaming stays off, a lost sound link comes back.
printf 'Ann\nLee\nann@example.org\nann7' >"$player/config.dat"
printf 'volume=5\n' >"$player/courtwise.conf"
printf 'x' >>"$player/courtwise"
mv "$player/courtwise-clip" "$player/courtwise-clip1"
rm "$player/menu"
launch
cmp -s "$folder/courtwise" "$player/courtwise" || fail "a changed program was not refreshed"
[ -e "$player/courtwise-clip" ] && fail "a program switched off by renaming came back"
cmp -s "$folder/courtwise-clip" "$player/courtwise-clip1" || fail "the switched-off program was not refreshed"
[ "$(cat "$player/config.dat")" = $'Ann\nLee\nann@example.org\nann7' ] || fail "the profile was changed"
[ "$(cat "$player/courtwise.conf")" = "volume=5" ] || fail "the player's settings were overwritten"
[ -d "$player/menu" ] || fail "a removed sound folder link was not made again"

[ "$failures" -eq 0 ] || exit 1
echo "PASS: clean game folder; same tree under two prefixes and in the tarball; the launcher's player folder"
