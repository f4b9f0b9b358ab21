#!/usr/bin/env bash
# Builds the game and the benchmarks in Release (build-bench/), then measures
# the game against the bare engine on the heaviest level and prints one
# table: frame rate with OpenGL (Mesa llvmpipe) and Burning's video under
# Xvfb at 800x600, frame pacing (every frame's time over a minute, drawn
# into docs/frame-times.png), the play step cost without drawing, loading
# times, and resident memory over 100 restarts and 100 menu-level-menu trips.
# Benchmarks, not tests: nothing fails on a time. Compare figures only within
# one run; the game and the bare engine run in turns so drift hits both.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ROUNDS="${BENCH_ROUNDS:-3}"
BENCH_BUILD="$ROOT/build-bench"

install_packages
cmake -S "$ROOT" -B "$BENCH_BUILD" -DCMAKE_BUILD_TYPE=Release -DAMBERGROVE_BENCH=ON >/dev/null || exit 1
cmake --build "$BENCH_BUILD" -j"$(nproc)" --target ambergrove gamedata bare_engine game_bench play_step_bench >/dev/null || exit 1
BARE="$BENCH_BUILD/bench/bare_engine"
GAME="$BENCH_BUILD/bench/game_bench"

WORK="$(mktemp -d)"
start_xvfb
# With two cores or more, the X server gets the first and the timed program
# the second. Left to the scheduler, a program that waits on the X server
# once a frame (the game reads the pointer every frame) is often woken on
# the server's core and draws beside its copies of every finished frame:
# 10 against 14-16 ms a frame here, for the game and the bare engine alike.
PINNED=""
if [ "$(nproc)" -ge 2 ] && command -v taskset >/dev/null; then
    taskset -p -c 0 "$XVFB_PID" >/dev/null && PINNED="taskset -c 1"
fi
timed() { $PINNED "$@"; }
trap 'stop_xvfb; rm -rf "$WORK"' EXIT
# The game writes config.xml and saves.dat: it runs on a copy of the data.
cp -r "$BENCH_BUILD/data/." "$WORK/"
cd "$WORK" || exit 1
export ALSOFT_DRIVERS=null
LIGHT="$(sed -n 's/.*light="\([0-9]*\)".*/\1/p' config.xml | head -1)"

use_driver() { sed -i "s/driverType=\"[0-9]*\"/driverType=\"$1\"/" config.xml; rm -f saves.dat; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
field() { awk -v key="$1" '{ for (i = 1; i < NF; ++i) if ($i == key) print $(i + 1) }'; }
medianOf() { local -n values="$1"; printf '%s\n' "${values[@]}" | median; }
# One frame-rate run of the command: its frames per second, CPU milliseconds
# per frame and triangles per frame go to the arrays NAME, NAMECpu and
# NAMETriangles.
frameRound() {
    local -n fpsList="$1" cpuList="$1Cpu" triangleList="$1Triangles"
    shift
    local line
    line="$(timed "$@" 2>/dev/null | grep '^fps ')"
    fpsList+=("$(field fps <<<"$line")") cpuList+=("$(field cpu_ms <<<"$line")")
    triangleList+=("$(field triangles <<<"$line")")
}

# The heaviest level: the most triangles in its world mesh and artifacts.
read -r LEVEL TRIANGLES ARTIFACTS < <("$BARE" survey 2>/dev/null | sort -k2,2n | tail -1)
echo "Heaviest level: $LEVEL ($TRIANGLES triangles, $ARTIFACTS artifacts); $ROUNDS rounds; load before: $(cut -d' ' -f1-3 /proc/loadavg); timed runs ${PINNED:-not pinned}"

declare -A ROWS
ORDER=()
row() { ORDER+=("$1"); ROWS["$1"]="$2"; }

for driver in 2 7; do
    name=$([ "$driver" = 2 ] && echo "OpenGL (llvmpipe)" || echo "Burning's video")
    use_driver "$driver"
    bare=() game=() bareCpu=() gameCpu=() bareTriangles=() gameTriangles=()
    for ((round = 0; round < ROUNDS; ++round)); do
        frameRound bare "$BARE" frames "$driver" "$LEVEL" "$LIGHT"
        frameRound game "$GAME" frames "$LEVEL"
    done
    b="$(medianOf bare)" g="$(medianOf game)"
    bc="$(medianOf bareCpu)" gc="$(medianOf gameCpu)"
    bt="$(medianOf bareTriangles)" gt="$(medianOf gameTriangles)"
    row "Frame rate, $name (fps)" "$g | $b | $(ratio "$g" "$b") | >= 0.95 | drawing thread's CPU time per frame: game $gc ms, bare $bc ms (ratio $(ratio "$bc" "$gc")); triangles per frame: game $gt, bare $bt; rounds: game ${game[*]}; bare ${bare[*]}"
done

# Frame pacing: every frame's time over BENCH_PACING_SECONDS (60) of the
# camera path flown by the clock, the game playing (its shooters fire at the
# player standing at the start) and the bare engine drawing, OpenGL, once
# each; the times stay in build-bench/ and are drawn into one plot.
use_driver 2
PACING_SECONDS="${BENCH_PACING_SECONDS:-60}"
export BENCH_PACING_SECONDS="$PACING_SECONDS"
gamePacing="$(timed "$GAME" pacing "$LEVEL" "$BENCH_BUILD/pacing-game.txt" 2>/dev/null | grep '^pacing ')"
barePacing="$(timed "$BARE" pacing 2 "$LEVEL" "$LIGHT" "$BENCH_BUILD/pacing-bare.txt" 2>/dev/null | grep '^pacing ')"
rm -f saves.dat
for what in median_ms p99_ms max_ms; do
    declare "game_$what=$(field "$what" <<<"$gamePacing")" "bare_$what=$(field "$what" <<<"$barePacing")"
done
pacingNote="OpenGL, ${PACING_SECONDS} s each, $(field frames <<<"$gamePacing") and $(field frames <<<"$barePacing") frames after the first second"
row "Frame pacing, median frame (ms)" "$game_median_ms | $bare_median_ms | $(ratio "$game_median_ms" "$bare_median_ms") | | $pacingNote"
row "Frame pacing, 99th percentile (ms)" "$game_p99_ms | $bare_p99_ms | $(ratio "$game_p99_ms" "$bare_p99_ms") | <= 1.1, and <= 1.5 x own median | game: $(ratio "$game_p99_ms" "$game_median_ms") x its median; bare engine: $(ratio "$bare_p99_ms" "$bare_median_ms") x its median"
row "Frame pacing, longest frame after the first second (ms)" "$game_max_ms | $bare_max_ms | $(ratio "$game_max_ms" "$bare_max_ms") | <= 3 x own median | game: $(ratio "$game_max_ms" "$game_median_ms") x its median at $(field max_at_s <<<"$gamePacing") s, $(field over_3x <<<"$gamePacing") frame(s) over 3 x; bare engine: $(ratio "$bare_max_ms" "$bare_median_ms") x at $(field max_at_s <<<"$barePacing") s, $(field over_3x <<<"$barePacing") over 3 x"
# One plot of both programs' frame times, for docs/performance.md.
gnuplot <<PLOT || echo "gnuplot failed: no frame-time plot" >&2
set terminal pngcairo size 1000,500 font "DejaVu Sans,10"
set output "$ROOT/docs/frame-times.png"
set title "Frame times along the camera path, level $LEVEL, OpenGL (llvmpipe) at 800x600"
set xlabel "seconds since the first frame"
set ylabel "frame time (ms)"
set yrange [0:*]
set autoscale xfixmax
set grid
set key top right
plot "$BENCH_BUILD/pacing-bare.txt" using 1:2 with lines lw 1 lc rgb "#4060c0" title "bare engine", \\
     "$BENCH_BUILD/pacing-game.txt" using 1:2 with lines lw 1 lc rgb "#d06020" title "game"
PLOT

menuBare=() menuGame=() levelBare=() levelGame=()
for ((round = 0; round < ROUNDS + 2; ++round)); do
    line="$(timed "$BARE" load 2 "$LEVEL" "$LIGHT" 2>/dev/null)"
    menuBare+=("$(field menu <<<"$line")") levelBare+=("$(field level <<<"$line")")
    line="$(timed "$GAME" load "$LEVEL" 2>/dev/null)"
    menuGame+=("$(field menu <<<"$line")") levelGame+=("$(field level <<<"$line")")
    rm -f saves.dat
done
for what in menu level; do
    declare -n g_list="${what}Game" b_list="${what}Bare"
    g="$(medianOf "${what}Game")" b="$(medianOf "${what}Bare")"
    # The start is held to 1.1 of the bare engine since the pacing work;
    # the level choice keeps its 1.2.
    if [ "$what" = menu ]; then label="Start to first menu frame (s)" goal="<= 1.1"
    else label="Level choice to first level frame (s)" goal="<= 1.2"; fi
    row "$label" "$g | $b | $(ratio "$g" "$b") | $goal | OpenGL; rounds: game ${g_list[*]}; bare ${b_list[*]}"
    unset -n g_list b_list
done

# The wait after a fall: from the last frame before the step that finds no
# lives left to the restarted level's first frame, 20 times, against the bare
# engine taking the level down and building it again (OpenGL).
for waitLevel in $(printf '%s\n' 4 "$LEVEL" | sort -un); do
    waitGame="$(timed "$GAME" restartwait "$waitLevel" 2>/dev/null | grep '^restartwait ')"
    rm -f saves.dat
    waitBare="$(timed "$BARE" restartwait 2 "$waitLevel" "$LIGHT" 2>/dev/null | grep '^restartwait ')"
    g="$(field median_s <<<"$waitGame")" b="$(field median_s <<<"$waitBare")"
    row "Wait after a fall, level $waitLevel (s)" "$g | $b | $(ratio "$g" "$b") | <= 1.1, and < 0.1 s on level 4 | OpenGL, median of 20; game $(field min_s <<<"$waitGame")-$(field max_s <<<"$waitGame") s, bare $(field min_s <<<"$waitBare")-$(field max_s <<<"$waitBare") s"
done

for driver in 2 7; do
    use_driver "$driver"
    name=$([ "$driver" = 2 ] && echo "OpenGL" || echo "Burning's")
    for what in restarts trips; do
        line="$("$GAME" "$what" "$LEVEL" 100 2>/dev/null | grep "^$what ")"
        read -r _ _ _ before after _ texturesBefore texturesAfter _ meshesBefore meshesAfter _ guiBefore guiAfter _ heapBefore heapAfter <<<"$line"
        heap="$(awk -v a="$heapAfter" -v b="$heapBefore" 'BEGIN { printf "%.2f", (a - b) / 1024 }')"
        growth="$(awk -v a="$after" -v b="$before" 'BEGIN { printf "%.2f", (a - b) / 1024 }')"
        bare="" bareNote=""
        if [ "$what" = restarts ]; then
            # The engine alone building and taking down the same level as often.
            read -r _ _ _ bareBefore bareAfter _ bareHeapBefore bareHeapAfter < <("$BARE" restarts "$driver" "$LEVEL" "$LIGHT" 100 2>/dev/null | grep "^restarts ")
            bare="$(awk -v a="$bareAfter" -v b="$bareBefore" 'BEGIN { printf "%.2f", (a - b) / 1024 }')"
            bareNote="; bare engine: malloc'd memory grew by $(awk -v a="$bareHeapAfter" -v b="$bareHeapBefore" 'BEGIN { printf "%.2f", (a - b) / 1024 }') MiB"
        fi
        label=$([ "$what" = restarts ] && echo "Memory growth, 100 restarts, $name (MiB)" || echo "Memory growth, 100 menu-level-menu trips, $name (MiB)")
        row "$label" "$growth | $bare | | < 1 | malloc'd memory in use grew by $heap MiB$bareNote; RSS $before -> $after KiB; textures $texturesBefore -> $texturesAfter; meshes $meshesBefore -> $meshesAfter; GUI elements $guiBefore -> $guiAfter"
    done
done

# The crowded level: generated (not shipped) into a folder of its own beside
# the data copy, as the level after the last, in the heaviest level's world
# and sky, with lights on. Frame rate of the game and the bare engine
# drawing the same nodes with the same animators (OpenGL, in turns), then
# its play step and memory over ten simulated minutes on the null driver.
STRESS="$WORK/stress"
mkdir -p "$STRESS"
for file in "$BENCH_BUILD/data/"*; do ln -s "$file" "$STRESS/"; done
rm -f "$STRESS/data.xml" "$STRESS/config.xml" "$STRESS/saves.dat"
sed 's/light="[0-9]*"/light="1"/; s/driverType="[0-9]*"/driverType="2"/' config.xml >"$STRESS/config.xml"
STRESS_LEVEL=$(("$("$BARE" survey 2>/dev/null | sort -k1,1n | tail -1 | cut -d' ' -f1)" + 1))
levelTag="$(grep -o "<level$LEVEL [^>]*>" data.xml)"
stressMesh="$(sed -n 's/.* meshFile="\([^"]*\)".*/\1/p' <<<"$levelTag")"
stressSky="$(sed -n 's/.* skybox="\([^"]*\)".*/\1/p' <<<"$levelTag")"
{
    sed '/<\/levels>/,$d' data.xml
    "$BARE" stresslevel "$STRESS_LEVEL" "$stressMesh" "$stressSky"
    echo "</levels>"
} >"$STRESS/data.xml"
# Frames of a few seconds each make a frame count too slow to wait for;
# both programs fly the path by the clock for BENCH_STRESS_SECONDS (20)
# instead, and the frame rate is the frames drawn after the first second.
STRESS_SECONDS="${BENCH_STRESS_SECONDS:-20}"
stressFps() { awk -v n="$(field frames <<<"$1")" -v s="$STRESS_SECONDS" 'BEGIN { printf "%.2f", n / (s - 1) }'; }
stressBare=() stressGame=()
for ((round = 0; round < ROUNDS; ++round)); do
    line="$(cd "$STRESS" && BENCH_PACING_SECONDS="$STRESS_SECONDS" timed "$BARE" pacing 2 "$STRESS_LEVEL" 1 "$WORK/stress-bare.txt" 2>/dev/null | grep '^pacing ')"
    stressBare+=("$(stressFps "$line")")
    line="$(cd "$STRESS" && BENCH_PACING_SECONDS="$STRESS_SECONDS" timed "$GAME" pacing "$STRESS_LEVEL" "$WORK/stress-game.txt" 2>/dev/null | grep '^pacing ')"
    stressGame+=("$(stressFps "$line")")
    rm -f "$STRESS/saves.dat"
done
g="$(medianOf stressGame)" b="$(medianOf stressBare)"
row "Frame rate, crowded level, OpenGL (fps)" "$g | $b | $(ratio "$g" "$b") | >= 0.9 | 2,000 artifacts, 8 lights, lights on; $STRESS_SECONDS s of the path flown by the clock, frames after the first second; rounds: game ${stressGame[*]}; bare ${stressBare[*]}"
stressLine="$("$BENCH_BUILD/bench/play_step_bench" stress "$STRESS" "$STRESS_LEVEL" 2>/dev/null | grep '^stress ')"
read -r _ _ _ _ freshUs agedUs _ rssFresh rssAged _ heapFresh heapAged <<<"$stressLine"
row "Play step, crowded level, after 10 s / after 10 min (us)" "$freshUs / $agedUs | | | < 1000 | null driver, 20 ms steps, median of 500 steps; with the animation pass outside the timing"
row "Memory, crowded level, after 10 min / after 10 s of shooting" "$(ratio "$rssAged" "$rssFresh") | | | <= 1.05 | resident $rssFresh -> $rssAged KiB; malloc'd $heapFresh -> $heapAged KiB ($(ratio "$heapAged" "$heapFresh")); null driver, simulated time"

STEP_CSV="$WORK/step.csv"
echo "Play step benchmark (median of 5 repetitions of 3000 steps each):"
"$BENCH_BUILD/bench/play_step_bench" --benchmark_out="$STEP_CSV" --benchmark_out_format=csv 2>/dev/null |
    grep -E "_median|^-|^Benchmark"
step_median() { grep "^\"$1/iterations:[0-9]*/repeats:[0-9]*/manual_time_median\"" "$STEP_CSV" | cut -d, -f3; }
allocs() { grep "^\"$1/iterations:[0-9]*/repeats:[0-9]*/manual_time_median\"" "$STEP_CSV" | awk -F, '{ print $NF }'; }
us() { awk -v t="$1" 'BEGIN { printf "%.1f", t }'; }  # the benchmarks report microseconds
for n in 10 100 1000; do
    t="$(step_median "BM_PlayStep_RestingArtifacts/$n")"
    a="$(step_median "BM_PlayStepAndAnimate_RestingArtifacts/$n")"
    row "Play step, $n resting artifacts (us)" "$(us "$t") | | | < 300 at 1000 | with the animation pass: $(us "$a") us; allocations per step: $(allocs "BM_PlayStep_RestingArtifacts/$n")"
done
t10="$(step_median BM_PlayStep_RestingArtifacts/10)" t100="$(step_median BM_PlayStep_RestingArtifacts/100)" t1000="$(step_median BM_PlayStep_RestingArtifacts/1000)"
row "Play step growth per artifact (us)" "$(awk -v a="$t100" -v b="$t10" 'BEGIN { printf "%.3f", (a - b) / 90 }') from 10 to 100, $(awk -v a="$t1000" -v b="$t100" 'BEGIN { printf "%.3f", (a - b) / 900 }') from 100 to 1000 | | | linear | equal slopes mean linear growth"
fresh="$(step_median BM_PlayStep_EightShooters_AfterSeconds/5)" aged="$(step_median BM_PlayStep_EightShooters_AfterSeconds/600)"
freshAnimated="$(step_median BM_PlayStepAndAnimate_EightShooters_AfterSeconds/5)" agedAnimated="$(step_median BM_PlayStepAndAnimate_EightShooters_AfterSeconds/600)"
row "Play step, 8 four-way shooters, after 10 min / after 5 s (us)" "$(us "$aged") / $(us "$fresh") | | $(ratio "$aged" "$fresh") | <= 1.05 | with the animation pass: $(us "$agedAnimated") / $(us "$freshAnimated") us ($(ratio "$agedAnimated" "$freshAnimated"))"

echo
echo "| Measure | Game | Bare engine | Ratio | Goal | Notes |"
echo "|---|---|---|---|---|---|"
for key in "${ORDER[@]}"; do echo "| $key | ${ROWS[$key]} |"; done
echo
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg) (2 cores: $(nproc))"
