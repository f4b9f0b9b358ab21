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
trap 'kill "$GAME_PID" 2>/dev/null; stop_xvfb; rm -rf "$work"' EXIT
cp -r "$BUILD/generated-data/." "$work/"
cd "$work" || exit 1
# A small window and no music keep the session short under valgrind.
sed -i -e 's/windowSizeX="[0-9]*"/windowSizeX="320"/' -e 's/windowSizeY="[0-9]*"/windowSizeY="240"/' \
  -e 's/musicVolume="[0-9]*"/musicVolume="0"/' -e 's/isRelease="[0-9]*"/isRelease="0"/' config.xml
start_xvfb
log="$BUILD/valgrind-session.log"
# Mesa's driver stays loaded to the end (preloaded), so that what it keeps
# is reported under its own name rather than as unknown code.
LD_PRELOAD=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so ALSOFT_DRIVERS=null valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
  --errors-for-leak-kinds=definite --num-callers=40 --error-exitcode=99 \
  --suppressions="$ROOT/tests/valgrind/graphics-and-sound.supp" --log-file="$log" \
  "$BUILD/ambergrove" >"$BUILD/valgrind-session.stdout" 2>"$BUILD/valgrind-session.stderr" &
GAME_PID=$!

window=""
for _ in $(seq 1 240); do
  window=$(xdotool search --onlyvisible --name '^Ambergrove$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || { echo "valgrind session: no game window"; exit 1; }

# Under memcheck a frame takes a good part of a second and loading takes
# minutes: each step waits for the game's own console line, and every key is
# held across several frames.
out="$BUILD/valgrind-session.stdout"
waitFor() {  # TEXT COUNT SECONDS: until TEXT has been printed COUNT times
  for _ in $(seq 1 $((2 * $3))); do
    [ "$(grep -c -- "$1" "$out")" -ge "$2" ] && return 0
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.5
  done
  echo "valgrind session: no \"$1\" (${2}x) within $3 s"; exit 1
}
# Keys go through the X test extension to the focused window, as a real
# keyboard's do; the game does not take keys sent to its window directly.
xdotool windowfocus "$window"
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; sleep 1; }
waitFor "Loading finished." 1 900                 # the menu
sleep 10
hold Return 3                                     # the level list
xdotool mousemove --window "$window" 60 55 mousedown 1; sleep 3; xdotool mouseup 1
waitFor "Loading level 1 " 1 600
waitFor "Waiting end of intro." 1 900
sleep 5
hold Return 3                                     # past the intro picture
waitFor "Loading finished." 2 600                 # level 1
sleep 10
hold r 8                                          # walk on, into the sign
hold d 3                                          # step aside
hold space 3                                      # jump
xdotool mousemove --window "$window" 200 120; sleep 3
hold f 4                                          # walk back
hold Escape 3                                     # back to the menu
waitFor "Loading finished." 3 900                 # the menu again
sleep 10
hold u 3                                          # quit

for _ in $(seq 1 600); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.5; done
wait "$GAME_PID"
status=$?
echo "valgrind session: exit status $status; report in $log"
grep -E "ERROR SUMMARY|definitely lost|indirectly lost|Invalid (read|write)" "$log"
[ "$status" -eq 0 ] || { cat "$BUILD/valgrind-session.stderr"; exit 1; }
grep -q "ERROR SUMMARY: 0 errors" "$log"
