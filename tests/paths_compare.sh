#!/usr/bin/env bash
# Runs every golden case, and indexer on each raw index file of a corpus read in place, on each
# code path the processor has (INDEXER_FORCE_PATH): every golden case must pass on every path,
# and each corpus file must give, on every path, the exit status, standard streams, index and
# transcript of the path the program takes by itself.
#
# Usage: tests/paths_compare.sh INDEXER [CORPUS_DIR]
# A path the processor lacks is named and left out; a missing corpus folder is named and skipped.
set -u
indexer=$(realpath "$1")
corpus=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

paths=()
for p in general portable sse2 avx2 avx512; do
  if INDEXER_FORCE_PATH=$p "$indexer" --version > /dev/null 2>&1; then
    paths+=("$p")
  else
    echo "paths: this processor has no $p: its path is left out"
  fi
done
failed=0

for p in "${paths[@]}"; do
  passed=0 total=0
  for dir in "$here"/cases/*/; do
    total=$((total + 1))
    if INDEXER_FORCE_PATH=$p bash "$here/run_case.sh" "$dir" "$indexer" > "$work/log" 2>&1; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "paths: golden case $(basename "$dir") fails on the $p path:"
      cat "$work/log"
    fi
  done
  echo "paths: $passed of $total golden cases pass on the $p path"
done

# One run of indexer on a corpus file with the options, on the path named (none: the program's
# own), in the folder given, which then holds its outputs under the same names on every path.
run_on() {  # PATH OUT FILE OPTIONS...
  local path=$1 out=$2 file=$3
  shift 3
  mkdir -p "$out"
  (
    cd "$out" || exit 1
    if [ -n "$path" ]; then export INDEXER_FORCE_PATH=$path; else unset INDEXER_FORCE_PATH; fi
    "$indexer" "$@" -o index.ind -t index.ilg "$file" > stdout 2> stderr
    echo $? > rc
  )
}

if [ -n "$corpus" ] && [ ! -d "$corpus" ]; then
  echo "paths: no corpus folder $corpus: the corpus is skipped"
  corpus=
fi
if [ -n "$corpus" ]; then
  compared=0
  for file in "$corpus"/*.idx; do
    [ -f "$file" ] || continue
    # the file's own style, beside it with the extension .kst, where there is one
    style=()
    [ -f "${file%.idx}.kst" ] && style=(-s "${file%.idx}.kst")
    for opts in "" "-g" "-c -l" "-r --strip-markup" "--locale=de" "--json"; do
      read -r -a o <<< "$opts"
      run_on "" "$work/own" "$file" "${style[@]}" "${o[@]}"
      for p in "${paths[@]}"; do
        run_on "$p" "$work/$p" "$file" "${style[@]}" "${o[@]}"
        if ! diff -r -q "$work/own" "$work/$p" > /dev/null; then
          failed=$((failed + 1))
          echo "paths: $(basename "$file") with '$opts' differs on the $p path:"
          diff -r "$work/own" "$work/$p" | head -20
        fi
        compared=$((compared + 1))
      done
      rm -rf "$work/own" "${paths[@]/#/$work/}"
    done
  done
  echo "paths: $compared runs of the corpus compared with the program's own path"
fi
[ $failed = 0 ]
