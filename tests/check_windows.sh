#!/usr/bin/env bash
# make check-windows: cross-builds indexer.exe with mingw-w64 (static, without ICU and PCRE2),
# then runs every golden case under wine, comparing with the expected bytes, and each raw index
# of the shared corpus, read where it lies, comparing the index and transcript with the native
# build's; and the cases of tests/windows_cases, of what only Windows has. The cases that need what this build leaves out or what only POSIX systems have are
# skipped by name (tests/windows_skips, with the reason of each). The last line is the count.
set -u
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
JOBS=${JOBS:-6}
WIN=$BUILD-windows
corpus=${CORPUS:-../shared/corpus}
[ -d "$corpus" ] || corpus=/work/shared/corpus

need=()
command -v x86_64-w64-mingw32-g++-posix > /dev/null || need+=(g++-mingw-w64-x86-64)
wine=$(command -v wine64 || ls /usr/lib/wine/wine64 2> /dev/null)
[ -n "$wine" ] || need+=(wine64)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  { apt-get update -qq && apt-get install -y -qq "${need[@]}"; } > /dev/null || exit 1
  wine=$(command -v wine64 || ls /usr/lib/wine/wine64)
fi

start=$(date +%s)
cmake --no-warn-unused-cli -S . -B "$WIN" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DINDEXER_ICU=OFF -DINDEXER_PCRE2=OFF -DINDEXER_TESTS=OFF > /dev/null || exit 1
cmake --build "$WIN" -j "$JOBS" --target indexer > /dev/null || exit 1
cmake -S . -B "$BUILD" > /dev/null && cmake --build "$BUILD" -j "$JOBS" --target indexer > /dev/null || exit 1
echo "indexer.exe: $(stat -c %s "$WIN/indexer.exe") bytes"

# One wine server for every run, in a prefix of the build's own.
export WINEDEBUG=-all WINEPREFIX=$PWD/$WIN/wineprefix WINEDLLOVERRIDES="mscoree,mshtml="
WINESERVER=$(dirname "$wine")/wineserver
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver)
"$WINESERVER" -p 2> /dev/null
trap '"$WINESERVER" -k 2> /dev/null' EXIT
"$wine" cmd /c exit > /dev/null 2>&1
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$wine" "$PWD/$WIN/indexer.exe" > "$WIN/indexer-wine"
chmod +x "$WIN/indexer-wine"

results=$(mktemp -d)
# The golden cases, and those of what only Windows has: its path separators and drive letters.
bash tests/run_cases_with.sh "$WIN/indexer-wine" tests/windows_skips "$JOBS" | tee "$results/cases"
bash tests/run_cases_with.sh "$WIN/indexer-wine" /dev/null "$JOBS" tests/windows_cases | tee -a "$results/cases"
counts() { sed -n 's/^cases: \([0-9]*\) run, \([0-9]*\) passed, \([0-9]*\) failed, \([0-9]*\) skipped$/\1 \2 \3 \4/p' "$results/cases" | awk '{r += $1; p += $2; f += $3; s += $4} END {print r, p, f, s}'; }
read -r cases_run passed failed skipped < <(counts)
corpus_files=0

# The corpus: the same index and transcript, byte for byte, from both builds.
for idx in "$corpus"/*.idx; do
  [ -f "$idx" ] || continue
  corpus_files=$((corpus_files + 1))
  name=$(basename "$idx" .idx)
  out=$results/corpus-$name
  mkdir -p "$out/native" "$out/windows"
  (cd "$out/native" && "$OLDPWD/$BUILD/indexer" -o "$name.ind" -t "$name.ilg" "$idx" > stdout 2> stderr; echo $? > rc)
  (cd "$out/windows" && "$OLDPWD/$WIN/indexer-wine" -o "$name.ind" -t "$name.ilg" "$idx" > stdout 2> stderr; echo $? > rc)
  if diff -r "$out/native" "$out/windows" > "$out.diff"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED corpus/$name"
    head -n 20 "$out.diff"
  fi
done
rm -rf "$results"
echo "check-windows: $cases_run golden cases run, $skipped skipped, $corpus_files corpus files compared; $(($(date +%s) - start)) s"
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
