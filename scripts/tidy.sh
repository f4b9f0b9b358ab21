#!/usr/bin/env bash
# Static analysis of the game and its tools with clang-tidy (.clang-tidy
# names the checks), and with --format, a check that the code is as
# clang-format (.clang-format) lays it out. Part of the test command.
#
#   scripts/tidy.sh            clang-tidy over src/ and tools/
#   scripts/tidy.sh --format   only the layout check
#   scripts/tidy.sh --fix      lay the code out with clang-format
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Every source file of ours, found without git (a copy of the tree may have
# no history, and a fresh machine no git).
sources() { find "$ROOT/src" "$ROOT/tools" "$ROOT/bench" "$ROOT/tests" \( -name '*.cpp' -o -name '*.h' \) -type f | sort; }

case "${1:-}" in
  --fix|--format) install_packages clang-format ;;
esac
case "${1:-}" in
  --fix)
    sources | xargs clang-format -i
    exit 0 ;;
  --format)
    if ! sources | xargs clang-format --dry-run --Werror 2>/tmp/ambergrove-format.$$; then
      echo "Not laid out as .clang-format says (scripts/tidy.sh --fix lays it out):" >&2
      grep -E '^/.*(warning|error):' /tmp/ambergrove-format.$$ | head -n 20 >&2
      rm -f /tmp/ambergrove-format.$$
      exit 1
    fi
    rm -f /tmp/ambergrove-format.$$
    echo "tidy: every file laid out as .clang-format says"
    exit 0 ;;
esac

install_packages
# The compile commands of the normal build tell clang-tidy how each file is built.
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null || exit 1
log="$BUILD/clang-tidy.log"
if ! run-clang-tidy-14 -p "$BUILD" -j"$(nproc)" -quiet "$ROOT/(src|tools)/.*\.cpp$" >"$log" 2>&1; then
  echo "clang-tidy found faults (all of them in $log):" >&2
  grep -E '(warning|error):' "$log" | sort -u | head -n 40 >&2
  exit 1
fi
echo "tidy: clang-tidy found nothing in src/ and tools/"
