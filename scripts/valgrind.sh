#!/usr/bin/env bash
# A scripted session of the real game under valgrind's memcheck, on its own
# Xvfb, in a private copy of the generated data folder: the title screen,
# the level list, level 1 for a few seconds of walking, turning and jumping
# (the walk leads into the book sign at the start), back to the menu, quit.
# Fails on any invalid read or write and on a definite leak whose stack
# passes through our code. The suppressions cover only the graphics and
# sound libraries (tests/valgrind/graphics-and-sound.supp).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
build_everything

work="$(mktemp -d)"
trap 'kill "$GAME_PID" 2>/dev/null; kill "$XVFB_PID" 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$BUILD/generated-data/." "$work/"
cd "$work" || exit 1
# A small window and no music keep the session short under valgrind.
sed -i -e 's/windowSizeX="[0-9]*"/windowSizeX="320"/' -e 's/windowSizeY="[0-9]*"/windowSizeY="240"/' \
  -e 's/musicVolume="[0-9]*"/musicVolume="0"/' config.xml
start_xvfb
log="$BUILD/valgrind-session.log"
ALSOFT_DRIVERS=null valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
  --errors-for-leak-kinds=definite --num-callers=40 --error-exitcode=99 \
  --suppressions="$ROOT/tests/valgrind/graphics-and-sound.supp" --log-file="$log" \
  "$BUILD/ambergrove" >"$work/stdout.txt" 2>"$work/stderr.txt" &
GAME_PID=$!

window=""
for _ in $(seq 1 240); do
  window=$(xdotool search --onlyvisible --name '^Ambergrove$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || { echo "valgrind session: no game window"; exit 1; }

# Under memcheck a frame takes a good part of a second: every key is held
# across several frames.
hold() { xdotool keydown --window "$window" "$1"; sleep "$2"; xdotool keyup --window "$window" "$1"; sleep 1; }
sleep 8
hold Return 1.5                                   # the level list
xdotool mousemove --window "$window" 60 60 mousedown 1; sleep 1.5; xdotool mouseup 1
sleep 25                                          # level 1 loads
hold Return 1.5                                   # past the intro picture
hold r 6                                          # walk on, into the sign
hold d 2                                          # step aside
hold space 1.5                                    # jump
xdotool mousemove --window "$window" 200 120; sleep 2
hold f 3                                          # walk back
hold Escape 1.5                                   # back to the menu
sleep 15
hold u 1.5                                        # quit

for _ in $(seq 1 240); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.5; done
wait "$GAME_PID"
status=$?
echo "valgrind session: exit status $status; report in $log"
grep -E "ERROR SUMMARY|definitely lost|indirectly lost|Invalid (read|write)" "$log"
[ "$status" -eq 0 ] || { cat "$work/stderr.txt"; exit 1; }
grep -q "ERROR SUMMARY: 0 errors" "$log"
