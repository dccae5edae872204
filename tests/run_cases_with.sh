#!/usr/bin/env bash
# Runs every golden case (of tests/cases, or of CASES) with the program PROGRAM (a port's build, or a script that starts it
# under an emulator), JOBS at a time, leaving out the cases that SKIPS names (one a line: the
# name, a tab and the reason, which is printed). Prints each failure with the start of its
# difference, then "cases: RUN run, PASSED passed, FAILED failed, SKIPPED skipped".
#   tests/run_cases_with.sh PROGRAM SKIPS [JOBS [CASES]]
set -u
cd "$(dirname "$0")/.."
program=$1 skips=$2 jobs=${3:-6} cases=${4:-tests/cases}
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

declare -A skip
if [ -f "$skips" ]; then
  while IFS=$'\t' read -r name reason; do
    [ -n "$name" ] && [ "${name:0:1}" != "#" ] && skip[$name]=$reason
  done < "$skips"
fi
skipped=0
for dir in "$cases"/*/; do
  name=$(basename "$dir")
  if [ -n "${skip[$name]:-}" ]; then
    echo "skipped $name: ${skip[$name]}"
    skipped=$((skipped + 1))
  else
    echo "$dir" >> "$results/plan"
  fi
done
xargs -P "$jobs" -I{} sh -c \
  'n=$(basename {}); if bash tests/run_case.sh {} "$1" > "$2/$n.out" 2>&1; then echo ok; else echo FAIL; fi > "$2/$n.rc"' \
  _ "$program" "$results" < "$results/plan"
passed=0 failed=0
for rc in "$results"/*.rc; do
  name=$(basename "$rc" .rc)
  if [ "$(cat "$rc")" = ok ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED case/$name"
    head -n 20 "$results/$name.out"
  fi
done
echo "cases: $((passed + failed)) run, $passed passed, $failed failed, $skipped skipped"
