#!/usr/bin/env bash
# Under the least memory the program starts in at all, and a little more, a run either completes
# or ends with the message of an allocation failure and the usage line, never with a signal:
# no allocation is made before the failure of one ends the run with its message, not even one of
# a static object before the run begins.
#   start_floor.sh INDEXER [--sanitized]
set -u
indexer=$(realpath "$1")
if [ "${2:-}" = --sanitized ]; then
  echo "start-floor: skipped under the sanitizers, which reserve memory of their own"; exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
printf '\\indexentry{alpha}{1}\n\\indexentry{beta}{2}\n' > doc.idx
printf 'Not enough core...abort.\nUsage: indexer [-ilqrcg] [-s sty] [-o ind] [-t log] [-p num] [idx0 idx1 ...]\n' > out-of-core

# exit status 127: the loader could not map the program and its libraries
starts() { (ulimit -v "$1" && exec "$indexer" --version) > /dev/null 2>&1; [ $? != 127 ]; }
lo=1024 hi=4194304
starts $hi || { echo "start-floor: the program does not start under $hi KiB"; exit 1; }
while [ $((hi - lo)) -gt 1 ]; do
  mid=$(((lo + hi) / 2))
  if starts $mid; then hi=$mid; else lo=$mid; fi
done

complete=0 refused=0 unstarted=0
for kib in $(seq $hi 4 $((hi + 400))); do
  rm -f doc.ind doc.ilg
  (ulimit -v $kib && exec "$indexer" -q doc.idx) > out 2> err
  rc=$?
  case $rc in
    0) complete=$((complete + 1)) ;;
    1)
      cmp -s err out-of-core || { echo "start-floor: at $kib KiB: $(head -c 300 err)"; exit 1; }
      refused=$((refused + 1))
      ;;
    127) unstarted=$((unstarted + 1)) ;;
    *) echo "start-floor: at $kib KiB exit status $rc: $(head -c 300 err)"; exit 1 ;;
  esac
done
[ $refused -gt 0 ] || { echo "start-floor: no limit made an allocation fail"; exit 1; }
echo "start-floor: ok from $hi KiB ($refused runs out of memory, $complete complete, $unstarted not started)"
