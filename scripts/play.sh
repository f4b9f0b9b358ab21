#!/usr/bin/env bash
# Builds the game and its data and starts it from its data folder. Without a
# display it runs the game on a virtual one, saves a screenshot of the first
# screen and closes it again.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages "${GAME_PACKAGES[@]}"
build_game
cd "$BUILD/data" || exit 1

if [ -n "${DISPLAY:-}" ]; then
  exec "$BUILD/ambergrove"
fi

start_xvfb
trap stop_xvfb EXIT
"$BUILD/ambergrove" >"$BUILD/play.log" 2>&1 </dev/null &
GAME_PID=$!
window="$(timeout 30 xdotool search --sync --name Ambergrove 2>/dev/null | head -n 1)"
sleep 3
screenshot="$BUILD/first-screen.png"
import -window "${window:-root}" "$screenshot" 2>/dev/null
[ -n "$window" ] && xdotool keydown --window "$window" u sleep 0.3 keyup --window "$window" u 2>/dev/null
for _ in $(seq 50); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
kill "$GAME_PID" 2>/dev/null
wait "$GAME_PID" 2>/dev/null
if [ -s "$screenshot" ]; then
  echo "No display here: the game ran on a virtual display (log: $BUILD/play.log)."
  echo "Its first screen is saved in $screenshot"
  exit 0
fi
echo "The game did not show a window; see $BUILD/play.log" >&2
exit 1
