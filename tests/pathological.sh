#!/usr/bin/env bash
# Runs indexer on one pathological input and checks that the run ends (a generous hang limit,
# not a timing test), exits 0, and reports what the input holds. Memory is checked where
# GNU time is there to measure it: a rejected line must not be held in memory.
#   pathological.sh NAME path/to/indexer path/to/gen_idx
set -u
name=$1
indexer=$(realpath "$2")
gen=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "$name: $*"; tail -n 5 doc.ilg 2>/dev/null; exit 1; }

run() {  # run indexer with a hang limit, recording the peak resident memory in kB
  if [ -x /usr/bin/time ]; then
    timeout 300 /usr/bin/time -f %M -o rss "$indexer" "$@"
  else
    timeout 300 "$indexer" "$@"
  fi
  rc=$?
  [ $rc = 124 ] && fail "no end within the hang limit"
  [ $rc = 0 ] || fail "exit status $rc"
}

expect() {  # expect a line of the transcript
  grep -qF -- "$1" doc.ilg || fail "transcript lacks: $1"
}

max_rss() {  # the run stayed within $1 MB
  [ -f rss ] || return 0
  [ "$(cat rss)" -le $(( $1 * 1024 )) ] || fail "peak memory $(cat rss) kB above $1 MB"
}

case $name in
  identical)
    "$gen" same 100000 1 > doc.idx
    run -q doc.idx
    expect "done (100000 entries accepted, 0 rejected)."
    [ "$(grep -c item doc.ind)" = 1 ] || fail "identical entries not written as one item"
    ;;
  range-operators-on-one-page)
    "$gen" range-ops 100000 1 > doc.idx
    run -q doc.idx
    expect "done (100000 entries accepted, 0 rejected)."
    ;;
  ranges-never-closed)
    "$gen" open-ranges 100000 1 > doc.idx
    run -q doc.idx
    expect "done (100000 entries accepted, 0 rejected)."
    grep -q "Unmatched range opening operator" doc.ilg || fail "no unmatched range warning"
    ;;
  line-of-100-MB)
    "$gen" long-line 100000000 1 > doc.idx
    run -q doc.idx
    expect "done (0 entries accepted, 1 rejected)."
    max_rss 64
    ;;
  key-of-quotes-and-escapes)
    "$gen" quotes 1000 1 > doc.idx
    run -q doc.idx
    expect "Scanning input file doc.idx..."
    ;;
  random-bytes)
    "$gen" random 1000000 1 > doc.idx
    run -q doc.idx
    expect "Transcript written in doc.ilg."
    ;;
  1024-input-files)
    files=()
    for i in $(seq 1 1024); do
      printf '\\indexentry{key %d}{%d}\n' $i $i > f$i.idx
      files+=(f$i.idx)
    done
    run -q -o doc.ind -t doc.ilg "${files[@]}"
    expect "Overall 1024 files read (1024 entries accepted, 0 rejected)."
    ;;
  *) fail "unknown case" ;;
esac
echo "$name: ok"
