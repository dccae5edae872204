#!/usr/bin/env bash
# The benchmark: builds indexer for release, generates book-like raw index files of 10^4, 10^5
# and 10^6 requests (and 10^7 with --big) and the hostile inputs, times indexer against a plain
# line sort of the same file and, on the same sizes of a UTF-8 book, without a locale against
# --locale=fr, prints the tables and writes them to docs/performance.md, keeping the part of it
# written by hand (from its heading "Before and after" on).
#
# Usage: bench/run.sh [--big]
# Environment: BENCH_RUNS  runs per size (default 9, 7, 5 and 3 for 10^4 to 10^7)
#              BENCH_SEED  the generator's seed (default 1)
#              BENCH_TMP   where the generated files go (default $TMPDIR or /tmp)
#              BENCH_HANG  seconds after which a run counts as hung (default 600)
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
big=0
case $# in
  0) ;;
  1) [ "$1" = --big ] && big=1 || { echo "usage: bench/run.sh [--big]" >&2; exit 2; } ;;
  *) echo "usage: bench/run.sh [--big]" >&2; exit 2 ;;
esac
seed=${BENCH_SEED:-1}
hang=${BENCH_HANG:-600}

if [ -z "${EPOCHREALTIME:-}" ]; then
  echo "bench/run.sh needs bash 5 or later (for EPOCHREALTIME)" >&2
  exit 1
fi
if [[ "$(/usr/bin/time -v true 2>&1)" != *"Maximum resident set size"* ]]; then
  echo "bench/run.sh needs GNU time as /usr/bin/time for the peak memory: apt-get install time" >&2
  exit 1
fi

build=$root/build-release
echo "== building indexer and gen_idx (Release) in $build" >&2
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DINDEXER_TESTS=OFF &&
       cmake --build "$build" -j "$(nproc)" --target indexer gen_idx floor; } > "$build.log" 2>&1; then
  cat "$build.log" >&2
  exit 1
fi
rm -f "$build.log"
indexer=$build/indexer
gen=$build/bench/gen_idx
floor=$build/bench/floor

tmp=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/indexer-bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# One timed run of a command, its standard output thrown away: sets wall (seconds), rss (KiB)
# and rc. The wall time includes the start of the two small wrappers, about a millisecond; the
# peak memory is the command's, which the time wrapper gets through the one of timeout.
timed() {
  local t0 t1
  t0=$EPOCHREALTIME
  set +e
  /usr/bin/time -v -o "$tmp/time.txt" timeout "$hang" "$@" > /dev/null 2> "$tmp/stderr"
  rc=$?
  set -e
  t1=$EPOCHREALTIME
  wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
  rss=$(awk '/Maximum resident set size/ { print $NF }' "$tmp/time.txt" 2> /dev/null || true)
  rss=${rss:-0}
  cpu=$(awk '/User time|System time/ { s += $NF } END { printf "%.4f", s }' "$tmp/time.txt" 2> /dev/null || true)
  cpu=${cpu:-0}
}

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mb() { awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
secs() { awk -v s="$1" 'BEGIN { printf "%.3f s", s }'; }

# What the transcript says: the comparison count and the requests accepted and rejected.
comparisons() {
  local c
  c=$(grep -ao 'done ([0-9]* comparisons)' "$1" 2> /dev/null | tail -1 | tr -cd '0-9' || true)
  echo "${c:--}"
}
scanned() {  # sums the closing lines of every input file read
  grep -ao 'done ([0-9]* entries accepted, [0-9]* rejected)' "$1" 2> /dev/null |
    awk '{ a += substr($2, 2); r += $5 } END { if (NR) print a, r; else print "- -" }'
}
status() {  # a run's exit status as the table shows it
  case $1 in 0) echo 0 ;; 124) echo "hung (> ${hang} s)" ;; *) echo "$1" ;; esac
}

sizes=(10000 100000 1000000)
if [ $big = 1 ]; then sizes+=(10000000); fi
default_runs() { case $1 in 10000) echo 9 ;; 100000) echo 7 ;; 1000000) echo 5 ;; *) echo 3 ;; esac; }
label() { case $1 in 10000) echo "10^4" ;; 100000) echo "10^5" ;; 1000000) echo "10^6" ;; 10000000) echo "10^7" ;; *) echo "$1" ;; esac; }

book_rows=()
declare -A time_of sort_time_of ratio_of memory_of rejected_of locale_of markup_of
for n in "${sizes[@]}"; do
  runs=${BENCH_RUNS:-$(default_runs "$n")}
  idx=$tmp/book-$n.idx
  echo "== $(label "$n") requests: generating, then $runs runs each" >&2
  "$gen" "$n" "$seed" > "$idx"
  bytes=$(stat -c %s "$idx")
  it=() st=() pr=() irss=0 srss=0 irc=0
  for ((r = 0; r < runs; r++)); do
    timed "$indexer" -q -o "$tmp/book-$n.ind" -t "$tmp/book-$n.ilg" "$idx"
    it+=("$wall")
    iw=$wall
    irss=$((rss > irss ? rss : irss))
    if [ "$rc" != 0 ]; then irc=$rc; fi
    timed sort -f --parallel=1 "$idx"
    st+=("$wall")
    pr+=("$(ratio "$iw" "$wall")")
    srss=$((rss > srss ? rss : srss))
  done
  ti=$(printf '%s\n' "${it[@]}" | median)
  ts=$(printf '%s\n' "${st[@]}" | median)
  tr=$(printf '%s\n' "${pr[@]}" | median)
  time_of[$n]=$ti
  sort_time_of[$n]=$ts
  ratio_of[$n]=$tr
  memory_of[$n]=$(ratio $((irss * 1024)) "$bytes")
  read -r acc rej < <(scanned "$tmp/book-$n.ilg")
  rejected_of[$n]=$rej
  book_rows+=("| $(label "$n") | $(mb "$bytes") | $(secs "$ti") | $(secs "$ts") | $tr | $(mb $((irss * 1024))) | ${memory_of[$n]} | $(mb $((srss * 1024))) | $(comparisons "$tmp/book-$n.ilg") | $acc | $rej | $(status "$irc") |")
  echo "${book_rows[-1]}" >&2
  rm -f "$idx" "$tmp/book-$n.ind"
done

# The same kind of book in UTF-8 (gen_idx utf8: accented Latin and Han keys among the plain
# ones), without a locale and with --locale=fr, run alternately.
utf8_rows=()
for n in "${sizes[@]}"; do
  runs=${BENCH_RUNS:-$(default_runs "$n")}
  idx=$tmp/utf8-$n.idx
  echo "== $(label "$n") UTF-8 requests: generating, then $runs runs each" >&2
  "$gen" utf8 "$n" "$seed" > "$idx"
  bytes=$(stat -c %s "$idx")
  pt=() lt=() pr=() prss=0 lrss=0 prc=0 lrc=0
  for ((r = 0; r < runs; r++)); do
    timed "$indexer" -q -o "$tmp/utf8-$n.ind" -t "$tmp/utf8-$n.ilg" "$idx"
    pt+=("$wall")
    pw=$wall
    prss=$((rss > prss ? rss : prss))
    if [ "$rc" != 0 ]; then prc=$rc; fi
    timed "$indexer" -q --locale=fr -o "$tmp/utf8-$n-fr.ind" -t "$tmp/utf8-$n-fr.ilg" "$idx"
    lt+=("$wall")
    pr+=("$(ratio "$wall" "$pw")")
    lrss=$((rss > lrss ? rss : lrss))
    if [ "$rc" != 0 ]; then lrc=$rc; fi
  done
  tp=$(printf '%s\n' "${pt[@]}" | median)
  tl=$(printf '%s\n' "${lt[@]}" | median)
  locale_of[$n]=$(printf '%s\n' "${pr[@]}" | median)
  utf8_rows+=("| $(label "$n") | $(mb "$bytes") | $(secs "$tp") | $(secs "$tl") | ${locale_of[$n]} | $(mb $((prss * 1024))) | $(mb $((lrss * 1024))) | $(comparisons "$tmp/utf8-$n.ilg") | $(comparisons "$tmp/utf8-$n-fr.ilg") | $(status "$prc") | $(status "$lrc") |")
  echo "${utf8_rows[-1]}" >&2
  rm -f "$idx" "$tmp/utf8-$n.ind" "$tmp/utf8-$n-fr.ind"
done

# The book-like index written typeset and as JSON (--json), run alternately: the JSON index
# costs what its larger output costs, and no more.
json_rows=()
for n in "${sizes[@]}"; do
  runs=${BENCH_RUNS:-$(default_runs "$n")}
  idx=$tmp/json-$n.idx
  echo "== $(label "$n") requests, typeset and --json: $runs runs each" >&2
  "$gen" "$n" "$seed" > "$idx"
  tt=() jt=() trc=0 jrc=0
  for ((r = 0; r < runs; r++)); do
    timed "$indexer" -q -o "$tmp/json-$n.ind" -t "$tmp/json-$n.ilg" "$idx"
    tt+=("$wall")
    if [ "$rc" != 0 ]; then trc=$rc; fi
    timed "$indexer" -q --json -o "$tmp/json-$n.json" -t "$tmp/json-$n-json.ilg" "$idx"
    jt+=("$wall")
    if [ "$rc" != 0 ]; then jrc=$rc; fi
  done
  t1=$(printf '%s\n' "${tt[@]}" | median)
  t2=$(printf '%s\n' "${jt[@]}" | median)
  json_rows+=("| $(label "$n") | $(secs "$t1") | $(secs "$t2") | $(ratio "$t2" "$t1") | $(mb "$(stat -c %s "$tmp/json-$n.ind")") | $(mb "$(stat -c %s "$tmp/json-$n.json")") | $(status "$trc") | $(status "$jrc") |")
  echo "${json_rows[-1]}" >&2
  rm -f "$idx" "$tmp/json-$n.ind" "$tmp/json-$n.json"
done

# The book-like index run plainly and with OPTIONS, alternately, at each size: fills NAME_rows
# with a table row a size (the two median times, the median of the runs' ratios, with WARNINGS 1
# the warnings the options add, and both exit statuses) and NAME_of with the ratio by size.
paired() {  # NAME WHAT WARNINGS OPTIONS...
  local name=$1 what=$2 warnings=$3
  shift 3
  local -n rows=${name}_rows of=${name}_of
  rows=()
  for n in "${sizes[@]}"; do
    local runs=${BENCH_RUNS:-$(default_runs "$n")} idx=$tmp/$name-$n.idx
    echo "== $(label "$n") requests, $what: $runs runs each" >&2
    "$gen" "$n" "$seed" > "$idx"
    local pt=() ot=() pr=() prc=0 orc=0 pw added=
    for ((r = 0; r < runs; r++)); do
      timed "$indexer" -q -o "$tmp/$name-$n.ind" -t "$tmp/$name-$n.ilg" "$idx"
      pt+=("$wall")
      pw=$wall
      if [ "$rc" != 0 ]; then prc=$rc; fi
      timed "$indexer" -q "$@" -o "$tmp/$name-$n-o.ind" -t "$tmp/$name-$n-o.ilg" "$idx"
      ot+=("$wall")
      pr+=("$(ratio "$wall" "$pw")")
      if [ "$rc" != 0 ]; then orc=$rc; fi
    done
    if [ "$warnings" = 1 ]; then
      added=" $(($(grep -c '^## Warning' "$tmp/$name-$n-o.ilg" || true) - $(grep -c '^## Warning' "$tmp/$name-$n.ilg" || true))) |"
    fi
    of[$n]=$(printf '%s\n' "${pr[@]}" | median)
    rows+=("| $(label "$n") | $(secs "$(printf '%s\n' "${pt[@]}" | median)") | $(secs "$(printf '%s\n' "${ot[@]}" | median)") | ${of[$n]} |$added $(status "$prc") | $(status "$orc") |")
    echo "${rows[-1]}" >&2
    rm -f "$idx" "$tmp/$name-$n".ind "$tmp/$name-$n".ilg "$tmp/$name-$n-o".ind "$tmp/$name-$n-o".ilg
  done
}

# Sorted as written and with --strip-markup: keys without markup cost a byte test each, and each
# distinct key with markup is converted once.
markup_rows=()
paired markup "as written and --strip-markup" 0 --strip-markup

# Plainly and with five filing rules: each distinct level is rewritten once, so the rules cost
# what the distinct keys cost, not the requests.
cat > "$tmp/rules.ist" <<'RULES'
sort_rule "^Mc" "Mac"
sort_rule "^(The|A|An) " ""
sort_rule "^[0-9,]+-" ""
sort_rule "(?i)\\bvon " ""
sort_subrule "^(of|in|and|on) " ""
RULES
rules_rows=()
declare -A rules_of
paired rules "plain and with five sort rules" 0 -s "$tmp/rules.ist"

# Plainly and with --check: the checks read the items as they are written and warn of what they
# find once the index is complete.
check_rows=()
declare -A check_of
paired check "plain and with --check" 1 --check

# Three shapes beside the book at 10^6 requests, each run alternately with the yardstick: a
# book with 19% of its pages too long (gen_idx long-pages), whose messages must cost no more
# than their requests' share; distinct random keys of 6 to 14 small letters on pages 1 to 9999
# (gen_idx short-keys); and 10^5 requests alternating between two keys on one page (gen_idx
# two-keys), the counted quicksort's quadratic case, measured against the yardstick's time on
# the 10^6 book.
shape_rows=()
declare -A shape_of shape_memory_of
shape() {  # NAME KEY MODE N RUNS
  local name=$1 key=$2 mode=$3 n=$4 runs=$5 idx it st pr irss=0 irc=0 ti ts
  idx=$tmp/$mode-$n.idx
  echo "== $name: generating, then $runs runs each" >&2
  "$gen" "$mode" "$n" "$seed" > "$idx"
  it=() st=() pr=()
  for ((r = 0; r < runs; r++)); do
    timed "$indexer" -q -o "$tmp/$mode.ind" -t "$tmp/$mode.ilg" "$idx"
    it+=("$wall")
    iw=$wall
    irss=$((rss > irss ? rss : irss))
    if [ "$rc" != 0 ]; then irc=$rc; fi
    timed sort -f --parallel=1 "$idx"
    st+=("$wall")
    pr+=("$(ratio "$iw" "$wall")")
  done
  ti=$(printf '%s\n' "${it[@]}" | median)
  ts=$(printf '%s\n' "${st[@]}" | median)
  shape_of[$key]=$(printf '%s\n' "${pr[@]}" | median)
  if [ "$key" = two-keys ] && [ -n "${sort_time_of[1000000]:-}" ]; then
    shape_of[$key]=$(ratio "$ti" "${sort_time_of[1000000]}")
  fi
  shape_memory_of[$key]=$(ratio $((irss * 1024)) "$(stat -c %s "$idx")")
  read -r acc rej < <(scanned "$tmp/$mode.ilg")
  shape_rows+=("| $name | $(mb "$(stat -c %s "$idx")") | $(secs "$ti") | $(secs "$ts") | ${shape_of[$key]} | $(mb $((irss * 1024))) | $(comparisons "$tmp/$mode.ilg") | $acc | $rej | $(status "$irc") |")
  echo "${shape_rows[-1]}" >&2
  rm -f "$idx" "$tmp/$mode.ind" "$tmp/$mode.ilg"
}
shape "10^6 book-like requests, 19% on pages too long" long-pages long-pages 1000000 "${BENCH_RUNS:-5}"
shape "10^6 distinct keys of 6 to 14 small letters" short-keys short-keys 1000000 "${BENCH_RUNS:-5}"
shape "10^5 requests alternating two keys on one page" two-keys two-keys 100000 "${BENCH_RUNS:-3}"

# The program's processor time against its floor: bench/floor measures the least the work of a
# run can take, piece by piece (reading the file's bytes, counting its lines, one probe a request
# into a table of the distinct keys, the counted quicksort over 8-byte keys that hold the whole
# order, writing as many bytes as the index has), on the same book; user and system time of each.
floor_rows=()
declare -A floor_of
floor_sizes=(1000000)
if [ $big = 1 ]; then floor_sizes+=(10000000); fi
for n in "${floor_sizes[@]}"; do
  runs=${BENCH_RUNS:-$(default_runs "$n")}
  idx=$tmp/floor-$n.idx
  echo "== $(label "$n") requests, processor time and floor: $runs runs each" >&2
  "$gen" "$n" "$seed" > "$idx"
  ic=() fc=() pieces=()
  for ((r = 0; r < runs; r++)); do
    timed "$indexer" -q -o "$tmp/floor-$n.ind" -t "$tmp/floor-$n.ilg" "$idx"
    ic+=("$cpu")
    line=$("$floor" "$idx" "$(stat -c %s "$tmp/floor-$n.ind")" "$tmp/floor-$n.out")
    fc+=("$(awk '{ for (i = 1; i < NF; i++) if ($i == "total") print $(i + 1) }' <<< "$line")")
    pieces+=("$line")
  done
  ci=$(printf '%s\n' "${ic[@]}" | median)
  cf=$(printf '%s\n' "${fc[@]}" | median)
  floor_of[$n]=$(ratio "$ci" "$cf")
  # the pieces of the run whose total is the median's (or nearest above it)
  piece=$(for l in "${pieces[@]}"; do echo "$l"; done |
    awk -v m="$cf" '{ for (i = 1; i < NF; i++) if ($i == "total") t = $(i + 1) } t >= m { print t "\t" $0 }' |
    sort -g | head -1 | cut -f2)
  row=$(awk '{ printf "%.3f s | %.3f s | %.3f s | %.3f s | %.3f s", $2, $4, $6, $8, $10 }' <<< "$piece")
  floor_rows+=("| $(label "$n") | $(secs "$ci") | $row | $(secs "$cf") | ${floor_of[$n]} |")
  echo "${floor_rows[-1]}" >&2
  rm -f "$idx" "$tmp/floor-$n.ind" "$tmp/floor-$n.ilg" "$tmp/floor-$n.out"
done

# The hostile inputs, one run each: what matters is that each ends, in what time and memory.
hostile_rows=()
hostile() {  # NAME then the input files
  local name=$1 bytes ti irc irss ts
  shift
  bytes=$(cat "$@" | wc -c)
  timed "$indexer" -q -o "$tmp/hostile.ind" -t "$tmp/hostile.ilg" "$@"
  ti=$wall irc=$rc irss=$rss
  timed sort -f --parallel=1 "$@"
  ts=$wall
  read -r acc rej < <(scanned "$tmp/hostile.ilg")
  hostile_rows+=("| $name | $(mb "$bytes") | $(secs "$ti") | $(secs "$ts") | $(mb $((irss * 1024))) | $(comparisons "$tmp/hostile.ilg") | $acc | $rej | $(status "$irc") |")
  echo "${hostile_rows[-1]}" >&2
  rm -f "$@" "$tmp/hostile.ind" "$tmp/hostile.ilg"
}
echo "== hostile inputs, one run each" >&2
"$gen" same 100000 "$seed" > "$tmp/same.idx"
hostile "10^5 identical requests" "$tmp/same.idx"
"$gen" range-ops 100000 "$seed" > "$tmp/range-ops.idx"
hostile "10^5 range operators on one page of one key" "$tmp/range-ops.idx"
"$gen" open-ranges 100000 "$seed" > "$tmp/open-ranges.idx"
hostile "10^5 ranges opened, never closed" "$tmp/open-ranges.idx"
"$gen" long-line 100000000 "$seed" > "$tmp/long-line.idx"
hostile "one line of 100 MB without a line end" "$tmp/long-line.idx"
"$gen" quotes 10000 "$seed" > "$tmp/quotes.idx"
hostile "10^4 keys of 1023 (and 1022) quote and escape characters" "$tmp/quotes.idx"
"$gen" random 10000000 "$seed" > "$tmp/random.idx"
hostile "10 MB of random bytes, NUL included" "$tmp/random.idx"
mkdir "$tmp/files"
files=()
for ((k = 0; k < 1024; k++)); do
  files+=("$tmp/files/part$k.idx")
  "$gen" 100 $((seed * 1024 + k)) > "${files[-1]}"
done
hostile "1024 input files of 100 requests each" "${files[@]}"

# --- The report ----------------------------------------------------------------------------
commit=$(git -C "$root" rev-parse --short HEAD 2> /dev/null || echo unknown)
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no -- src bench CMakeLists.txt 2> /dev/null)" ]; then
  commit="$commit (with uncommitted changes)"
fi
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
mem=$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
cxx=$(awk -F= '/^CMAKE_CXX_COMPILER:/ { print $2 }' "$build/CMakeCache.txt")
growth="-"
if [ -n "${time_of[1000000]:-}" ]; then growth=$(ratio "${time_of[1000000]}" "${time_of[100000]}"); fi

# The targets, each against the figure of this run: met when the figure is within the bound.
target_rows=()
target() {  # WHAT FIGURE BOUND
  local verdict=-
  if [ "$2" != - ] && [ -n "$2" ]; then
    verdict=$(awk -v f="$2" -v b="$3" 'BEGIN { print f <= b ? "met" : "missed" }')
  fi
  target_rows+=("| $1 | ${2:--} | $3 | $verdict |")
}
accepted() {  # the size's rejected count as the targets' table says it
  case ${rejected_of[$1]:-} in 0) echo "every request accepted" ;; "") echo "not run" ;; *) echo "${rejected_of[$1]} rejected" ;; esac
}
target "10^6 book-like requests ($(accepted 1000000)): time / yardstick" "${ratio_of[1000000]:-}" 0.25
target "10^6: processor time / floor" "${floor_of[1000000]:-}" 2
target "10^6: peak memory / input" "${memory_of[1000000]:-}" 1.25
target "10^7 book-like requests ($(accepted 10000000)): time / yardstick" "${ratio_of[10000000]:-}" 0.14
target "10^7: processor time / floor" "${floor_of[10000000]:-}" 2
target "10^7: peak memory / input" "${memory_of[10000000]:-}" 1.25
growth_big=-
if [ -n "${time_of[10000000]:-}" ]; then growth_big=$(ratio "${time_of[10000000]}" "${time_of[1000000]}"); fi
target "time for 10^7 requests / time for 10^6" "$growth_big" 12
target "10^6 UTF-8 requests: --locale=fr / no locale" "${locale_of[1000000]:-}" 1.2
target "10^6 book-like requests: --strip-markup / as written" "${markup_of[1000000]:-}" 1.2
target "10^6 book-like requests: five sort rules / none" "${rules_of[1000000]:-}" 1.5
target "10^6 book-like requests: --check / without" "${check_of[1000000]:-}" 1.2
target "10^6 book-like requests, 19% rejected: time / yardstick" "${shape_of[long-pages]:-}" 0.35
target "10^6 distinct short keys: peak memory / input" "${shape_memory_of[short-keys]:-}" 2
target "10^5 requests alternating two keys on one page: time / yardstick's on the 10^6 book" "${shape_of[two-keys]:-}" 5.5

report() {
  cat <<EOF
# Performance

Written by \`bench/run.sh\` (\`--big\` adds 10^7 requests); run it again to compare. Each input is a
book-like raw index made by \`gen_idx N $seed\` (bench/gen_idx.cc): a vocabulary of main terms of
skewed frequency, a third of the requests with a sub-item, display texts, encapsulators, ranges,
front-matter and appendix pages. The yardstick is \`LC_ALL=C sort -f --parallel=1 FILE > /dev/null\`
on the same file, run alternately with \`indexer -q\`. Times are the median wall time of several
runs (9, 7, 5 and 3 runs for 10^4 to 10^7, unless \`BENCH_RUNS\` is set), process start included;
memory is the peak resident set from GNU time; ratio is the median of indexer time / yardstick
time over the pairs of runs.

## Machine

- date: $(date -u '+%Y-%m-%d %H:%M UTC')
- commit: $commit
- CPU: ${cpu:-unknown}, $(nproc) logical processors
- memory: $mem
- system: $(uname -sr)
- compiler: $("$cxx" --version 2> /dev/null | head -1) (Release)
- yardstick: $(sort --version | head -1)

## Targets

Each bound against this run's figure; the time ratios are medians of the ratios of runs made
one after the other, so that a machine busy with other work slows both sides of a ratio alike.
The book-like inputs have every page within the accepted range, so they are also the inputs of
all accepted requests (the rejected column below shows it). Rows of 10^7 need \`--big\`.

| target | figure | bound | |
|---|---:|---:|---|
$(printf '%s\n' "${target_rows[@]}")

## Book-like indexes

| N | input | indexer | yardstick | ratio | indexer memory | memory / input | yardstick memory | comparisons | accepted | rejected | exit |
|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|
$(printf '%s\n' "${book_rows[@]}")

Time for 10^6 requests over the time for 10^5: $growth (n log n alone gives 12).

## UTF-8 book-like indexes, without and with a locale

The same kind of book in UTF-8, made by \`gen_idx utf8 N $seed\`: French and German terms with
their accents, Chinese terms in Han characters and made words with accented vowels among the
plain keys. Each size is run without a locale and with \`--locale=fr\` (the order and letter
groups of French collation), alternately; ratio is the median of the time with the locale / the
time without over the pairs of runs.

| N | input | no locale | --locale=fr | ratio | memory, no locale | memory, --locale=fr | comparisons, no locale | comparisons, --locale=fr | exit | exit, --locale=fr |
|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|
$(printf '%s\n' "${utf8_rows[@]}")

## The index as JSON

The book-like indexes again, written typeset and with \`--json\`, alternately; ratio is the
time with \`--json\` / the typeset time.

| N | typeset | --json | ratio | typeset index | JSON index | exit | exit, --json |
|---:|---:|---:|---:|---:|---:|---:|---:|
$(printf '%s\n' "${json_rows[@]}")

## Keys without their markup

The book-like indexes again, sorted as written and with \`--strip-markup\`, alternately; ratio is
the median of the time with \`--strip-markup\` / the time as written over the pairs of runs.

| N | as written | --strip-markup | ratio | exit | exit, --strip-markup |
|---:|---:|---:|---:|---:|---:|
$(printf '%s\n' "${markup_rows[@]}")

## Filing rules

The book-like indexes again, sorted plainly and with a style file of five filing rules (four
\`sort_rule\`s and a \`sort_subrule\`), alternately; ratio is the median of the time with the
rules / the time without over the pairs of runs.

| N | plain | five rules | ratio | exit | exit, rules |
|---:|---:|---:|---:|---:|---:|
$(printf '%s\n' "${rules_rows[@]}")

## Checking the index

The book-like indexes again, written plainly and with \`--check\`, alternately; ratio is the
median of the time with \`--check\` / the time without over the pairs of runs; warnings are those
\`--check\` adds (the random book has many parents of a single sub-item, and terms that differ
only in markup).

| N | plain | --check | ratio | warnings | exit | exit, --check |
|---:|---:|---:|---:|---:|---:|---:|
$(printf '%s\n' "${check_rows[@]}")

## Rejected pages, short distinct keys and two alternating keys

Each shape run alternately with the yardstick on the same file; ratio is the median of the
ratios over the pairs of runs, except for the two alternating keys, whose median time is set
against the yardstick's median time on the 10^6 book above.

| input | size | indexer | yardstick | ratio | indexer memory | comparisons | accepted | rejected | exit |
|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|
$(printf '%s\n' "${shape_rows[@]}")

## Processor time against the floor

The 10^6 book (and 10^7 with \`--big\`) again: the program's processor time (user and system,
median of the runs) against the floor that \`bench/floor\` measures on the same file, piece by
piece, in the same runs; ratio is the program's median over the floor's.

| N | indexer | read | lines | probes | sort | write | floor | ratio |
|---:|---:|---:|---:|---:|---:|---:|---:|---:|
$(printf '%s\n' "${floor_rows[@]}")

## Hostile inputs (one run each)

| input | size | indexer | yardstick | indexer memory | comparisons | accepted | rejected | exit |
|---|---:|---:|---:|---:|---:|---:|---:|---:|
$(printf '%s\n' "${hostile_rows[@]}")
EOF
}

mkdir -p "$root/docs"
# What is written by hand after the tables (the figures before and after a change, the profile,
# what is left) is kept as it stands, from its first heading on.
kept=""
if [ -f "$root/docs/performance.md" ]; then
  kept=$(awk '/^## Before and after/ { f = 1 } f' "$root/docs/performance.md")
fi
{
  report
  if [ -n "$kept" ]; then printf '\n%s\n' "$kept"; fi
} > "$root/docs/performance.md.new"
mv "$root/docs/performance.md.new" "$root/docs/performance.md"
echo >&2
cat "$root/docs/performance.md"
echo >&2
echo "== written to docs/performance.md" >&2
