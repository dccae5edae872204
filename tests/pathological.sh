#!/usr/bin/env bash
# The pathological inputs, as a table: each row makes an input, runs indexer on it once, and
# checks what the run must report, a bound on its CPU time that a tenfold slowdown breaks and,
# where GNU time is there to measure it, a bound on its peak memory. Two rows after the table
# compare or repeat runs instead: crafted keys against random ones, and a run under memory
# limits.
#   pathological.sh NAME path/to/indexer path/to/gen_idx [--sanitized]
# --sanitized: indexer is built with the sanitizers, which make it up to ten times slower and
# larger; the bounds are scaled to that, and the runs under memory limits are skipped (the
# sanitizers reserve terabytes of address space).
#
# The bounds are CPU time (user and system), not wall time, so that a suite run in parallel on a
# busy machine does not trip them; a wall-clock limit a few times larger catches a hang. They
# are about three to five times what the rows take on a current machine.
set -u
name=$1
indexer=$(realpath "$2")
gen=$(realpath "$3")
time_factor=1
memory_factor=1
memory_base=0
sanitized=0
if [ "${4:-}" = --sanitized ]; then
  # the sanitizers also take a fixed room of their own, beside the libraries they watch
  time_factor=15
  memory_factor=3
  memory_base=64
  sanitized=1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C
gnu_time=0
/usr/bin/time -f %M -o /dev/null true 2>/dev/null && gnu_time=1
usage_line="Usage: indexer [-ilqrcg] [-s sty] [-o ind] [-t log] [-p num] [idx0 idx1 ...]"

fail() { echo "$name: $*"; [ -f doc.ilg ] && tail -n 3 doc.ilg | cut -c 1-200; exit 1; }

# --- Input makers ---------------------------------------------------------------------------

gen() { "$gen" "$@" 1 > doc.idx || fail "gen_idx $* failed"; }

# 1024 files of one key each, "key N" on pages 1 to 256, so that the index is one range a key;
# the names sort as the numbers do.
files_1024() {
  awk 'BEGIN {
    for (i = 1; i <= 1024; i++) {
      f = sprintf("f%04d.idx", i)
      for (p = 1; p <= 256; p++) printf "\\indexentry{key %d}{%d}\n", i, p > f
      close(f)
    }
  }'
}

# --- Runs and checks ------------------------------------------------------------------------

# Runs indexer with the arguments under a wall-clock limit of $1 seconds and records its exit
# status, CPU seconds and peak memory in kB (left empty without GNU time) in the files rc, cpu
# and rss, its standard streams in out and err.
measure() {
  local limit=$1
  shift
  local TIMEFORMAT='%3U %3S'
  rm -f rss
  {
    time {
      if [ $gnu_time = 1 ]; then
        /usr/bin/time -f %M -o rss timeout "$limit" "$indexer" "$@" > out 2> err
      else
        timeout "$limit" "$indexer" "$@" > out 2> err
      fi
      echo $? > rc
    }
  } 2> times
  awk '{ printf "%.3f\n", $1 + $2 }' times > cpu
  if [ -f rss ]; then tail -n 1 rss > rss.kb && mv rss.kb rss; else : > rss; fi
}

scaled() { awk -v b="$1" -v f="$2" 'BEGIN { printf "%.3f", b * f }'; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
hang_limit() { awk -v b="$1" 'BEGIN { printf "%.1f", 3 * b + 5 }'; }

# One run of indexer within the row's bounds: exit 0, nothing on the standard error stream
# (the rows run with -q), the CPU time and peak memory within bound.
bounded_run() {
  local seconds=$1 megabytes=$2
  shift 2
  local limit
  limit=$(hang_limit "$seconds")
  measure "$limit" "$@"
  case $(cat rc) in
    0) ;;
    124) fail "no end within the hang limit of $limit s" ;;
    *) fail "exit status $(cat rc): $(head -c 300 err)" ;;
  esac
  [ -s err ] && fail "the standard error stream has: $(head -c 300 err)"
  above "$(cat cpu)" "$seconds" && fail "took $(cat cpu) s of CPU time, above $seconds s"
  if [ -s rss ] && [ "$(cat rss)" -gt $((megabytes * 1024)) ]; then
    fail "peak memory $(cat rss) kB, above $megabytes MB"
  fi
  return 0
}

# An expectation is TEXT, which some line of the transcript must contain, or N*TEXT, which
# exactly N lines must contain; "index: " before it means the output index instead.
expect() {
  local want=$1 file=doc.ilg count
  if [[ $want == "index: "* ]]; then file=doc.ind; want=${want#index: }; fi
  if [[ $want =~ ^([0-9]+)\*(.*)$ ]]; then
    count=$(grep -acF -- "${BASH_REMATCH[2]}" "$file")
    [ "$count" = "${BASH_REMATCH[1]}" ] ||
      fail "$file has $count lines with \"${BASH_REMATCH[2]}\", not ${BASH_REMATCH[1]}"
  else
    grep -aqF -- "$want" "$file" || fail "$file lacks: $want"
  fi
}

# The lines the writer reports are the lines of the index it wrote.
lines_agree() {
  local said
  said=$(grep -ao '([0-9]* lines written' doc.ilg | tr -dc 0-9)
  [ -z "$said" ] || [ "$said" = "$(wc -l < doc.ind)" ] ||
    fail "the transcript says $said lines written, the index has $(wc -l < doc.ind)"
}

# --- The table ------------------------------------------------------------------------------
# row NAME CPU-SECONDS MEGABYTES 'INPUT MAKER' 'ARGUMENTS' EXPECTATION...
# The arguments are split into words and file name patterns expanded.
# The comparison counts of the identical entries, the range operators on one page, the 1024
# keys and the random and colliding keys were worked out apart from indexer, by the same
# quicksort over the same order; the others are what indexer counts, kept so that a change
# shows.

row() {
  [ "$1" = "$name" ] || return 0
  local seconds megabytes maker=$4 args=$5
  seconds=$(scaled "$2" $time_factor)
  megabytes=$(awk -v m="$3" -v f=$memory_factor -v b=$memory_base 'BEGIN { printf "%d", m * f + b }')
  shift 5
  $maker || fail "the input maker failed"
  # shellcheck disable=SC2086
  bounded_run "$seconds" "$megabytes" $args
  for e in "$@"; do expect "$e"; done
  lines_agree
  local memory=
  [ -s rss ] && memory=", $(cat rss) kB of $megabytes MB"
  echo "$name: ok ($(cat cpu) s of $seconds s$memory)"
  exit 0
}

row identical 1.0 64 'gen same 500000' '-q doc.idx' \
  'done (500000 entries accepted, 0 rejected).' 'done (9000019 comparisons).' \
  'done (5 lines written, 0 warnings).' 'index: 1*\item identical entry, 42'

row range-operators-on-one-page 2.5 24 'gen range-ops 100000' '-q doc.idx' \
  'done (100000 entries accepted, 0 rejected).' 'done (33772155 comparisons).' \
  'done (5826 lines written, 46540 warnings).' \
  '25767*Extra range opening operator (.' '11514*Unmatched range closing operator ).' \
  '9259*Conflicting entries: multiple encaps for the same page under same key.'

# Every request opens a range: the first of each of the 181,533 distinct keys stays unmatched,
# every later one is an extra opening.
row ranges-never-closed 1.2 80 'gen open-ranges 500000' '-q doc.idx' \
  'done (500000 entries accepted, 0 rejected).' 'done (10705205 comparisons).' \
  'done (268432 lines written, 512824 warnings).' \
  '181533*Unmatched range opening operator (.' '318467*Extra range opening operator (.'

# A rejected line is not held in memory.
row line-of-100-MB 0.04 16 'gen long-line 100000000' '-q doc.idx' \
  'done (0 entries accepted, 1 rejected).' 'Nothing written in doc.ind.'

# The 1023-character keys run into the length limit, the 1022-character ones are accepted.
row key-of-quotes-and-escapes 1.5 96 'gen quotes 100000' '-q doc.idx' \
  'done (50000 entries accepted, 50000 rejected).' 'done (6124538 comparisons).' \
  'done (25013 lines written, 0 warnings).'

row random-bytes 0.6 16 'gen random 50000000' '-q doc.idx' \
  'done (0 entries accepted, 591004 rejected).' 'Nothing written in doc.ind.' \
  'Transcript written in doc.ilg.'

row 1024-input-files 0.25 32 'files_1024' '-q -o doc.ind -t doc.ilg f*.idx' \
  '1024*Scanning input file f' 'Overall 1024 files read (262144 entries accepted, 0 rejected).' \
  'done (5665594 comparisons).' 'done (1028 lines written, 0 warnings).' \
  'index: 1024*, 1--256'

# --- Crafted keys against random keys ----------------------------------------------------------
# Keys whose level hashes agree in their low bits must cost at most twice what random keys of
# the same shape and count cost, and a quarter of a second more for timer noise.
if [ "$name" = colliding-keys-against-random-keys ]; then
  gen random-keys 262144
  bounded_run "$(scaled 0.6 $time_factor)" $((80 * memory_factor + memory_base)) -q doc.idx
  for e in 'done (262144 entries accepted, 0 rejected).' 'done (5446305 comparisons).' \
           'done (262223 lines written, 0 warnings).'; do expect "$e"; done
  random=$(cat cpu)
  bound=$(awk -v r="$random" -v s="$(scaled 0.25 $time_factor)" 'BEGIN { printf "%.3f", 2 * r + s }')
  gen colliding-keys 262144
  measure "$(hang_limit "$bound")" -q doc.idx
  [ "$(cat rc)" = 124 ] &&
    fail "colliding keys: no end within $(hang_limit "$bound") s, against $random s for random keys"
  [ "$(cat rc)" = 0 ] || fail "colliding keys: exit status $(cat rc): $(head -c 300 err)"
  above "$(cat cpu)" "$bound" &&
    fail "colliding keys took $(cat cpu) s, random keys $random s: more than twice as long"
  for e in 'done (262144 entries accepted, 0 rejected).' 'done (5256514 comparisons).' \
           'done (262223 lines written, 0 warnings).'; do expect "$e"; done
  echo "$name: ok (colliding keys $(cat cpu) s, random keys $random s)"
  exit 0
fi

# --- A run under memory limits ------------------------------------------------------------------
# Under every limit from the least the program starts in to 40 MB more, a run of 300,000
# entries either completes or ends with the message of an allocation failure and the usage
# line; never with a signal or an exception.
if [ "$name" = 300000-entries-under-memory-limits ]; then
  [ $sanitized = 1 ] && { echo "$name: skipped under the sanitizers"; exit 77; }
  gen book 300000
  printf 'Not enough core...abort.\n%s\n' "$usage_line" > out-of-core
  seconds=$(scaled 0.5 $time_factor)
  complete=0
  refused=0
  # The program and its libraries (ICU's data among them) need room before a byte is read: the
  # limits start where it can start at all and go 40 MB beyond.
  base=8
  while [ $base -lt 400 ] && ! (ulimit -v $((base * 1024)) && "$indexer" --version > /dev/null 2>&1); do
    base=$((base + 1))
  done
  for mb in $(seq $base $((base + 40))); do
    rm -f doc.ind doc.ilg
    (ulimit -v $((mb * 1024)) && measure "$(hang_limit "$seconds")" -q doc.idx)
    case $(cat rc) in
      0)
        [ -s err ] && fail "at $mb MB the standard error stream has: $(head -c 300 err)"
        for e in 'done (300000 entries accepted, 0 rejected).' 'done (6181239 comparisons).' \
                 'done (151231 lines written, 97 warnings).' 'Output written in doc.ind.'; do
          expect "$e"
        done
        lines_agree
        complete=$((complete + 1))
        ;;
      1)
        cmp -s err out-of-core || fail "at $mb MB exit status 1 with: $(head -c 300 err)"
        refused=$((refused + 1))
        ;;
      124) fail "at $mb MB no end within the hang limit" ;;
      *) fail "at $mb MB exit status $(cat rc): $(head -c 300 err)" ;;
    esac
    above "$(cat cpu)" "$seconds" && fail "at $mb MB took $(cat cpu) s of CPU time, above $seconds s"
  done
  [ $refused -gt 0 ] || fail "no limit from $base MB on ran out of memory"
  echo "$name: ok (from $base MB: $complete runs complete, $refused out of core)"
  exit 0
fi

fail "no such row"
