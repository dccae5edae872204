#!/usr/bin/env bash
# The pathological inputs, as a table: each row makes a hostile input and a plain one of the same
# size and shape, its baseline, and checks what the hostile run must report, its CPU time against
# the baseline's and, where GNU time is there to measure it, its peak memory. A last row repeats
# a run under memory limits.
#   pathological.sh NAME path/to/indexer path/to/gen_idx [--sanitized]
#   pathological.sh --list        the names of the rows, one a line
# --sanitized: indexer is built with the sanitizers, which slow some code more than other code
# and take more memory; the bounds are the sanitized ones, and the runs under memory limits are
# skipped (the sanitizers reserve terabytes of address space).
#
# Time is never bounded in seconds. The row's input and its baseline are run in turn, three
# times each, and the least CPU time (user and system) of the row's runs is compared with the
# least of the baseline's: a busy machine slows both alike, a slower indexer only the row. The
# bound on that ratio is about four times what it is on an idle machine, so a tenfold slowdown
# of the row breaks it and load does not. A wall-clock limit far above any row catches a hang.
# PATHOLOGICAL_SLOWDOWN=N runs each of the row's measured runs N times over (never the
# baseline's): with N = 10 every row must fail, which checks the bounds themselves.
set -u
name=${1:-}
if [ "$name" != --list ]; then
  indexer=$(realpath "$2")
  gen=$(realpath "$3")
  sanitized=0
  memory_factor=1
  memory_base=0
  if [ "${4:-}" = --sanitized ]; then
    # the sanitizers also take a fixed room of their own, beside the libraries they watch
    sanitized=1
    memory_factor=3
    memory_base=64
  fi
  slowdown=${PATHOLOGICAL_SLOWDOWN:-1}
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work" || exit 1
  export LC_ALL=C
  gnu_time=0
  /usr/bin/time -f %M -o /dev/null true 2>/dev/null && gnu_time=1
fi
hang_seconds=300
repeats=3

fail() { echo "$name: $*"; [ -f doc.ilg ] && tail -n 3 doc.ilg | cut -c 1-200; exit 1; }

# --- Input makers ---------------------------------------------------------------------------
# A row's maker writes its input in the work folder; the baseline's maker writes the baseline
# in the folder baseline/ below it, where it runs, and may read the row's input above.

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

# The same requests in one file.
in_one_file() { cat ../f*.idx > f0001.idx; }

# The same requests without their range openings.
ranges_left_out() { sed 's/|(}/}/' ../doc.idx > doc.idx; }

# The same keys in letters: the same lengths run into the limit or not.
quotes_as_letters() { tr '"\\' ab < ../doc.idx > doc.idx; }

# The same lines of letters only.
bytes_as_letters() { tr -c '\n' x < ../doc.idx > doc.idx; }

# The same bytes blank: a line of spaces, skipped as a blank line is.
bytes_as_spaces() { tr '\000-\377' ' ' < ../doc.idx > doc.idx; }

# For --check: 100,000 items of one printed text under their own sort keys, and a circle of
# 100,000 cross-references, each item only referring to the next; the baseline's items have
# texts of their own and refer to them.
check_hostile() {
  echo 'crossref_encaps "see"' > x.ist
  awk 'BEGIN {
    n = 100000
    for (i = 1; i <= n; i++) printf "\\indexentry{k%d@same}{1}\n", i
    for (i = 1; i <= n; i++) printf "\\indexentry{c%d|see{c%d}}{1}\n", i, i % n + 1
  }' > doc.idx
}
check_plain() {
  echo 'crossref_encaps "see"' > x.ist
  awk 'BEGIN {
    n = 100000
    for (i = 1; i <= n; i++) printf "\\indexentry{k%d@t%d}{1}\n", i, i
    for (i = 1; i <= n; i++) printf "\\indexentry{c%d|see{t%d}}{1}\n", i, i
  }' > doc.idx
}

# 100,000 items "tN" of one page each and the item "item" on the pages 1-1 to 1-50000 and 2-1 to
# 2-50000: with $1 = xrefs each of its pages a distinct cross-reference to the item tN (the style
# file doc.ist lists the name), with $1 = pages the page bold, which -r writes as a page group
# of its own.
one_item_of_100000() {
  printf 'crossref_encaps "see"\n' > doc.ist
  awk -v as="$1" 'BEGIN {
    for (i = 1; i <= 100000; i++) {
      printf "\\indexentry{t%d}{1}\n", i
      page = sprintf("%d-%d", i > 50000 ? 2 : 1, i > 50000 ? i - 50000 : i)
      if (as == "xrefs") printf "\\indexentry{item|see{t%d}}{%s}\n", i, page
      else printf "\\indexentry{item|textbf}{%s}\n", page
    }
  }' > doc.idx
}
xrefs_on_one_item() { one_item_of_100000 xrefs; }
pages_on_one_item() { one_item_of_100000 pages; }

# 50,000 items "kN", each a cross-reference to itself by the last of the $1 names of doc.ist,
# the others two letters each, so that 201 fit in an attribute.
self_references() {
  awk -v names="$1" 'BEGIN {
    printf "crossref_encaps \""
    for (i = 0; i < names - 1; i++) printf "%c%c ", 97 + int(i / 26), 97 + i % 26
    printf "see\"\n"
  }' > doc.ist
  awk 'BEGIN { for (i = 1; i <= 50000; i++) printf "\\indexentry{k%d|see{k%d}}{1}\n", i, i }' > doc.idx
}
by_the_last_of_201_names() { self_references 201; }
by_the_only_name() { self_references 1; }

# --- Runs and checks ------------------------------------------------------------------------

# Runs indexer with the arguments $2 times over under a wall-clock limit of $1 seconds each and
# records the last run's exit status, its peak memory in kB (left empty without GNU time) and
# standard streams in the files rc, rss, out and err, and the CPU seconds of all runs in cpu.
measure() {
  local limit=$1 times=$2
  shift 2
  local TIMEFORMAT='%3U %3S' k
  rm -f rss
  {
    time {
      for ((k = 0; k < times; k++)); do
        if [ $gnu_time = 1 ]; then
          /usr/bin/time -f %M -o rss timeout "$limit" "$indexer" "$@" > out 2> err
        else
          timeout "$limit" "$indexer" "$@" > out 2> err
        fi
        echo $? > rc
      done
    }
  } 2> times
  awk '{ printf "%.3f\n", $1 + $2 }' times > cpu
  if [ -f rss ]; then tail -n 1 rss > rss.kb && mv rss.kb rss; else : > rss; fi
}

above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / (b > 0.001 ? b : 0.001) }'; }

# The run just measured ended well: exit 0 and nothing on the standard error stream (the rows
# run with -q).
ended_well() {
  case $(cat rc) in
    0) ;;
    124) fail "$1: no end within the hang limit of $hang_seconds s" ;;
    *) fail "$1: exit status $(cat rc): $(head -c 300 err)" ;;
  esac
  [ -s err ] && fail "$1: the standard error stream has: $(head -c 300 err)"
  return 0
}

# An expectation is TEXT, which some line of the transcript must contain, or N*TEXT, which
# exactly N lines must contain; "index: " before it means the output index instead, and
# "baseline: " the baseline's transcript.
expect() {
  local want=$1 file=doc.ilg count
  if [[ $want == "index: "* ]]; then file=doc.ind; want=${want#index: }; fi
  if [[ $want == "baseline: "* ]]; then file=baseline/doc.ilg; want=${want#baseline: }; fi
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

# With --list, names the row and says no; otherwise says whether the row is the one to run.
listed() {
  if [ "$name" = --list ]; then
    echo "$1"
    return 1
  fi
  [ "$1" = "$name" ]
}

# --- The table ------------------------------------------------------------------------------
# row NAME BOUND SANITIZED-BOUND MEGABYTES 'INPUT MAKER' 'BASELINE MAKER' 'ARGUMENTS' EXPECTATION...
# The bounds are on the ratio of the row's CPU time to its baseline's; the megabytes bound the
# row's peak memory. The arguments are split into words and file name patterns expanded, in
# the work folder for the row and in baseline/ for its baseline.
# The comparison counts of the identical entries, the range operators on one page, the 1024
# keys and the random and colliding keys were worked out apart from indexer, by the same
# quicksort over the same order; the others are what indexer counts, kept so that a change
# shows.

row() {
  listed "$1" || return 0
  local bound=$2 megabytes maker=$5 baseline_maker=$6 args=$7 k row_cpu= base_cpu=
  [ $sanitized = 1 ] && bound=$3
  megabytes=$(awk -v m="$4" -v f=$memory_factor -v b=$memory_base 'BEGIN { printf "%d", m * f + b }')
  shift 7
  $maker || fail "the input maker failed"
  mkdir baseline
  (cd baseline && $baseline_maker) || fail "the baseline maker failed"
  for ((k = 0; k < repeats; k++)); do
    # shellcheck disable=SC2086
    (cd baseline && measure $hang_seconds 1 $args && ended_well "the baseline") || exit 1
    base_cpu=$(least "$(cat baseline/cpu)" "$base_cpu")
    # shellcheck disable=SC2086
    measure $hang_seconds "$slowdown" $args
    ended_well "the row"
    row_cpu=$(least "$(cat cpu)" "$row_cpu")
    if [ -s rss ] && [ "$(cat rss)" -gt $((megabytes * 1024)) ]; then
      fail "peak memory $(cat rss) kB, above $megabytes MB"
    fi
  done
  for e in "$@"; do expect "$e"; done
  lines_agree
  local r
  r=$(ratio "$row_cpu" "$base_cpu")
  above "$r" "$bound" &&
    fail "took $row_cpu s of CPU time, $r times the baseline's $base_cpu s, above $bound times"
  local memory=
  [ -s rss ] && memory=", $(cat rss) kB of $megabytes MB"
  echo "$name: ok ($row_cpu s, $r times the baseline's $base_cpu s, of $bound$memory)"
  exit 0
}

# The baseline is a book of as many requests.
row identical 4.5 10 64 'gen same 500000' 'gen book 500000' '-q doc.idx' \
  'done (500000 entries accepted, 0 rejected).' 'done (9000019 comparisons).' \
  'done (5 lines written, 0 warnings).' 'index: 1*\item identical entry, 42'

# The baseline is a book of as many requests.
row range-operators-on-one-page 72 125 24 'gen range-ops 100000' 'gen book 100000' '-q doc.idx' \
  'done (100000 entries accepted, 0 rejected).' 'done (33772155 comparisons).' \
  'done (5826 lines written, 46540 warnings).' \
  '25767*Extra range opening operator (.' '11514*Unmatched range closing operator ).' \
  '9259*Conflicting entries: multiple encaps for the same page under same key.'

# Every request opens a range: the first of each of the 181,533 distinct keys stays unmatched,
# every later one is an extra opening.
row ranges-never-closed 7 7 80 'gen open-ranges 500000' ranges_left_out '-q doc.idx' \
  'done (500000 entries accepted, 0 rejected).' 'done (10705205 comparisons).' \
  'done (268432 lines written, 512824 warnings).' \
  '181533*Unmatched range opening operator (.' '318467*Extra range opening operator (.'

# A rejected line is not held in memory.
row line-of-100-MB 0.65 0.25 16 'gen long-line 100000000' bytes_as_spaces '-q doc.idx' \
  'done (0 entries accepted, 1 rejected).' 'Nothing written in doc.ind.'

# The 1023-character keys run into the length limit, the 1022-character ones are accepted.
row key-of-quotes-and-escapes 52 180 96 'gen quotes 100000' quotes_as_letters '-q doc.idx' \
  'done (50000 entries accepted, 50000 rejected).' 'done (6124538 comparisons).' \
  'done (25013 lines written, 0 warnings).'

row random-bytes 4.5 3.5 16 'gen random 50000000' bytes_as_letters '-q doc.idx' \
  'done (0 entries accepted, 590985 rejected).' 'Nothing written in doc.ind.' \
  'Transcript written in doc.ilg.'

row 1024-input-files 5 4.5 32 'files_1024' in_one_file '-q -o doc.ind -t doc.ilg f*.idx' \
  '1024*Scanning input file f' 'Overall 1024 files read (262144 entries accepted, 0 rejected).' \
  'done (5665594 comparisons).' 'done (1028 lines written, 0 warnings).' \
  'index: 1024*, 1--256'

# Keys whose level hashes agree in their low bits cost about what random keys of the same shape
# and count cost.
row colliding-keys-against-random-keys 4 4 80 'gen colliding-keys 262144' 'gen random-keys 262144' \
  '-q doc.idx' \
  'baseline: done (262144 entries accepted, 0 rejected).' 'baseline: done (5446305 comparisons).' \
  'baseline: done (262223 lines written, 0 warnings).' \
  'done (262144 entries accepted, 0 rejected).' 'done (5256514 comparisons).' \
  'done (262223 lines written, 0 warnings).'

# Each item of the one text is paired with the first; the circle is one warning, at its first
# item in index order.
row check-one-text-and-one-circle 4 4 96 check_hostile check_plain '-q --check -s x.ist doc.idx' \
  'done (200000 entries accepted, 0 rejected).' 'baseline: done (200007 lines written, 0 warnings).' \
  '99999*Items same and same differ only in case, blanks or markup.' \
  '1*Cross-references of c1 and c10 refer to each other.' 'done (200007 lines written, 100000 warnings).'

# An item's distinct cross-references cost what as many of its pages cost.
row 100000-cross-references-on-one-item 4 4 64 xrefs_on_one_item pages_on_one_item \
  '-r -q -s doc.ist doc.idx' \
  'done (200000 entries accepted, 0 rejected).' 'done (149991 lines written, 0 warnings).' \
  'index: 1*\item item, \see{t1}{1-1}, \see{t2}{1-2}' 'index: 1*\see{t100000}{2-50000}' \
  'baseline: done (133339 lines written, 0 warnings).'

# A cross-reference's name costs one lookup however many names crossref_encaps lists.
row 201-cross-reference-names 4 4 32 by_the_last_of_201_names by_the_only_name \
  '-q -s doc.ist doc.idx' \
  'done (1 attributes redefined, 0 ignored).' 'baseline: done (1 attributes redefined, 0 ignored).' \
  'done (50000 entries accepted, 0 rejected).' 'done (50004 lines written, 0 warnings).' \
  'index: 1*\item k50000, \see{k50000}{1}'

# --- A run under memory limits ------------------------------------------------------------------
# Under every limit from the least the program starts in to 40 MB more, a run of 300,000
# entries either completes or ends with the message of an allocation failure and the usage
# line, as every fatal condition does; never with a signal or an exception. Its baseline is the
# same run without a limit; a run above the bound is tried twice more and the least time taken.
if listed 300000-entries-under-memory-limits; then
  [ $sanitized = 1 ] && { echo "$name: skipped under the sanitizers"; exit 77; }
  bound=4
  gen book 300000
  # what follows the message of any fatal condition
  "$indexer" --no-such-option 2>&1 > /dev/null | tail -n +2 > usage
  [ -s usage ] || fail "an unknown option printed no usage line"
  { echo 'Not enough core...abort.'; cat usage; } > out-of-core
  base_cpu=
  for ((k = 0; k < repeats; k++)); do
    measure $hang_seconds 1 -q doc.idx
    ended_well "the run without a limit"
    base_cpu=$(least "$(cat cpu)" "$base_cpu")
  done
  complete=0
  refused=0
  slowest=0
  # The program and its libraries (ICU's data among them) need room before a byte is read: the
  # limits start where it can start at all and go 40 MB beyond.
  base=8
  while [ $base -lt 400 ] && ! (ulimit -v $((base * 1024)) && "$indexer" --version > /dev/null 2>&1); do
    base=$((base + 1))
  done
  for mb in $(seq $base $((base + 40))); do
    run_cpu=
    for ((k = 0; k < repeats; k++)); do
      rm -f doc.ind doc.ilg
      (ulimit -v $((mb * 1024)) && measure $hang_seconds "$slowdown" -q doc.idx)
      run_cpu=$(least "$(cat cpu)" "$run_cpu")
      above "$(ratio "$run_cpu" "$base_cpu")" $bound || break
    done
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
    r=$(ratio "$run_cpu" "$base_cpu")
    above "$r" $bound &&
      fail "at $mb MB took $run_cpu s of CPU time, $r times the $base_cpu s without a limit, above $bound times"
    slowest=$(awk -v a="$r" -v b=$slowest 'BEGIN { print (a > b) ? a : b }')
  done
  [ $refused -gt 0 ] || fail "no limit from $base MB on ran out of memory"
  echo "$name: ok (from $base MB: $complete runs complete, $refused out of core; at most $slowest times the $base_cpu s without a limit, of $bound)"
  exit 0
fi

[ "$name" = --list ] && exit 0
fail "no such row"
